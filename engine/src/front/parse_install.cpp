// Statements install scripts use around the schema itself: directories, and the features an
// embedded engine has no place for, refused by name at their first word rather than by a
// parse error further on.
#include "front/parser_impl.h"

namespace orv::engine::front {

[[noreturn]] void Parser::unsupportedFeature(const std::string& feature, int offset) {
    throw OraError(3001, "unimplemented feature: " + feature, offset);
}

// After CREATE [OR REPLACE]: the kinds of object outside an embedded engine.
// JAVA | AND (RESOLVE | COMPILE) [NOFORCE] JAVA | DIMENSION | CONTEXT | INDEXTYPE | OPERATOR
// | LIBRARY
void Parser::refuseCreateFeature() {
    const int at = cur().offset;
    if (is(Kw::Java) || (is(Kw::And) && (isAt(2, Kw::Java) || isAt(3, Kw::Java))) ||
        (is(Kw::Noforce) && isAt(1, Kw::Java)))
        unsupportedFeature("Java in the database", at);
    if (is(Kw::Dimension)) unsupportedFeature("dimensions", at);
    if (is(Kw::Context)) unsupportedFeature("application contexts", at);
    if (is(Kw::Indextype) || is(Kw::Operator))
        unsupportedFeature("extensible indexing (index types and operators)", at);
    if (is(Kw::Library)) unsupportedFeature("external procedure libraries", at);
}

void Parser::refuseJavaSource(const std::string& sql, int readUpTo) {
    try {
        const std::string head = sql.substr(0, size_t(readUpTo)); // the parser keeps a reference
        Parser p(head);
        if (!p.accept(Kw::Create)) return;
        if (p.accept(Kw::Or) && !p.accept(Kw::Replace)) return;
        p.refuseCreateFeature();
    } catch (const OraError& e) {
        if (e.code() == 3001) throw;
    }
}

// INDEXTYPE IS schema.type after an index's columns: Oracle Text, Spatial or another domain
// index.
void Parser::refuseDomainIndex() {
    if (!is(Kw::Indextype)) return;
    const int at = cur().offset;
    advance();
    expect(Kw::Is, 905, "missing keyword");
    const std::string owner = cur().kind == Tok::Ident ? cur().text : "";
    if (owner == "CTXSYS") unsupportedFeature("Oracle Text indexes", at);
    if (owner == "MDSYS") unsupportedFeature("Spatial indexes", at);
    unsupportedFeature("domain indexes", at);
}

// CREATE TABLE t OF XMLTYPE ..., ... ORGANIZATION EXTERNAL (...)
void Parser::refuseTableFeature() {
    const int at = cur().offset;
    if (is(Kw::Of)) unsupportedFeature("object and XMLType tables (XML DB)", at);
    if (is(Kw::Organization) && isAt(1, Kw::External))
        unsupportedFeature("external tables (ORGANIZATION EXTERNAL)", at);
}

// CREATE [OR REPLACE] DIRECTORY name AS 'path' | DROP DIRECTORY name
ast::Statement Parser::directoryStatement(int start, bool drop, bool orReplace) {
    Directory st;
    st.drop = drop;
    st.orReplace = orReplace;
    st.nameOffset = cur().offset;
    st.name = ident();
    if (!drop) {
        expect(Kw::As, 905, "missing keyword");
        if (cur().kind != Tok::String) fail(22929, "invalid or missing directory name");
        st.path = cur().text;
        advance();
    }
    finish();
    return {start, std::move(st)};
}

} // namespace orv::engine::front

// Object and collection types: CREATE [OR REPLACE] TYPE and DROP TYPE.
#include "front/parser_impl.h"

#include <cctype>

namespace orv::engine::front {

using namespace ast;

// A built-in datatype, or the name of another type
std::string Parser::attributeType(ColumnDef& c) {
    const size_t at = pos_;
    try {
        return typeName(c);
    } catch (const OraError& e) {
        if (e.code() != 902) throw;
    }
    pos_ = at;
    c.typeOffset = cur().offset;
    return name(902, "invalid datatype").last();
}

// CREATE [OR REPLACE] TYPE [schema.]name [FORCE] ( AS | IS )
//   ( OBJECT ( attribute datatype { , attribute datatype } ) [[NOT] FINAL] [[NOT] INSTANTIABLE]
//   | TABLE OF datatype [NOT NULL]
//   | ( VARRAY | VARYING ARRAY ) ( n ) OF datatype [NOT NULL] )
// Methods and TYPE BODY are not supported (ORA-03001).
ast::Statement Parser::createType(int start, bool orReplace) {
    const int unitOffset = cur().offset;
    advance(); // TYPE
    if (is(Kw::Body)) fail(3001, "unimplemented feature");
    CreateType st;
    st.orReplace = orReplace;
    st.name = name(902, "invalid datatype");
    accept(Kw::Force);
    if (!accept(Kw::As)) expect(Kw::Is, 905, "missing keyword");
    if (accept(Kw::Object)) {
        st.form = TypeForm::Object;
        expectOp("(");
        do {
            if (is(Kw::Member) || is(Kw::Static) || is(Kw::Constructor) || is(Kw::Map) ||
                is(Kw::Order))
                fail(3001, "unimplemented feature");
            ColumnDef a;
            a.offset = cur().offset;
            a.name = ident();
            a.type = attributeType(a);
            st.attributes.push_back(std::move(a));
        } while (acceptOp(","));
        expectOp(")");
        while (accept(Kw::Not) || accept(Kw::Final) || accept(Kw::Instantiable)) {
        }
    } else {
        if (accept(Kw::Table)) {
            st.form = TypeForm::Table;
        } else {
            if (!accept(Kw::Varray)) {
                expect(Kw::Varying, 905, "missing keyword");
                expect(Kw::Array, 905, "missing keyword");
            }
            st.form = TypeForm::Varray;
            expectOp("(");
            if (cur().kind != Tok::Number) fail(902, "invalid datatype");
            st.limit = std::atoll(cur().text.c_str());
            advance();
            expectOp(")");
        }
        expect(Kw::Of, 905, "missing keyword");
        st.element.offset = cur().offset;
        st.element.type = attributeType(st.element);
        if (accept(Kw::Not)) {
            expect(Kw::Null, 905, "missing keyword");
            st.element.notNull = true;
        }
    }
    acceptOp(";");
    st.source = sql_.substr(size_t(unitOffset));
    while (!st.source.empty() &&
           (std::isspace(static_cast<unsigned char>(st.source.back())) || st.source.back() == '/'))
        st.source.pop_back();
    finish();
    return {start, std::move(st)};
}

// DROP TYPE [schema.]name [FORCE | VALIDATE]
ast::Statement Parser::dropType(int start) {
    DropType st;
    if (is(Kw::Body)) fail(3001, "unimplemented feature");
    st.name = name(902, "invalid datatype");
    st.force = accept(Kw::Force);
    finish();
    return {start, std::move(st)};
}

} // namespace orv::engine::front

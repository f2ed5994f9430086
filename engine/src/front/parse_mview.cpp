// Materialized views: CREATE MATERIALIZED VIEW, DROP MATERIALIZED VIEW, and CREATE / DROP
// MATERIALIZED VIEW LOG (accepted: no refresh here reads a log).
#include "front/parser_impl.h"

namespace orv::engine::front {

using namespace ast;

// CREATE MATERIALIZED VIEW [schema.]name [( columns )]
//   { BUILD IMMEDIATE | BUILD DEFERRED
//   | REFRESH [FAST | COMPLETE | FORCE] [ON DEMAND | ON COMMIT] [WITH PRIMARY KEY | ROWID]
//   | NEVER REFRESH | ENABLE QUERY REWRITE | DISABLE QUERY REWRITE
//   | TABLESPACE t | physical attributes | LOGGING | NOLOGGING | CACHE | NOCACHE } ...
//   AS query
// CREATE MATERIALIZED VIEW LOG ON table ... (accepted)
ast::Statement Parser::createMaterializedView(int start) {
    expect(Kw::View, 905, "missing keyword");
    if (accept(Kw::Log)) {
        ast::Statement st{start, Ignored{}};
        expect(Kw::On, 905, "missing keyword");
        name(903, "invalid table name");
        while (!atEnd())
            advance();
        return st;
    }
    CreateMView st;
    st.name = name(903, "invalid table name");
    if (is(Kw::On) && isAt(1, Kw::Prebuilt))
        fail(3001, "unimplemented feature");
    while (!atEnd() && !is(Kw::As)) {
        if (accept(Kw::Build)) {
            if (accept(Kw::Deferred)) st.deferred = true;
            else expect(Kw::Immediate, 905, "missing keyword");
        } else if (accept(Kw::Never)) {
            expect(Kw::Refresh, 905, "missing keyword");
            st.refresh = MViewRefresh::Never;
        } else if (accept(Kw::Refresh)) {
            const int off = cur().offset;
            if (accept(Kw::Fast)) {
                st.refresh = MViewRefresh::Fast;
                st.refreshOffset = off;
            } else if (accept(Kw::Complete)) {
                st.refresh = MViewRefresh::Complete;
            } else {
                accept(Kw::Force);
            }
            if (is(Kw::On)) {
                const int onOff = cur().offset;
                advance();
                if (accept(Kw::Commit)) {
                    st.onCommit = true;
                    if (st.refreshOffset < 0) st.refreshOffset = onOff;
                } else {
                    expect(Kw::Demand, 905, "missing keyword");
                }
            }
            if (accept(Kw::With)) advance(); // PRIMARY KEY | ROWID
            accept(Kw::Key);
        } else if ((is(Kw::Enable) || is(Kw::Disable)) && isAt(1, Kw::Query)) {
            st.rewrite = is(Kw::Enable);
            advance();
            advance();
            expect(Kw::Rewrite, 905, "missing keyword");
        } else {
            // storage attributes, TABLESPACE, LOGGING, CACHE ...: the container table's defaults
            advance();
        }
    }
    expect(Kw::As, 905, "missing keyword");
    const int b = cur().offset;
    st.select = query();
    st.selectSql = sql_.substr(size_t(b), size_t(prevEnd() - b));
    finish();
    return {start, std::move(st)};
}

// DROP MATERIALIZED VIEW [schema.]name [PRESERVE TABLE] | DROP MATERIALIZED VIEW LOG ON t
ast::Statement Parser::dropMaterializedView(int start) {
    expect(Kw::View, 905, "missing keyword");
    if (accept(Kw::Log)) {
        ast::Statement st{start, Ignored{}};
        expect(Kw::On, 905, "missing keyword");
        name(903, "invalid table name");
        finish();
        return st;
    }
    DropMView st;
    st.object = name(903, "invalid table name");
    finish();
    return {start, std::move(st)};
}

} // namespace orv::engine::front

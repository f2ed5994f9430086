// INSERT, UPDATE, DELETE and MERGE.
#include "front/parser_impl.h"

namespace orv::engine::front {

// assignments: ( col = expr | ( col { , col } ) = ( query ) ) { , ... }
// (UPDATE ... SET and MERGE's matched branch)
std::vector<Assignment> Parser::assignments() {
    std::vector<Assignment> out;
    do {
        // A parenthesised column list starts the row form, where every listed column takes its
        // value from one shared query.
        if (isOp("(")) {
            advance();
            std::vector<Assignment> row;
            do {
                Assignment a;
                a.offset = cur().offset;
                // Only the last part of a qualified column is kept, so SET t.c = ... and SET c =
                // ... both assign c.
                a.column = name(904, "invalid identifier").last();
                row.push_back(std::move(a));
            } while (acceptOp(","));
            expectOp(")");
            if (!acceptOp("=")) fail(927, "missing equal sign");
            // The offset is taken before the opening parenthesis, so each Subquery node's span
            // starts at it.
            const int off = cur().offset;
            expectOp("(");
            if (!startsSelect()) fail(928, "missing SELECT keyword");
            std::shared_ptr<Select> q = query();
            expectOp(")");
            // Each column gets its own Subquery node pointing at the same Select; for (a, b) =
            // (SELECT x, y ...), a gets rowColumn 0 and b gets rowColumn 1, both with rowWidth 2.
            for (size_t k = 0; k < row.size(); ++k) {
                row[k].value = make(ExprKind::Subquery, off);
                row[k].value->select = q;
                row[k].value->endOffset = prevEnd();
                row[k].rowColumn = int(k);
                row[k].rowWidth = int(row.size());
                out.push_back(std::move(row[k]));
            }
            // Inside a do-while, continue jumps to the acceptOp(",") test, so a comma after the
            // row goes on to the next assignment.
            continue;
        }
        Assignment a;
        a.offset = cur().offset;
        Name n = name(904, "invalid identifier");
        a.column = n.last();
        if (!acceptOp("=")) fail(927, "missing equal sign");
        a.value = expr();
        out.push_back(std::move(a));
    } while (acceptOp(","));
    return out;
}

// [schema.]t [alias] [( col { , col } )] [VALUES ( expr { , expr } )] after INTO; whether
// VALUES was there
bool Parser::insertInto(Insert& in) {
    in.table = name(903, "invalid table name");
    // VALUES is excluded so it is never swallowed as the alias when the table name is followed
    // directly by the VALUES list.
    if (isIdent() && !is(Kw::Values)) {
        in.alias = cur().text;
        advance();
    }
    // A parenthesis that opens a query, as in INSERT INTO t (SELECT ...), is left for the caller;
    // only other parentheses open a column list.
    if (isOp("(") && !startsSelect()) {
        advance();
        do {
            in.columnOffsets.push_back(cur().offset);
            in.columns.push_back(ident());
        } while (acceptOp(","));
        expectOp(")");
    }
    // When no VALUES follows, nothing more is consumed and false is returned, so the caller can
    // look for a query instead.
    if (!accept(Kw::Values)) return false;
    expectOp("(");
    do {
        in.values.push_back(expr());
    } while (acceptOp(","));
    expectOp(")");
    return true;
}

// INSERT ALL into_clause { into_clause } query
// INSERT ( ALL | FIRST ) WHEN cond THEN into_clause { into_clause }
//        { WHEN cond THEN into_clause { into_clause } } [ ELSE into_clause { into_clause } ] query
// into_clause: INTO [schema.]t [alias] [( col { , col } )] [VALUES ( expr { , expr } )]
Insert Parser::multiInsert() {
    Insert st;
    // FIRST is consumed by accept; otherwise the comma expression skips the current token, which
    // the caller has seen to be ALL, and picks All.
    st.multi = accept(Kw::First) ? MultiInsert::First : (advance(), MultiInsert::All);
    st.conditional = is(Kw::When);
    // INSERT FIRST must be conditional, while INSERT ALL may be either.
    if (st.multi == MultiInsert::First && !st.conditional) fail(905, "missing keyword");
    // Every clause in one group shares the same WHEN condition, and otherwise marks the ELSE
    // group; each group needs at least one INTO.
    auto intoClauses = [&](const std::shared_ptr<Expr>& when, bool otherwise) {
        if (!is(Kw::Into)) fail(925, "missing INTO keyword");
        while (accept(Kw::Into)) {
            Insert in;
            // The VALUES flag is dropped here: a VALUES list is optional in each clause, and all
            // clauses share the one trailing query.
            insertInto(in);
            in.when = when;
            in.otherwise = otherwise;
            st.intos.push_back(std::move(in));
        }
    };
    if (!st.conditional) {
        intoClauses(nullptr, false);
    } else {
        while (accept(Kw::When)) {
            std::shared_ptr<Expr> cond = condition();
            expect(Kw::Then, 905, "missing keyword");
            intoClauses(cond, false);
        }
        if (accept(Kw::Else)) intoClauses(nullptr, true);
    }
    if (!startsSelect()) fail(928, "missing SELECT keyword");
    st.select = query();
    return st;
}

// INSERT INTO [schema.]t [alias] [( col { , col } )] ( VALUES ( expr { , expr } ) | query )
ast::Statement Parser::insertStatement(int start) {
    // ALL or FIRST right after INSERT selects the multi-table form, which parses its own INTO
    // clauses.
    if (is(Kw::All) || is(Kw::First)) {
        Insert st = multiInsert();
        finish();
        return {start, std::move(st)};
    }
    expect(Kw::Into, 925, "missing INTO keyword");
    Insert st;
    auto& in = st;
    // The empty branch means a VALUES list was parsed; otherwise a query must follow the table and
    // columns.
    if (insertInto(in)) {
    } else if (startsSelect()) {
        in.select = query();
    } else {
        fail(926, "missing VALUES keyword");
    }
    finish();
    return {start, std::move(st)};
}

// CALL [schema.][package.]name ( [expr { , expr }] ) [INTO :bind]: run as the block
// BEGIN name(...); END; (or BEGIN :bind := name(...); END;)
ast::Statement Parser::callStatement(int start) {
    // The start of the name is recorded so that textFrom later gives the raw source text from the
    // name through the closing parenthesis.
    const int from = cur().offset;
    if (cur().kind != Tok::Ident) fail(6576, "not a valid function or procedure name");
    // The name and arguments are parsed only to check their syntax; the nodes are discarded and
    // the raw call text is what is kept.
    name(6576, "not a valid function or procedure name");
    if (!isOp("(")) fail(6576, "not a valid function or procedure name");
    advance();
    if (!isOp(")")) {
        do {
            expr();
        } while (acceptOp(","));
    }
    expectOp(")");
    const std::string call = textFrom(from);
    std::string into;
    if (accept(Kw::Into)) {
        if (cur().kind != Tok::Bind) fail(1008, "not all variables bound");
        // The bind variable is copied from the SQL text by its offset and length, not from the
        // token text.
        into = sql_.substr(size_t(cur().offset), size_t(cur().length));
        advance();
    }
    finish();
    Block b;
    // For example, CALL p(1) INTO :x becomes the block text BEGIN :x := p(1); END;
    b.text = "BEGIN " + (into.empty() ? "" : into + " := ") + call + "; END;";
    return {start, std::move(b)};
}

// UPDATE [schema.]t [alias] SET assignments [WHERE condition]
ast::Statement Parser::updateStatement(int start) {
    Update st;
    auto& up = st;
    up.table = name(903, "invalid table name");
    // Any identifier after the table name becomes the alias; without one, the next token must be
    // SET.
    if (isIdent()) {
        up.alias = cur().text;
        advance();
    }
    expect(Kw::Set, 971, "missing SET keyword");
    up.sets = assignments();
    if (accept(Kw::Where)) up.where = condition();
    finish();
    return {start, std::move(st)};
}

// DELETE [FROM] [schema.]t [alias] [WHERE condition]
ast::Statement Parser::deleteStatement(int start) {
    // FROM is optional, so DELETE t and DELETE FROM t give the same statement.
    accept(Kw::From);
    Delete st;
    st.table = name(903, "invalid table name");
    if (isIdent()) {
        st.alias = cur().text;
        advance();
    }
    if (accept(Kw::Where)) st.where = condition();
    finish();
    return {start, std::move(st)};
}

// MERGE INTO [schema.]t [alias] USING table_ref ON ( condition )
//   { WHEN MATCHED THEN UPDATE SET assignments [WHERE condition] [DELETE WHERE condition]
//   | WHEN NOT MATCHED THEN INSERT [( col { , col } )] VALUES ( expr { , expr } ) [WHERE condition]
//   }
ast::Statement Parser::mergeStatement(int start) {
    expect(Kw::Into, 925, "missing INTO keyword");
    Merge st;
    auto& m = st;
    m.table = name(903, "invalid table name");
    if (isIdent()) {
        m.alias = cur().text;
        advance();
    }
    expect(Kw::Using, 969, "missing ON keyword");
    m.source = tableRef();
    expect(Kw::On, 969, "missing ON keyword");
    // The parentheses around the ON condition are required.
    expectOp("(");
    m.on = condition();
    expectOp(")");
    // Branches may come in either order, but each kind only once; a second MATCHED or NOT MATCHED
    // branch reaches the last else and fails.
    while (accept(Kw::When)) {
        const bool notMatched = accept(Kw::Not);
        expect(Kw::Matched, 905, "missing keyword");
        expect(Kw::Then, 905, "missing keyword");
        if (!notMatched && !m.matched) {
            m.matched = true;
            expect(Kw::Update, 905, "missing keyword");
            expect(Kw::Set, 971, "missing SET keyword");
            m.sets = assignments();
            if (accept(Kw::Where)) m.updateWhere = condition();
            // DELETE WHERE is accepted only inside the matched branch, after SET and its optional
            // WHERE.
            if (accept(Kw::Delete)) {
                expect(Kw::Where, 905, "missing keyword");
                m.deleteWhere = condition();
            }
        } else if (notMatched && !m.notMatched) {
            m.notMatched = true;
            expect(Kw::Insert, 905, "missing keyword");
            if (acceptOp("(")) {
                do {
                    m.columnOffsets.push_back(cur().offset);
                    m.columns.push_back(name(904, "invalid identifier").last());
                } while (acceptOp(","));
                expectOp(")");
            }
            // The offset of the token where VALUES is expected is recorded before it is checked.
            m.valuesOffset = cur().offset;
            expect(Kw::Values, 926, "missing VALUES keyword");
            expectOp("(");
            do {
                m.values.push_back(expr());
            } while (acceptOp(","));
            expectOp(")");
            if (accept(Kw::Where)) m.insertWhere = condition();
        } else {
            fail(905, "missing keyword");
        }
    }
    // A MERGE with no WHEN branch at all is rejected.
    if (!m.matched && !m.notMatched) fail(905, "missing keyword");
    finish();
    return {start, std::move(st)};
}

} // namespace orv::engine::front

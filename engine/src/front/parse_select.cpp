// Queries: WITH, set operators, query blocks, FROM and joins, ORDER BY, FOR UPDATE.
#include "front/parser_impl.h"

namespace orv::engine::front {

// A query starts here: SELECT, WITH, or parentheses around one.
bool Parser::startsSelect() const {
    if (is(Kw::Select) || is(Kw::With)) return true;
    if (isOp("(")) {
        size_t k = 1;
        while (peek(k).kind == Tok::Op && peek(k).text == "(")
            ++k;
        return isAt(k, Kw::Select);
    }
    return false;
}

// query: [WITH name [( col { , col } )] AS ( query ) { , ... }] query_chain
std::shared_ptr<Select> Parser::query() {
    Depth guard(*this);
    std::vector<Select::Factored> with;
    if (accept(Kw::With)) {
        do {
            Select::Factored f;
            f.offset = cur().offset;
            if (cur().kind != Tok::Ident) fail(903, "invalid table name");
            f.name = ident();
            if (acceptOp("(")) {
                do {
                    f.columns.push_back(ident());
                } while (acceptOp(","));
                expectOp(")");
            }
            expect(Kw::As, 905, "missing keyword");
            expectOp("(");
            f.select = query();
            expectOp(")");
            with.push_back(std::move(f));
        } while (acceptOp(","));
        if (!is(Kw::Select) && !isOp("(")) fail(928, "missing SELECT keyword");
    }
    std::shared_ptr<Select> first = queryChain();
    for (auto& f : with)
        first->with.push_back(std::move(f));
    return first;
}

// query_chain: ( block | ( query ) ) { ( UNION [ALL] | INTERSECT | MINUS ) ( block | ( query ) ) }
//              [ORDER BY expr [ASC|DESC] [NULLS FIRST|LAST] { , ... }]
//              [FOR UPDATE [OF col { , col }] [NOWAIT | WAIT n]]
std::shared_ptr<Select> Parser::queryChain() {
    std::shared_ptr<Select> first;
    if (isOp("(")) {
        advance();
        first = query();
        expectOp(")");
    } else {
        first = queryBlock();
    }
    Select* last = first.get();
    while (last->next)
        last = last->next.get();
    for (;;) {
        SetOp op;
        if (is(Kw::Union)) {
            advance();
            op = accept(Kw::All) ? SetOp::UnionAll : SetOp::Union;
        } else if (is(Kw::Intersect) || is(Kw::Minus)) {
            op = is(Kw::Minus) ? SetOp::Minus : SetOp::Intersect;
            advance();
        } else {
            break;
        }
        std::shared_ptr<Select> nxt;
        if (isOp("(")) {
            advance();
            nxt = query();
            expectOp(")");
        } else {
            nxt = queryBlock();
        }
        last->setOp = op;
        last->next = nxt;
        while (last->next)
            last = last->next.get();
    }
    if (is(Kw::Order)) {
        advance();
        expect(Kw::By, 924, "missing BY keyword");
        do {
            first->orderBy.push_back(orderItem());
        } while (acceptOp(","));
    }
    if (is(Kw::For) && isAt(1, Kw::Update)) {
        advance();
        advance();
        first->forUpdate = true;
        if (accept(Kw::Of)) {
            do {
                name(904, "invalid identifier");
            } while (acceptOp(","));
        }
        first->forUpdateWait = lockWait();
    }
    return first;
}

// block: SELECT [DISTINCT|UNIQUE|ALL] item { , item } FROM from_clause [WHERE condition]
//        [START WITH condition] [CONNECT BY [NOCYCLE] condition]
//        [GROUP BY expr { , expr }] [HAVING condition]
std::shared_ptr<Select> Parser::queryBlock() {
    auto s = std::make_shared<Select>();
    s->offset = cur().offset;
    if (!accept(Kw::Select)) fail(928, "missing SELECT keyword");
    if (accept(Kw::Distinct) || accept(Kw::Unique))
        s->distinct = true;
    else
        accept(Kw::All);
    do {
        SelectItem it;
        it.offset = cur().offset;
        if (is(Kw::From)) fail(936, "missing expression");
        it.expr = expr();
        if (accept(Kw::As)) {
            if (cur().kind != Tok::Ident) fail(923, "FROM keyword not found where expected");
            it.alias = cur().text;
            it.hasAlias = true;
            advance();
        } else if (isIdent()) {
            it.alias = cur().text;
            it.hasAlias = true;
            advance();
        }
        s->items.push_back(std::move(it));
    } while (acceptOp(","));
    if (!accept(Kw::From)) fail(923, "FROM keyword not found where expected");
    fromClause(*s);
    if (accept(Kw::Where)) s->where = condition();
    for (int k = 0; k < 2; ++k) {
        if (is(Kw::Start) && isAt(1, Kw::With)) {
            advance();
            advance();
            s->startWith = condition();
        }
        if (is(Kw::Connect) && isAt(1, Kw::By)) {
            advance();
            advance();
            accept(Kw::Nocycle);
            s->connectBy = condition();
        }
    }
    if (is(Kw::Group)) {
        advance();
        expect(Kw::By, 924, "missing BY keyword");
        do {
            s->groupBy.push_back(expr());
        } while (acceptOp(","));
    }
    if (accept(Kw::Having)) s->having = condition();
    return s;
}

// from_clause: table_ref { , table_ref
//                        | [INNER] JOIN table_ref ( ON condition | USING ( col { , col } ) )
//                        | ( LEFT | RIGHT | FULL ) [OUTER] JOIN table_ref ( ON ... | USING ... )
//                        | CROSS JOIN table_ref }
void Parser::fromClause(Select& s) {
    s.from.push_back(tableRef());
    for (;;) {
        if (acceptOp(",")) {
            s.from.push_back(tableRef());
            continue;
        }
        JoinKind jk;
        if (is(Kw::Join) || is(Kw::Inner)) {
            accept(Kw::Inner);
            jk = JoinKind::Inner;
        } else if (is(Kw::Left) || is(Kw::Right) || is(Kw::Full)) {
            jk = is(Kw::Left) ? JoinKind::Left : is(Kw::Right) ? JoinKind::Right : JoinKind::Full;
            advance();
            accept(Kw::Outer);
        } else if (is(Kw::Cross)) {
            advance();
            jk = JoinKind::Cross;
        } else {
            break;
        }
        expect(Kw::Join, 905, "missing keyword");
        TableRef r = tableRef();
        r.join = jk;
        if (jk != JoinKind::Cross) {
            if (accept(Kw::On)) {
                r.on = condition();
            } else if (accept(Kw::Using)) {
                expectOp("(");
                do {
                    r.usingCols.push_back(ident());
                } while (acceptOp(","));
                expectOp(")");
            } else {
                fail(905, "missing keyword");
            }
        }
        s.from.push_back(std::move(r));
    }
}

// table_ref: ( [schema.]table | ( query ) ) [alias]
TableRef Parser::tableRef() {
    TableRef r;
    r.offset = cur().offset;
    if (isOp("(")) {
        advance();
        if (!startsSelect()) fail(903, "invalid table name");
        r.select = query();
        expectOp(")");
    } else {
        if (cur().kind != Tok::Ident || isReserved(cur().kw)) fail(903, "invalid table name");
        r.name = name(903, "invalid table name");
    }
    if (isIdent()) {
        r.alias = cur().text;
        advance();
    }
    return r;
}

// order_item: expr [ASC | DESC] [NULLS FIRST | NULLS LAST]
OrderItem Parser::orderItem() {
    OrderItem oi;
    oi.expr = expr();
    if (accept(Kw::Desc))
        oi.desc = true;
    else
        accept(Kw::Asc);
    if (accept(Kw::Nulls)) {
        if (accept(Kw::First))
            oi.nulls = 1;
        else if (accept(Kw::Last))
            oi.nulls = 2;
        else
            fail(933, "SQL command not properly ended");
    }
    return oi;
}

} // namespace orv::engine::front

// Queries: WITH, set operators, query blocks, FROM and joins, ORDER BY, FOR UPDATE.
#include "front/parser_impl.h"

#include <algorithm>

namespace orv::engine::front {

// A query starts here: SELECT, WITH, or parentheses around one.
bool Parser::startsSelect() const {
    // SELECT or WITH at the current token starts a query directly.
    if (is(Kw::Select) || is(Kw::With)) return true;
    if (isOp("(")) {
        // Skips any run of opening parentheses and then needs SELECT. "((SELECT" counts as a
        // query, but "(1+2)" and "(WITH" do not. k starts at 1 because peek(0) is the first "(".
        size_t k = 1;
        while (peek(k).kind == Tok::Op && peek(k).text == "(")
            ++k;
        return isAt(k, Kw::Select);
    }
    return false;
}

// query: [WITH name [( col { , col } )] AS ( query ) { , ... }] query_chain
std::shared_ptr<Select> Parser::query() {
    // guard is held for the whole call, so every nested level (a WITH body, an operand in
    // parentheses, or a subquery reached through tableRef) passes through it again.
    Depth guard(*this);
    std::vector<Select::Factored> with;
    // Each factored query body is parsed by a recursive query() call, so a body may carry its own
    // WITH list and set operators.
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
        // After the WITH list, the main query must start with SELECT or "(". Otherwise parsing
        // fails with 928 here rather than later in queryBlock.
        if (!is(Kw::Select) && !isOp("(")) fail(928, "missing SELECT keyword");
    }
    // The chain is built first, and the factored queries are then moved onto its head Select. The
    // WITH list is stored on the first block of the chain.
    std::shared_ptr<Select> first = queryChain();
    for (auto& f : with)
        first->with.push_back(std::move(f));
    return first;
}

// query_chain: ( block | ( query ) ) { ( UNION [ALL] | INTERSECT | MINUS ) ( block | ( query ) ) }
//              [ORDER BY expr [ASC|DESC] [NULLS FIRST|LAST] { , ... }]
//              [FOR UPDATE [OF col { , col }] [NOWAIT | WAIT n]]
std::shared_ptr<Select> Parser::queryChain() {
    // Set operations form a singly linked list through next. setOp is stored on the left operand.
    std::shared_ptr<Select> first;
    if (isOp("(")) {
        advance();
        first = query();
        expectOp(")");
    } else {
        first = queryBlock();
    }
    // An operand in parentheses can itself be a chain, so last walks to its tail before linking.
    // "(A UNION B) MINUS C" becomes A -> B -> C, with A.setOp = Union and B.setOp = Minus.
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
        // The new operand is linked after the tail, and last then walks to the end of that
        // operand's own chain. "A UNION (B MINUS C)" likewise becomes the flat list A -> B -> C.
        last->setOp = op;
        last->next = nxt;
        while (last->next)
            last = last->next.get();
    }
    // ORDER BY and FOR UPDATE that follow the chain are stored on its first Select.
    if (is(Kw::Order)) {
        advance();
        first->orderSiblings = accept(Kw::Siblings);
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
                // The column names after FOR UPDATE OF are parsed and then discarded. Only
                // forUpdate and the wait setting from lockWait() are kept.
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
    // offset is taken before SELECT is checked, so it is the position of the block's first token.
    if (!accept(Kw::Select)) fail(928, "missing SELECT keyword");
    if (accept(Kw::Distinct) || accept(Kw::Unique))
        s->distinct = true;
    else
        accept(Kw::All);
    do {
        SelectItem it;
        it.offset = cur().offset;
        // "SELECT FROM" fails with 936 here instead of trying to read FROM as an expression.
        if (is(Kw::From)) fail(936, "missing expression");
        it.expr = expr();
        // After AS, any identifier token is taken as the alias. Without AS, the next token is an
        // alias only when isIdent() accepts it.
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
    // Two passes let START WITH and CONNECT BY come in either order. A clause repeated in the
    // second pass overwrites the one read in the first.
    for (int k = 0; k < 2; ++k) {
        if (is(Kw::Start) && isAt(1, Kw::With)) {
            advance();
            advance();
            s->startWith = condition();
        }
        if (is(Kw::Connect) && isAt(1, Kw::By)) {
            advance();
            advance();
            s->nocycle = accept(Kw::Nocycle);
            s->connectBy = condition();
        }
    }
    if (is(Kw::Group)) {
        advance();
        expect(Kw::By, 924, "missing BY keyword");
        groupByClause(*s);
    }
    if (accept(Kw::Having)) s->having = condition();
    return s;
}

// group_by: element { , element }
// element: expr | ROLLUP ( group { , group } ) | CUBE ( group { , group } )
//        | GROUPING SETS ( set_item { , set_item } )
// group: expr | ( expr { , expr } );  set_item: ROLLUP (...) | CUBE (...) | ( ) | group
// The elements multiply: GROUP BY a, ROLLUP (b) groups by (a, b) and by (a).
void Parser::groupByClause(Select& s) {
    // sets starts as one empty set, which leaves the first element's sets unchanged in the cross
    // product below.
    GroupingSets sets{{}};
    std::vector<std::string> keys; // the tokens of each groupBy expression, to find repeats
    // plain stays true only while every element is a simple expression or a parenthesised group.
    // In that case groupingSets is not set and groupBy alone holds the keys.
    bool plain = true;
    auto rollupNext = [&] {
        // ROLLUP and CUBE count as keywords only when "(" follows, so a column named rollup still
        // parses as an expression.
        return (is(Kw::Rollup) || is(Kw::Cube)) && peek().kind == Tok::Op && peek().text == "(";
    };
    do {
        GroupingSets element;
        if (rollupNext()) {
            element = rollupOrCube(s, keys);
            plain = false;
        } else if (is(Kw::Grouping) && isAt(1, Kw::Sets)) {
            advance();
            advance();
            expectOp("(");
            do {
                GroupingSets item;
                if (rollupNext())
                    item = rollupOrCube(s, keys);
                else
                    item.push_back(groupingGroup(s, keys, true));
                element.insert(element.end(), item.begin(), item.end());
            } while (acceptOp(","));
            expectOp(")");
            plain = false;
        } else {
            element.push_back(groupingGroup(s, keys, false));
        }
        // Each set so far is joined with each set of this element, and positions are merged
        // without repeats. For GROUP BY a, ROLLUP(b, c), {{0}} times {{1,2},{1},{}} gives {0,1,2},
        // {0,1} and {0}.
        GroupingSets product;
        for (const auto& left : sets)
            for (const auto& right : element) {
                std::vector<size_t> u = left;
                for (size_t k : right)
                    if (std::find(u.begin(), u.end(), k) == u.end()) u.push_back(k);
                product.push_back(std::move(u));
            }
        // The size is checked after each element, so a growing product is refused as soon as it
        // passes kMaxGroupingSets.
        if (product.size() > kMaxGroupingSets) fail(3001, "unimplemented feature");
        sets = std::move(product);
    } while (acceptOp(","));
    // Only a GROUP BY with a ROLLUP, CUBE or GROUPING SETS element records the expanded sets.
    if (!plain) s.groupingSets = std::move(sets);
}

// ROLLUP (g1, ..., gn): (g1..gn), (g1..gn-1), ..., (); CUBE: every subset, the whole first.
Parser::GroupingSets Parser::rollupOrCube(Select& s, std::vector<std::string>& keys) {
    const bool cube = is(Kw::Cube);
    advance();
    expectOp("(");
    std::vector<std::vector<size_t>> groups;
    do {
        groups.push_back(groupingGroup(s, keys, false));
    } while (acceptOp(","));
    expectOp(")");
    // setOf builds one grouping set from the groups that take selects. It keeps positions in
    // first-seen order and drops repeats, so ROLLUP((a,b),(b,c)) gives {a,b,c} and not {a,b,b,c}.
    auto setOf = [&](auto take) {
        std::vector<size_t> u;
        for (size_t g = 0; g < groups.size(); ++g)
            if (take(g))
                for (size_t k : groups[g])
                    if (std::find(u.begin(), u.end(), k) == u.end()) u.push_back(k);
        return u;
    };
    GroupingSets out;
    if (!cube) {
        // n counts down from groups.size() to 0, giving prefixes longest first. For (a),(b) the
        // result is {a,b}, {a}, {}.
        for (size_t n = groups.size() + 1; n-- > 0;)
            out.push_back(setOf([&](size_t g) { return g < n; }));
        return out;
    }
    // A cube of n groups has 2^n sets. Capping the shift at 20 keeps it defined for any list
    // length, and a count over kMaxGroupingSets fails with 3001.
    if ((size_t(1) << std::min<size_t>(groups.size(), 20)) > kMaxGroupingSets)
        fail(3001, "unimplemented feature");
    const size_t n = groups.size();
    // mask counts down from 2^n - 1 to 0, and bit n-1-g selects group g, so the first group is the
    // highest bit. For (a),(b) the masks 3, 2, 1, 0 give {a,b}, {a}, {b}, {}.
    for (size_t mask = size_t(1) << n; mask-- > 0;)
        out.push_back(setOf([&](size_t g) { return ((mask >> (n - 1 - g)) & 1) != 0; }));
    return out;
}

// One grouping expression, or a parenthesised list of them (with `empty`, also "( )"), as
// positions in s.groupBy; an expression met before keeps its position.
std::vector<size_t> Parser::groupingGroup(Select& s, std::vector<std::string>& keys, bool empty) {
    std::vector<size_t> out;
    auto one = [&] {
        // An expression's identity is the text of its tokens joined by spaces. "a+b" and "a + b"
        // therefore match, while "b+a" is a different key.
        const size_t from = pos_;
        ExprPtr e = expr();
        std::string key;
        for (size_t i = from; i < pos_; ++i)
            key += toks_[i].text + " ";
        // k is either the index of an earlier equal key or keys.size(). Since keys and s.groupBy
        // grow together, that is also the index the new expression gets in groupBy.
        size_t k = size_t(std::find(keys.begin(), keys.end(), key) - keys.begin());
        if (k == keys.size()) {
            keys.push_back(key);
            s.groupBy.push_back(std::move(e));
        }
        // A position already in this group is not added a second time.
        if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    };
    if (isOp("(")) {
        // a list when its closing parenthesis ends the item; "(a) + 1" is an expression
        size_t k = 1;
        // Scans forward to the parenthesis matching the current "(" (or to End). k ends on the
        // token just after that ")".
        for (int depth = 1; depth > 0 && peek(k).kind != Tok::End; ++k)
            if (peek(k).kind == Tok::Op)
                depth += peek(k).text == "(" ? 1 : peek(k).text == ")" ? -1 : 0;
        const Token& after = peek(k);
        // The parentheses form a list only when what follows them ends the item: End, ",", ")",
        // HAVING, ORDER or a set operator. "(a, b)," is a list, while "(a) + 1" is one expression
        // and is parsed below.
        const bool list = after.kind == Tok::End ||
                          (after.kind == Tok::Op && after.text != "(" &&
                           (after.text == "," || after.text == ")")) ||
                          after.kw == Kw::Having || after.kw == Kw::Order ||
                          after.kw == Kw::Union || after.kw == Kw::Intersect ||
                          after.kw == Kw::Minus;
        if (list) {
            advance();
            // "( )" is the empty grouping set. It is allowed only when empty is true (inside
            // GROUPING SETS) and yields no positions; elsewhere it fails with 936.
            if (isOp(")")) {
                if (!empty) fail(936, "missing expression");
                advance();
                return out;
            }
            do {
                one();
            } while (acceptOp(","));
            expectOp(")");
            return out;
        }
    }
    one();
    return out;
}

// from_clause: table_ref { , table_ref
//                        | [INNER] JOIN table_ref ( ON condition | USING ( col { , col } ) )
//                        | ( LEFT | RIGHT | FULL ) [OUTER] JOIN table_ref ( ON ... | USING ... )
//                        | CROSS JOIN table_ref
//                        | NATURAL [INNER | ( LEFT | RIGHT | FULL ) [OUTER]] JOIN table_ref }
void Parser::fromClause(Select& s) {
    // Comma-separated references and joins may be mixed. A join stores its kind on the right-hand
    // TableRef it appends, so from stays a flat list in source order.
    s.from.push_back(tableRef());
    for (;;) {
        if (acceptOp(",")) {
            s.from.push_back(tableRef());
            continue;
        }
        JoinKind jk;
        // NATURAL is read first and combines with the join word after it. "NATURAL CROSS" falls to
        // the plain NATURAL branch, which then expects JOIN and fails with 905 at CROSS.
        const bool natural = accept(Kw::Natural);
        if (is(Kw::Join) || is(Kw::Inner)) {
            accept(Kw::Inner);
            jk = JoinKind::Inner;
        } else if (is(Kw::Left) || is(Kw::Right) || is(Kw::Full)) {
            jk = is(Kw::Left) ? JoinKind::Left : is(Kw::Right) ? JoinKind::Right : JoinKind::Full;
            advance();
            accept(Kw::Outer);
        } else if (is(Kw::Cross) && !natural) {
            advance();
            jk = JoinKind::Cross;
        } else if (natural) {
            jk = JoinKind::Inner;
        } else {
            // A token that starts no join ends the FROM clause. It is left for WHERE and the
            // clauses after it.
            break;
        }
        expect(Kw::Join, 905, "missing keyword");
        TableRef r = tableRef();
        r.join = jk;
        r.natural = natural;
        // CROSS and NATURAL joins take no ON or USING. Every other join needs one of them, or it
        // fails with 905.
        if (jk != JoinKind::Cross && !natural) {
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

// table_ref: ( [schema.]table | ( query ) | TABLE ( expr ) ) [alias]
TableRef Parser::tableRef() {
    TableRef r;
    r.offset = cur().offset;
    // TABLE followed by "(" reads a collection expression. TABLE without "(" reaches the name
    // branch, where the reserved-word test decides.
    if (is(Kw::Table) && peek().kind == Tok::Op && peek().text == "(") {
        advance();
        advance();
        r.collection = expr();
        expectOp(")");
    } else if (isOp("(")) {
        advance();
        // A reference in parentheses must be a query, so "(t)" fails with 903.
        if (!startsSelect()) fail(903, "invalid table name");
        r.select = query();
        expectOp(")");
    } else {
        if (cur().kind != Tok::Ident || isReserved(cur().kw)) fail(903, "invalid table name");
        r.name = name(903, "invalid table name");
    }
    // An alias has no AS here. It is taken only when isIdent() accepts the next token.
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
    // nulls becomes 1 for NULLS FIRST and 2 for NULLS LAST. It is left unchanged when no NULLS
    // clause is given, and NULLS followed by anything else fails with 933.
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

// Conditions, expressions and datatypes.
#include "front/parser_impl.h"

#include <set>

namespace orv::engine::front {

namespace {

// LNNVL and REGEXP_LIKE are the only function calls that isCondition accepts as a truth value.
bool isConditionFunction(const std::string& name) {
    return name == "LNNVL" || name == "REGEXP_LIKE";
}

// Whether e yields a truth value; AND/OR/NOT chains are walked without recursion.
bool isCondition(const Expr& root) {
    // Every leaf reached through AND, OR and NOT must itself be a condition; the first leaf that
    // is not one returns false at once.
    std::vector<const Expr*> todo{&root};
    while (!todo.empty()) {
        const Expr* e = todo.back();
        todo.pop_back();
        switch (e->kind) {
        case ExprKind::IsNull:
        case ExprKind::Between:
        case ExprKind::InList:
        case ExprKind::InSelect:
        case ExprKind::Exists:
        case ExprKind::Quantified:
            break;
        case ExprKind::Unary:
            if (e->text != "NOT") return false;
            todo.push_back(e->args[0].get());
            break;
        // AND and OR queue both sides, arithmetic and || fail, and any other binary operator, such
        // as a comparison or LIKE, is accepted without checking its operands; for a = 1 AND b, the
        // Column b fails.
        case ExprKind::Binary:
            if (e->text == "AND" || e->text == "OR") {
                todo.push_back(e->args[0].get());
                todo.push_back(e->args[1].get());
            } else if (e->text == "+" || e->text == "-" || e->text == "*" || e->text == "/" ||
                       e->text == "||") {
                return false;
            }
            break;
        case ExprKind::Func:
            if (!isConditionFunction(e->text))
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

ExprPtr Parser::condition() {
    auto e = orExpr();
    // The full OR grammar also parses plain arithmetic, so the result is checked afterwards; WHERE
    // a + 1 parses but fails with 920.
    if (!isCondition(*e)) fail(920, "invalid relational operator");
    return e;
}

// condition: and_condition { OR and_condition }
ExprPtr Parser::orExpr() {
    auto l = andExpr();
    while (is(Kw::Or)) {
        advance();
        // OR is left-associative, so a OR b OR c becomes OR(OR(a, b), c); andExpr binds tighter,
        // so a OR b AND c becomes OR(a, AND(b, c)).
        l = binary("OR", std::move(l), andExpr());
    }
    return l;
}

// and_condition: not_condition { AND not_condition }
ExprPtr Parser::andExpr() {
    auto l = notExpr();
    while (is(Kw::And)) {
        advance();
        l = binary("AND", std::move(l), notExpr());
    }
    return l;
}

// not_condition: { NOT } comparison
ExprPtr Parser::notExpr() {
    Depth guard(*this);
    if (is(Kw::Not)) {
        int off = cur().offset;
        advance();
        auto inner = notExpr();
        // The NOT node spans from the keyword to the end of its operand, and NOT NOT x nests one
        // Unary per keyword.
        auto e = make(ExprKind::Unary, off);
        e->text = "NOT";
        e->endOffset = inner->endOffset;
        e->args.push_back(std::move(inner));
        return e;
    }
    return comparison();
}

// comparison: EXISTS ( query )
//           | additive { ( = | <> | != | ^= | < | > | <= | >= ) additive
//                      | [NOT] LIKE additive [ESCAPE 'c']
//                      | [NOT] BETWEEN additive AND additive
//                      | [NOT] IN ( query | expr { , expr } )
//                      | IS [NOT] NULL }
ExprPtr Parser::comparison() {
    if (is(Kw::Exists)) {
        int off = cur().offset;
        advance();
        expectOp("(");
        auto e = make(ExprKind::Exists, off);
        e->select = query();
        expectOp(")");
        e->endOffset = prevEnd();
        return e;
    }
    auto l = additive();
    for (;;) {
        // The loop keeps applying operators to the growing left side, so a = b = c parses as (a =
        // b) = c.
        if (cur().kind == Tok::Op && (isOp("=") || isOp("<>") || isOp("!=") || isOp("^=") ||
                                      isOp("<") || isOp(">") || isOp("<=") || isOp(">="))) {
            std::string op = cur().text;
            // != and ^= are normalised to <>, so all three spellings give the same node text.
            if (op == "!=" || op == "^=") op = "<>";
            advance();
            // ANY, SOME or ALL after a comparison builds a Quantified node whose args[0] is the
            // left side, followed by either a select or the listed values; SOME is treated like
            // ANY, since only all is recorded.
            if (is(Kw::Any) || is(Kw::Some) || is(Kw::All)) {
                auto q = make(ExprKind::Quantified, l->offset);
                q->text = op;
                q->all = is(Kw::All);
                advance();
                expectOp("(");
                q->args.push_back(std::move(l));
                if (startsSelect()) {
                    q->select = query();
                } else {
                    do {
                        q->args.push_back(additive());
                    } while (acceptOp(","));
                }
                expectOp(")");
                q->endOffset = prevEnd();
                l = std::move(q);
                continue;
            }
            l = binary(op, std::move(l), additive());
            continue;
        }
        bool neg = false;
        // The position before NOT is saved so that, when no LIKE, BETWEEN or IN follows, the NOT
        // can be given back to the caller.
        size_t save = pos_;
        if (is(Kw::Not)) {
            neg = true;
            advance();
        }
        if (is(Kw::Like)) {
            advance();
            auto e = binary(neg ? "NOT LIKE" : "LIKE", std::move(l), additive());
            if (accept(Kw::Escape)) {
                if (cur().kind != Tok::String) fail(936, "missing expression");
                e->escape = cur().text;
                advance();
                e->endOffset = prevEnd();
            }
            l = std::move(e);
            continue;
        }
        if (is(Kw::Between)) {
            advance();
            // The bounds are parsed with additive, which never consumes AND, so BETWEEN's own AND
            // is left for the expect below and is not read as a logical AND; args hold the
            // operand, the low bound and the high bound.
            auto e = make(ExprKind::Between, l->offset);
            e->negated = neg;
            e->args.push_back(std::move(l));
            e->args.push_back(additive());
            expect(Kw::And, 905, "missing keyword");
            e->args.push_back(additive());
            e->endOffset = e->args.back()->endOffset;
            l = std::move(e);
            continue;
        }
        if (is(Kw::In)) {
            advance();
            expectOp("(");
            ExprPtr e;
            // An IN list is distinguished from a subquery by whether a query starts inside the
            // parenthesis; list items use the full expr grammar.
            if (startsSelect()) {
                e = make(ExprKind::InSelect, l->offset);
                e->args.push_back(std::move(l));
                e->select = query();
            } else {
                e = make(ExprKind::InList, l->offset);
                e->args.push_back(std::move(l));
                do {
                    e->args.push_back(expr());
                } while (acceptOp(","));
            }
            expectOp(")");
            e->negated = neg;
            e->endOffset = prevEnd();
            l = std::move(e);
            continue;
        }
        // A NOT that led to none of LIKE, BETWEEN or IN is put back and the loop ends.
        if (neg) {
            pos_ = save;
            break;
        }
        // IS [NOT] NULL has its own negation flag, n2; a NOT before IS has already left the loop
        // above.
        if (is(Kw::Is)) {
            advance();
            bool n2 = accept(Kw::Not);
            if (!accept(Kw::Null)) fail(908, "missing NULL keyword");
            auto e = make(ExprKind::IsNull, l->offset);
            e->negated = n2;
            e->args.push_back(std::move(l));
            e->endOffset = prevEnd();
            l = std::move(e);
            continue;
        }
        break;
    }
    return l;
}

// additive: multiplicative { ( + | - | || ) multiplicative }
ExprPtr Parser::additive() {
    auto l = multiplicative();
    // || shares the level of + and -, so 'a' || 1 + 2 parses as ('a' || 1) + 2.
    while (isOp("+") || isOp("-") || isOp("||")) {
        std::string op = cur().text;
        advance();
        l = binary(op, std::move(l), multiplicative());
    }
    return l;
}

// multiplicative: unary { ( * | / ) unary }
ExprPtr Parser::multiplicative() {
    auto l = unary();
    // This level binds tighter than additive, so 1 + 2 * 3 becomes 1 + (2 * 3).
    while (isOp("*") || isOp("/")) {
        std::string op = cur().text;
        advance();
        l = binary(op, std::move(l), unary());
    }
    return l;
}

// unary: { - | + | PRIOR | CONNECT_BY_ROOT } primary
ExprPtr Parser::unary() {
    Depth guard(*this);
    // Prefix operators nest to the right, so - - x becomes Unary(-, Unary(-, x)); AT TIME ZONE
    // applies to the primary alone, so -a AT LOCAL is -(a AT LOCAL).
    if (isOp("-") || isOp("+") || is(Kw::Prior) || is(Kw::ConnectByRoot)) {
        int off = cur().offset;
        std::string op = cur().text;
        advance();
        auto inner = unary();
        auto e = make(ExprKind::Unary, off);
        e->text = op;
        e->endOffset = inner->endOffset;
        e->args.push_back(std::move(inner));
        return e;
    }
    return atTimeZone(primary());
}

// at_time_zone (after a primary): { AT LOCAL | AT TIME ZONE ( 'zone' | DBTIMEZONE
//                                   | SESSIONTIMEZONE | primary ) }
ExprPtr Parser::atTimeZone(ExprPtr e) {
    // AT is taken only before an unquoted LOCAL or TIME, so any other AT is left alone; repeated
    // clauses wrap from left to right into ORV$AT_TIME_ZONE(value, zone) calls that start at the
    // value's offset.
    while (is(Kw::At) && (peek().kw == Kw::Local || peek().kw == Kw::Time) && !peek().quoted) {
        const int off = e->offset;
        advance();
        auto call = make(ExprKind::Func, off);
        call->text = "ORV$AT_TIME_ZONE";
        call->args.push_back(std::move(e));
        // AT LOCAL is rewritten as a reference to the column name SESSIONTIMEZONE, placed at the
        // call's offset.
        if (accept(Kw::Local)) {
            auto zone = make(ExprKind::Column, call->offset);
            zone->name.parts.push_back("SESSIONTIMEZONE");
            zone->name.offsets.push_back(call->offset);
            call->args.push_back(std::move(zone));
        } else {
            // This skips TIME; the zone is parsed by primary, so it may be a string, a bare name
            // such as DBTIMEZONE, or a parenthesised expression.
            advance();
            expect(Kw::Zone, 905, "missing keyword");
            call->args.push_back(primary());
        }
        call->endOffset = prevEnd();
        e = std::move(call);
    }
    return e;
}

// The field of an interval qualifier (YEAR 0 .. SECOND 5), or -1.
int Parser::intervalField() {
    // A quoted identifier never counts as a field, even if its text is YEAR or SECOND.
    if (cur().kind != Tok::Ident || cur().quoted) return -1;
    switch (cur().kw) {
    case Kw::Year: return 0;
    case Kw::Month: return 1;
    case Kw::Day: return 2;
    case Kw::Hour: return 3;
    case Kw::Minute: return 4;
    case Kw::Second: return 5;
    default: return -1;
    }
}

// interval_literal (after INTERVAL): 'text' field [(lead [, frac])] [TO field [(frac)]]
// The qualifier goes to the binder as "from,lead,to,frac".
ExprPtr Parser::intervalLiteral(int off) {
    auto e = make(ExprKind::Func, off);
    e->text = "ORV$INTERVAL_LITERAL";
    auto s = make(ExprKind::String, cur().offset);
    s->text = cur().text;
    advance();
    s->endOffset = prevEnd();
    e->args.push_back(std::move(s));
    // A precision must be a single-digit number token, so only 0 to 9 are accepted.
    auto precision = [&]() {
        if (cur().kind != Tok::Number || cur().text.size() != 1)
            fail(30088, "datetime/interval precision is out of range");
        const int v = cur().text[0] - '0';
        advance();
        return v;
    };
    const int qualOff = cur().offset;
    const int from = intervalField();
    if (from < 0) fail(30089, "missing or invalid <datetime field>");
    advance();
    // The defaults are a leading precision of 2 and 6 fractional digits, with the range ending at
    // the starting field.
    int lead = 2, frac = 6, to = from;
    if (acceptOp("(")) {
        lead = precision();
        // A fractional precision inside the first parentheses is allowed only when the field is
        // SECOND.
        if (from == 5 && acceptOp(",")) frac = precision();
        expectOp(")");
    }
    if (accept(Kw::To)) {
        // The check requires a later field on the same side of the year-month and day-second
        // split: YEAR TO MONTH (0 to 1) passes, DAY TO MONTH fails because 1 <= 2, and MONTH TO
        // DAY fails because 1 and 2 fall on different sides.
        to = intervalField();
        // YEAR TO MONTH, or DAY/HOUR/MINUTE to a smaller field
        if (to <= from || (from <= 1) != (to <= 1)) fail(30089, "missing or invalid <datetime field>");
        advance();
        if (to == 5 && acceptOp("(")) {
            frac = precision();
            expectOp(")");
        }
    }
    if (to != 5) frac = 0;
    // For example, '1 2:3' DAY TO MINUTE gives "2,2,4,0", and '5.5' SECOND(3,2) gives "5,3,5,2";
    // frac is zeroed unless the range ends at SECOND.
    auto q = make(ExprKind::String, qualOff);
    q->text = std::to_string(from) + "," + std::to_string(lead) + "," + std::to_string(to) + "," +
              std::to_string(frac);
    e->args.push_back(std::move(q));
    return e;
}

// primary: number | 'string' | :bind | NULL | ( condition ) | ( query ) | case_expr
//        | DATE 'text' | TIMESTAMP 'text' | [schema.]name[.name] [(+)] | [qualifier.]*
//        | function_call
ExprPtr Parser::primary() {
    const Token& t = cur();
    int off = t.offset;
    ExprPtr e;
    switch (t.kind) {
    case Tok::Number:
        e = make(ExprKind::Number, off);
        e->text = t.text;
        advance();
        break;
    case Tok::String:
        // A string literal longer than 4000 characters is rejected here, before any node is built.
        if (t.text.size() > 4000) fail(1704, "string literal too long");
        e = make(ExprKind::String, off);
        e->text = t.text;
        advance();
        break;
    case Tok::Bind:
        e = make(ExprKind::Bind, off);
        e->text = t.text;
        advance();
        break;
    case Tok::Op:
        if (t.text == "(") {
            advance();
            // After an opening parenthesis, a query start makes a scalar subquery, and anything
            // else is a parenthesised expression or a row.
            if (startsSelect()) {
                e = make(ExprKind::Subquery, off);
                e->select = query();
            } else {
                e = expr();
                if (e->kind == ExprKind::Star) // only a select item or COUNT(*) is a bare *
                    throw OraError(936, "missing expression", e->offset);
                if (isOp(",")) {
                    // a row of values; the binder accepts it only beside IN
                    auto row = make(ExprKind::Row, off);
                    // For example, (a, b) becomes a Row node with both expressions as its args.
                    row->args.push_back(std::move(e));
                    while (acceptOp(","))
                        row->args.push_back(expr());
                    e = std::move(row);
                }
            }
            expectOp(")");
            // The offset is moved back to the opening parenthesis so that the node's span covers
            // it.
            e->offset = off;
            break;
        }
        if (t.text == "*") {
            e = make(ExprKind::Star, off);
            advance();
            break;
        }
        fail(936, "missing expression");
    case Tok::Ident: {
        // Quoted identifiers skip all keyword handling, so a quoted NULL or CASE is read as a
        // name.
        if (!t.quoted) {
            if (t.kw == Kw::Null) {
                e = make(ExprKind::Null, off);
                advance();
                break;
            }
            if (t.kw == Kw::Case) {
                advance();
                e = caseExpr(off);
                break;
            }
            // INTERVAL, DATE and TIMESTAMP start literals only when a string follows; otherwise
            // they go on as names if they are not reserved.
            if (t.kw == Kw::Interval && peek().kind == Tok::String) {
                advance();
                e = intervalLiteral(off);
                break;
            }
            if ((t.kw == Kw::Date || t.kw == Kw::Timestamp) && peek().kind == Tok::String) {
                e = make(ExprKind::Func, off);
                e->text = t.kw == Kw::Date ? "ORV$DATE_LITERAL" : "ORV$TIMESTAMP_LITERAL";
                advance();
                auto s = make(ExprKind::String, cur().offset);
                s->text = cur().text;
                advance();
                s->endOffset = prevEnd();
                e->args.push_back(std::move(s));
                break;
            }
            // Reserved words cannot start a name, except EXISTS, which is let through here.
            if (isReserved(t.kw) && t.kw != Kw::Exists) fail(936, "missing expression");
        }
        Name n;
        n.parts.push_back(t.text);
        n.offsets.push_back(off);
        advance();
        bool star = false;
        // A dotted name ends at .*, giving a qualified star such as t.* with the qualifier kept in
        // name.
        while (isOp(".")) {
            advance();
            if (isOp("*")) {
                advance();
                star = true;
                break;
            }
            if (cur().kind != Tok::Ident) fail(904, "\"" + cur().text + "\": invalid identifier");
            n.parts.push_back(cur().text);
            n.offsets.push_back(cur().offset);
            advance();
        }
        if (star) {
            e = make(ExprKind::Star, off);
            e->name = std::move(n);
            break;
        }
        // A name of up to three parts followed by ( is a call, as in schema.pkg.f(x).
        if (isOp("(") && n.parts.size() <= 3) {
            e = functionCall(std::move(n), off);
            break;
        }
        // A column reference has at most three parts, and the error is reported at the last part.
        if (n.parts.size() > 3)
            throw OraError(904, "\"" + n.parts.back() + "\": invalid identifier", n.offsets.back());
        e = make(ExprKind::Column, off);
        e->name = std::move(n);
        // A trailing (+) token marks the column for an outer join.
        if (acceptOp("(+)")) e->outerJoin = true;
        break;
    }
    case Tok::End:
    default:
        fail(936, "missing expression");
    }
    // Every break from the switch lands here, so each node's end is the end of the last token
    // consumed.
    e->endOffset = prevEnd();
    return e;
}

// case_expr (after CASE): [expr] WHEN condition|expr THEN expr { WHEN ... THEN ... } [ELSE expr]
// END
ExprPtr Parser::caseExpr(int off) {
    auto e = make(ExprKind::Case, off);
    // Simple CASE has an operand before the first WHEN; args hold the optional operand, then
    // alternating WHEN and THEN values, then the optional ELSE.
    if (!is(Kw::When)) {
        e->hasOperand = true;
        e->args.push_back(expr());
    }
    if (!is(Kw::When)) fail(905, "missing keyword");
    while (accept(Kw::When)) {
        // A simple CASE compares values, so its WHENs are expressions, while a searched CASE
        // requires conditions; CASE x WHEN 1 THEN 'a' ELSE 'b' END gives args [x, 1, 'a', 'b'].
        e->args.push_back(e->hasOperand ? expr() : condition());
        expect(Kw::Then, 905, "missing keyword");
        e->args.push_back(expr());
    }
    if (accept(Kw::Else)) {
        e->hasElse = true;
        e->args.push_back(expr());
    }
    expect(Kw::End, 905, "missing keyword");
    return e;
}

// function_call: name ( [ * | [DISTINCT|ALL] expr { , expr } ] ) | CAST ( expr AS datatype )
//              | EXTRACT ( field FROM expr ) | TRIM ( [LEADING|TRAILING|BOTH] [expr] FROM expr )
ExprPtr Parser::functionCall(Name n, int off) {
    advance();
    auto e = make(ExprKind::Func, off);
    // The name parts are joined with dots, so pkg.f is matched as "PKG.F" only if the tokens carry
    // that text.
    std::string fname;
    for (size_t i = 0; i < n.parts.size(); ++i)
        fname += (i ? "." : "") + n.parts[i];
    e->text = fname;
    e->name = std::move(n);
    if (fname == "CAST") {
        // MULTISET is recognised by its unquoted text followed by (, since it is not checked as a
        // keyword.
        if (cur().kind == Tok::Ident && !cur().quoted && cur().text == "MULTISET" &&
            peek().kind == Tok::Op && peek().text == "(") {
            // CAST (MULTISET (subquery) AS collection type): the subquery's rows as elements
            auto m = make(ExprKind::Subquery, cur().offset);
            m->text = "MULTISET";
            // The two advances skip MULTISET and its opening parenthesis.
            advance();
            advance();
            if (!startsSelect()) fail(936, "missing expression");
            m->select = query();
            expectOp(")");
            e->args.push_back(std::move(m));
        } else {
            e->args.push_back(expr());
        }
        expect(Kw::As, 905, "missing keyword");
        // A schema type is kept as a Column node whose text is the dotted name, and the call ends
        // here, so it takes no KEEP or OVER.
        if (userTypeAhead()) {
            // a schema type (a collection for TABLE (CAST (...))): kept as a name
            auto ty = make(ExprKind::Column, cur().offset);
            ty->name = name(902, "invalid datatype");
            for (size_t i = 0; i < ty->name.parts.size(); ++i)
                ty->text += (i ? "." : "") + ty->name.parts[i];
            e->args.push_back(std::move(ty));
            expectOp(")");
            e->endOffset = prevEnd();
            return e;
        }
        ColumnDef cd;
        auto ty = make(ExprKind::String, cur().offset);
        // typeName fills cd, and the size lambda appends its figures to the type node as Number
        // args.
        ty->text = typeName(cd);
        // the size of the target: NUMBER's precision and scale, CHAR's length
        auto size = [&](int v) {
            auto n = make(ExprKind::Number, ty->offset);
            n->text = std::to_string(v);
            ty->args.push_back(std::move(n));
        };
        // NUMBER gets sizes only when a scale applies: NUMBER(5) gives 5 and 0, NUMBER(*,2) gives
        // 0 and 2, and a bare NUMBER gives none.
        if (ty->text == "NUMBER" && cd.hasScale) {
            size(cd.hasPrecision ? cd.precision : 0);
            size(cd.scale);
        } else if (ty->text == "CHAR" || ty->text == "NCHAR") {
            size(cd.length);
        } else if (ty->text.compare(0, 8, "INTERVAL") == 0 || ty->text.compare(0, 14, "TIMESTAMP WITH") == 0) {
            size(cd.precision);
            size(cd.scale);
        }
        e->args.push_back(std::move(ty));
    } else if (fname == "EXTRACT") {
        // The EXTRACT field is read as an identifier and kept as a String argument ahead of the
        // source expression.
        auto what = make(ExprKind::String, cur().offset);
        what->text = ident();
        e->args.push_back(std::move(what));
        expect(Kw::From, 923, "FROM keyword not found where expected");
        e->args.push_back(expr());
    } else if (fname == "TRIM" && (is(Kw::Leading) || is(Kw::Trailing) || is(Kw::Both))) {
        // TRIM(LEADING 'x' FROM s) becomes LTRIM(s, 'x'), TRAILING gives RTRIM and BOTH keeps
        // TRIM; the source comes first and the optional trim character second.
        std::string mode = cur().text;
        advance();
        ExprPtr ch;
        if (!is(Kw::From)) ch = expr();
        expect(Kw::From, 923, "FROM keyword not found where expected");
        e->text = mode == "LEADING" ? "LTRIM" : mode == "TRAILING" ? "RTRIM" : "TRIM";
        e->args.push_back(expr());
        if (ch) e->args.push_back(std::move(ch));
    } else if (!isOp(")")) {
        // A lone * sets starArg, as in COUNT(*), and adds no argument.
        if (isOp("*")) {
            e->starArg = true;
            advance();
        } else {
            // DISTINCT is recorded, while ALL is accepted and dropped because it is the default.
            if (accept(Kw::Distinct))
                e->distinct = true;
            else
                accept(Kw::All);
            do {
                e->args.push_back(expr());
            } while (acceptOp(","));
            // USING after the arguments is handled only for TRANSLATE and CHR.
            if (is(Kw::Using) && (fname == "TRANSLATE" || fname == "CHR")) charSetUsing(*e);
        }
    }
    expectOp(")");
    // KEEP is taken only when ( follows, so a KEEP without it is left for the caller.
    if (is(Kw::Keep) && peek().kind == Tok::Op && peek().text == "(") e->keep = keepClause();
    if (is(Kw::Over)) {
        advance();
        e->over = window();
    }
    e->endOffset = prevEnd();
    return e;
}

// TRANSLATE ( expr USING CHAR_CS | NCHAR_CS ), CHR ( n USING NCHAR_CS ): a conversion to the
// database or the national character set, both Unicode here
void Parser::charSetUsing(Expr& e) {
    advance();
    const std::string cs = cur().kind == Tok::Ident ? cur().text : std::string();
    const bool nchar = cs == "NCHAR_CS";
    // The call must have exactly one argument; CHR accepts only NCHAR_CS, while TRANSLATE accepts
    // NCHAR_CS or CHAR_CS.
    if (e.args.size() != 1 || (!nchar && (cs != "CHAR_CS" || e.text == "CHR")))
        fail(907, "missing right parenthesis");
    advance();
    // CHR becomes NCHR, TRANSLATE ... USING NCHAR_CS becomes TO_NCHAR, and USING CHAR_CS becomes
    // TO_CHAR.
    e.text = e.text == "CHR" ? "NCHR" : nchar ? "TO_NCHAR" : "TO_CHAR";
}

// keep (after an aggregate's arguments): KEEP ( DENSE_RANK FIRST | LAST ORDER BY order_item
//                                              { , order_item } )
std::shared_ptr<Keep> Parser::keepClause() {
    advance();
    expectOp("(");
    auto k = std::make_shared<Keep>();
    expect(Kw::DenseRank, 2000, "missing DENSE_RANK keyword");
    // LAST sets the flag, FIRST leaves it at its default, and anything else fails.
    if (accept(Kw::Last))
        k->last = true;
    else if (!accept(Kw::First))
        fail(2000, "missing FIRST keyword");
    // A missing ORDER is reported with the same missing BY error.
    expect(Kw::Order, 924, "missing BY keyword");
    expect(Kw::By, 924, "missing BY keyword");
    do {
        k->orderBy.push_back(orderItem());
    } while (acceptOp(","));
    expectOp(")");
    return k;
}

// window (after OVER): ( [PARTITION BY expr {, expr}] [ORDER BY order_item {, order_item}
//                        [(ROWS | RANGE) (BETWEEN bound AND bound | bound)]] )
std::shared_ptr<Window> Parser::window() {
    auto w = std::make_shared<Window>();
    w->offset = cur().offset;
    expectOp("(");
    if (accept(Kw::Partition)) {
        expect(Kw::By, 924, "missing BY keyword");
        do {
            w->partitionBy.push_back(expr());
        } while (acceptOp(","));
    }
    if (accept(Kw::Order)) {
        expect(Kw::By, 924, "missing BY keyword");
        do {
            w->orderBy.push_back(orderItem());
        } while (acceptOp(","));
        // A frame is parsed only after ORDER BY; rows is true for ROWS and false for RANGE.
        if (is(Kw::Rows) || is(Kw::Range)) {
            w->hasFrame = true;
            w->rows = is(Kw::Rows);
            advance();
            if (accept(Kw::Between)) {
                w->between = true;
                w->start = frameBound();
                expect(Kw::And, 905, "missing keyword");
                w->end = frameBound();
            } else {
                // A single bound is stored in start alone, with between left false.
                w->start = frameBound();
            }
        }
    }
    expectOp(")");
    return w;
}

// bound: UNBOUNDED (PRECEDING | FOLLOWING) | CURRENT ROW | expr (PRECEDING | FOLLOWING)
FrameBound Parser::frameBound() {
    FrameBound b;
    using K = FrameBound::Kind;
    if (accept(Kw::Unbounded)) {
        if (accept(Kw::Preceding))
            b.kind = K::UnboundedPreceding;
        else if (accept(Kw::Following))
            b.kind = K::UnboundedFollowing;
        else
            fail(905, "missing keyword");
        return b;
    }
    if (accept(Kw::Current)) {
        expect(Kw::Row, 905, "missing keyword");
        b.kind = K::CurrentRow;
        return b;
    }
    // An offset bound is parsed with additive, which stops before AND, so BETWEEN 1 PRECEDING AND
    // CURRENT ROW splits correctly; value is set only for the Preceding and Following kinds.
    b.value = additive();
    if (accept(Kw::Preceding))
        b.kind = K::Preceding;
    else if (accept(Kw::Following))
        b.kind = K::Following;
    else
        fail(905, "missing keyword");
    return b;
}

// datatype: NUMBER [( p | * [, s] )] | INTEGER | FLOAT [(p)] | VARCHAR2 (n [BYTE|CHAR])
//         | CHAR [(n)] | RAW (n) | DATE | TIMESTAMP [(n)] | CLOB | BLOB | LONG [RAW] | ...
// Whether the next words name a type of the schema rather than a built-in one.
bool Parser::userTypeAhead() const {
    if (cur().kind != Tok::Ident) return false;
    // Any dotted name counts as a schema type, even when its first part is a built-in name.
    if (peek().kind == Tok::Op && peek().text == ".") return true;
    static const std::set<std::string> builtin{
        "NUMBER", "NUMERIC", "DECIMAL", "DEC", "INTEGER", "INT", "SMALLINT", "FLOAT", "REAL",
        "BINARY_FLOAT", "BINARY_DOUBLE", "DOUBLE", "VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR",
        "NCHAR", "CHARACTER", "RAW", "DATE", "CLOB", "NCLOB", "BLOB", "LONG", "ROWID",
        "UROWID", "XMLTYPE", "BFILE", "TIMESTAMP", "INTERVAL"};
    // A quoted name returns false here and is left for typeName.
    return !cur().quoted && !builtin.count(cur().text);
}

std::string Parser::typeName(ColumnDef& c) {
    c.typeOffset = cur().offset;
    if (cur().kind != Tok::Ident) fail(902, "invalid datatype");
    std::string t = cur().text;
    advance();
    // A length must be a number token; text that stoll cannot convert, or a value over 1000000,
    // fails with 910.
    auto number = [&]() -> int {
        if (cur().kind != Tok::Number) fail(910, "specified length too long for its datatype");
        long long v = 0;
        try {
            v = std::stoll(cur().text);
        } catch (...) {
            fail(910, "specified length too long for its datatype");
        }
        if (v > 1000000) fail(910, "specified length too long for its datatype");
        advance();
        return int(v);
    };
    // Two-word names are merged first: LONG RAW stays a single type, DOUBLE PRECISION becomes
    // FLOAT and CHARACTER VARYING becomes VARCHAR2.
    if (t == "LONG" && is(Kw::Raw)) {
        advance();
        t = "LONG RAW";
    } else if (t == "DOUBLE" && is(Kw::Precision)) {
        advance();
        t = "FLOAT";
    } else if (t == "CHARACTER" && is(Kw::Varying)) {
        advance();
        t = "VARCHAR2";
    }
    if (t == "NUMBER" || t == "NUMERIC" || t == "DECIMAL" || t == "DEC") {
        t = "NUMBER";
        if (acceptOp("(")) {
            // NUMBER(*) stores precision 0 to mean none.
            if (acceptOp("*"))
                c.precision = 0;
            else
                c.precision = number();
            c.hasPrecision = true;
            // A scale applies when the precision is positive or a comma follows, so NUMBER(*)
            // alone has none, while NUMBER(5) has scale 0.
            c.hasScale = c.precision > 0 || isOp(",");
            if (acceptOp(",")) {
                // A minus sign before the scale allows negative scales, as in NUMBER(5,-2).
                bool neg = acceptOp("-");
                c.scale = number() * (neg ? -1 : 1);
            }
            expectOp(")");
            // The precision is checked only after the closing parenthesis, and the error points at
            // the start of the type.
            if (c.precision > 38)
                throw OraError(1727, "numeric precision specifier is out of range (1 to 38)",
                               c.typeOffset);
        }
    } else if (t == "INTEGER" || t == "INT" || t == "SMALLINT") {
        // NUMBER(*,0): no precision, scale 0
        t = "NUMBER";
        // INTEGER, INT and SMALLINT become NUMBER with a scale but no precision.
        c.hasScale = true;
    } else if (t == "FLOAT" || t == "REAL" || t == "BINARY_FLOAT" || t == "BINARY_DOUBLE") {
        if (t == "FLOAT" && acceptOp("(")) {
            c.precision = number();
            expectOp(")");
        }
        // FLOAT and REAL both become FLOAT, while the binary types keep their names.
        t = t == "BINARY_FLOAT" || t == "BINARY_DOUBLE" ? t : "FLOAT";
    } else if (t == "VARCHAR2" || t == "VARCHAR" || t == "NVARCHAR2" || t == "CHAR" ||
               t == "NCHAR" || t == "RAW") {
        if (t == "VARCHAR") t = "VARCHAR2";
        bool needs = t == "VARCHAR2" || t == "NVARCHAR2" || t == "RAW";
        if (acceptOp("(")) {
            c.length = number();
            // BYTE or CHAR length semantics are accepted but not recorded.
            if (!accept(Kw::Byte)) accept(Kw::Char);
            expectOp(")");
            if (c.length < 1)
                throw OraError(1723, "zero-length columns are not allowed", c.typeOffset);
            // CHAR, NCHAR and RAW allow up to 2000, and VARCHAR2 and NVARCHAR2 up to 4000; zero
            // lengths were rejected just above.
            int max = (t == "CHAR" || t == "NCHAR") ? 2000 : 4000;
            if (t == "RAW") max = 2000;
            if (c.length > max)
                throw OraError(910, "specified length too long for its datatype", c.typeOffset);
        } else if (needs) {
            fail(906, "missing left parenthesis");
        } else {
            // CHAR and NCHAR without a length default to length 1, while VARCHAR2, NVARCHAR2 and
            // RAW require one.
            c.length = 1;
        }
    } else if (t == "DATE" || t == "CLOB" || t == "NCLOB" || t == "BLOB" || t == "LONG" ||
               t == "LONG RAW" || t == "ROWID" || t == "XMLTYPE" || t == "BFILE") {
        // XMLTYPE is stored as CLOB.
        if (t == "XMLTYPE") t = "CLOB";
    } else if (t == "TIMESTAMP") {
        // The scale holds the fractional seconds digits, 6 by default, and may be at most 9.
        c.scale = 6;
        if (acceptOp("(")) {
            c.scale = number();
            expectOp(")");
            if (c.scale > 9) fail(30088, "datetime/interval precision is out of range");
        }
        // TIMESTAMP [(n)] WITH [LOCAL] TIME ZONE
        if (accept(Kw::With)) {
            const bool local = accept(Kw::Local);
            expect(Kw::Time, 902, "invalid datatype");
            expect(Kw::Zone, 902, "invalid datatype");
            t = local ? "TIMESTAMP WITH LOCAL TIME ZONE" : "TIMESTAMP WITH TIME ZONE";
        }
    } else if (t == "INTERVAL") {
        // INTERVAL YEAR [(p)] TO MONTH | INTERVAL DAY [(p)] TO SECOND [(s)]
        const bool ym = accept(Kw::Year);
        if (!ym && !accept(Kw::Day)) fail(902, "invalid datatype");
        // The leading precision defaults to 2, and the scale is 0 for YEAR TO MONTH and 6 for DAY
        // TO SECOND.
        c.precision = 2;
        c.hasPrecision = true; // the leading precision
        c.scale = ym ? 0 : 6;
        auto digits = [&]() {
            const int v = number();
            if (v > 9) fail(30088, "datetime/interval precision is out of range");
            return v;
        };
        if (acceptOp("(")) {
            c.precision = digits();
            expectOp(")");
        }
        expect(Kw::To, 902, "invalid datatype");
        expect(ym ? Kw::Month : Kw::Second, 902, "invalid datatype");
        if (!ym && acceptOp("(")) {
            c.scale = digits();
            expectOp(")");
        }
        t = ym ? "INTERVAL YEAR TO MONTH" : "INTERVAL DAY TO SECOND";
    } else {
        // Any other name is rejected with the error at the type's offset.
        throw OraError(902, "invalid datatype", c.typeOffset);
    }
    return t;
}

} // namespace orv::engine::front

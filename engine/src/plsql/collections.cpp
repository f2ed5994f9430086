// Collections (constructors, elements, methods, BULK COLLECT, FORALL) and the other names an
// expression may hold that SQL does not know: calls of PL/SQL functions, package variables.
#include "plsql/interpreter.h"

namespace orv::engine::plsql {

// Handles assigning the result of a table-returning function to a variable of a schema type. The
// expression is wrapped as SELECT * FROM TABLE(...) and run through SQL, and each returned row
// becomes an element. Returns false, leaving the assignment to other paths, when the variable has
// no schema type, the expression is empty, it starts with a local variable, or no parenthesis
// follows the name.
bool Interpreter::assignFromCall(Var& v, const Node& n) {
    if (v.schemaType.empty() || n.a.empty()) return false;
    const Token& t = toks_[n.a.from];
    // a call: name(...) or owner.name(...) / package.name(...), never a variable of this block
    if (t.kind != Tok::Ident || findVar(t.text)) return false;
    size_t open = n.a.from + 1;
    // Skips one qualifier, so owner.f( and pkg.f( both pass; in a.b.c( the parenthesis test below
    // fails.
    if (isOpTok(open, ".") && at(open + 1).kind == Tok::Ident) open += 2;
    if (!isOpTok(open, "(")) return false;
    static const std::string prefix = "SELECT * FROM TABLE(";
    Generated g = generate(n.a, prefix, ")", true);
    std::vector<std::string> cols;
    std::vector<std::vector<Value>> rows;
    runSql(g, int(prefix.size()), [&](Statement& st) { readAll(st, cols, rows); });
    // With append false, the variable's old elements are dropped and the rows are numbered from 1.
    if (!checking_) storeBulk({v.name}, cols, rows, n.tok, false);
    return true;
}

// Takes a constructor call only when it spans the whole range: type(...) or package.type(...). An
// object type gets one field per attribute, and a collection type gets elements keyed 1, 2, 3 in
// argument order. Returns false for an unknown type, a type that is neither a collection nor has
// attributes, or tokens after the closing parenthesis, as in t(1) || x.
bool Interpreter::construct(Var& v, Range r) {
    const Token& t = toks_[r.from];
    if (t.kind != Tok::Ident) return false;
    // type(...) or package.type(...)
    size_t open = r.from + 1;
    const Decl* ty = nullptr;
    if (isOpTok(open, "(")) {
        ty = findType(t.text);
    } else if (isOpTok(open, ".") && at(open + 1).kind == Tok::Ident && isOpTok(open + 2, "(")) {
        ty = packageType(t.text + "." + at(open + 1).text);
        open += 2;
    }
    if (!ty) return false;
    const auto* attrs = schemaAttributes(ty);
    if (!ty->type.collection && !attrs) return false;
    const size_t close = closing(open, r.to);
    if (close + 1 != r.to) return false;
    std::vector<std::string> names;
    const auto args = splitArgs(open, close, names);
    if (attrs) {
        // an object type's constructor: one value for each attribute, in order
        if (args.size() != attrs->size())
            compileError(r.from, "PLS-00306: wrong number or types of arguments in call to '" +
                                     t.text + "'");
        v.record = true;
        v.fields.clear();
        for (size_t i = 0; i < args.size(); ++i)
            v.fields[(*attrs)[i]] = evaluate(args[i]);
        return true;
    }
    // For example, t(10, 20, 30) replaces every element with keys 1, 2 and 3 holding 10, 20 and
    // 30, and t() leaves the collection empty.
    v.elements.clear();
    std::int64_t i = 0;
    for (const auto& a : args)
        v.elements[Value(++i)].value = evaluate(a);
    return true;
}

// Reports PLS-00201 for an undeclared name and PLS-00302 for a variable that is not a collection.
Var& Interpreter::collectionVar(const std::string& name, size_t tok) {
    Var* v = findVar(name);
    if (!v) compileError(tok, "PLS-00201: identifier '" + name + "' must be declared");
    if (!v->collection) compileError(tok, "PLS-00302: component must be declared");
    return *v;
}

std::int64_t Interpreter::asIndex(const Value& v, int off) {
    if (auto* i = std::get_if<std::int64_t>(&v.v)) return *i;
    if (auto* d = std::get_if<double>(&v.v)) return std::int64_t(std::llround(*d));
    throw OraError(6502, "PL/SQL: numeric or value error", off);
}

// Takes either one INTO collection for all columns or one per column; any other count reports
// PLS-00394. Each row goes to the key after the highest key present, so with keys 1, 2 and 5 the
// next row lands at 6. Without append, the targets are emptied first and numbering restarts at 1.
void Interpreter::storeBulk(const std::vector<std::string>& into,
                            const std::vector<std::string>& cols,
                            const std::vector<std::vector<Value>>& rows, size_t tok, bool append) {
    std::vector<Var*> targets;
    for (const auto& n : into)
        targets.push_back(&collectionVar(n, tok));
    if (targets.size() != 1 && targets.size() != cols.size())
        compileError(tok, "PLS-00394: wrong number of values in the INTO list of a FETCH "
                          "statement");
    for (Var* t : targets)
        if (!append) t->elements.clear();
    // a collection of a schema type of scalars keeps plain elements, as SQL reads them back
    std::vector<bool> plain;
    for (Var* t : targets) {
        const Decl* d = t->schemaType.empty() ? nullptr : schemaType(t->schemaType);
        // A plain target has a collection schema type whose element class is not '?'. Plain
        // targets get no field copy of a single column.
        plain.push_back(d && d->type.collection && d->type.cls != '?');
    }
    for (const auto& row : rows) {
        for (size_t k = 0; k < targets.size(); ++k) {
            Var& t = *targets[k];
            const std::int64_t at =
                t.elements.empty() ? 1 : asIndex(t.elements.rbegin()->first, -1) + 1;
            Element& e = t.elements[Value(at)];
            // One collection with several columns: each element becomes a record with one field
            // per column name.
            if (targets.size() == 1 && cols.size() > 1) {
                for (size_t c = 0; c < cols.size(); ++c)
                    e.fields[cols[c]] = row[c];
            } else {
                // With several targets, column k goes into target k. A single target takes column
                // 0 as the value and, unless plain, also as a field named after the column, so
                // both v(i) and v(i).col read it.
                e.value = row[targets.size() == 1 ? 0 : k];
                if (targets.size() == 1 && !cols.empty() && !plain[k]) e.fields[cols[0]] = row[0];
            }
        }
    }
}

// Takes up to LIMIT rows from the cursor's position, advances it, and replaces the INTO
// collections with them. Without LIMIT every remaining row is taken, and a negative LIMIT acts as
// 0. Example: with 10 rows, next = 8 and LIMIT 5, rows 8 and 9 are taken, fetched grows by 2 and
// found is true; the following fetch gets none and found becomes false.
void Interpreter::runBulkFetch(const Node& n) {
    Cursor* c = findCursor(n.name);
    if (!c) compileError(n.tok, "PLS-00201: identifier '" + n.name + "' must be declared");
    if (!c->open) throw OraError(1001, "invalid cursor", toks_[n.tok].offset);
    size_t limit = c->rows.size();
    if (!n.b.empty()) limit = size_t(std::max<std::int64_t>(0, asIndex(evaluate(n.b), -1)));
    std::vector<std::vector<Value>> part;
    while (c->next < c->rows.size() && part.size() < limit)
        part.push_back(c->rows[c->next++]);
    c->fetched += std::int64_t(part.size());
    c->found = !part.empty();
    storeBulk(n.into, c->columns, part, n.tok, false);
}

// Evaluates both bounds once, gives the index a scope of its own, and runs the body statement once
// per value. SQL%ROWCOUNT ends as the sum of each run's count, which is 0 when a > b.
void Interpreter::runForAll(const Node& n) {
    const std::int64_t a = asIndex(evaluate(n.a), toks_[n.tok].offset);
    const std::int64_t b = asIndex(evaluate(n.b), toks_[n.tok].offset);
    ScopeGuard guard(*this);
    const size_t idx = declareIndex(n.name);
    std::int64_t total = 0;
    // Resets bulkAppend_ when the loop ends, also when a run throws.
    struct Append {
        bool& flag;
        ~Append() { flag = false; }
    } append{bulkAppend_};
    for (std::int64_t i = a; i <= b; ++i) {
        checkCancel();
        vars_[idx].value = Value(i);
        // False for the first index only, and true for each later one.
        bulkAppend_ = i > a;
        run(*n.body[0]);
        total += sqlRowCount_.value_or(0);
    }
    sqlRowCount_ = total;
}

// Applies the method named in n.into[0] (DELETE, EXTEND, otherwise TRIM) with arguments n.list.
void Interpreter::runCollectionCall(const Node& n) {
    Var& v = collectionVar(n.name, n.tok);
    const std::string& m = n.into[0];
    const int off = toks_[n.tok].offset;
    if (m == "DELETE") {
        if (n.list.empty())
            v.elements.clear();
        else if (n.list.size() == 1)
            v.elements.erase(evaluate(n.list[0]));
        else {
            // DELETE(m, n) removes keys m through n inclusive. The erase is skipped when no key is
            // at or above m, or when that key already lies past n, as in DELETE(5, 2).
            auto lo = v.elements.lower_bound(evaluate(n.list[0]));
            auto hi = v.elements.upper_bound(evaluate(n.list[1]));
            if (lo != v.elements.end() &&
                (hi == v.elements.end() || KeyLess()(lo->first, hi->first)))
                v.elements.erase(lo, hi);
        }
    } else if (m == "EXTEND") {
        // Adds count empty elements after the highest key, starting at 1 when empty. With keys 1
        // and 2, EXTEND(3) adds keys 3, 4 and 5; a count of 0 or less adds nothing.
        const std::int64_t count = n.list.empty() ? 1 : asIndex(evaluate(n.list[0]), off);
        std::int64_t at = v.elements.empty() ? 0 : asIndex(v.elements.rbegin()->first, off);
        for (std::int64_t i = 0; i < count; ++i)
            v.elements[Value(++at)];
    } else { // TRIM
        // Removes the count highest keys. Asking for more than there are raises ORA-06533 and
        // removes nothing.
        std::int64_t count = n.list.empty() ? 1 : asIndex(evaluate(n.list[0]), off);
        if (count > std::int64_t(v.elements.size()))
            throw OraError(6533, "Subscript beyond count", off);
        while (count-- > 0)
            v.elements.erase(std::prev(v.elements.end()));
    }
}
// What a name in an expression stands for, when it is not a SQL name: a collection's element
// or method, a call, a package's variable. Sets `last` to the last token used.
std::optional<Value> Interpreter::special(size_t i, size_t end, size_t& last, bool sql) {
    lastBoolean_ = false;
    const Token& t = toks_[i];
    const bool paren = i + 1 < end && isOpTok(i + 1, "(");
    const bool dot = i + 2 < end && isOpTok(i + 1, ".") && at(i + 2).kind == Tok::Ident;
    if (Var* v = findVar(t.text); v && v->collection) {
        if (paren) { // v(i) or v(i).field
            const size_t close = closing(i + 1, end);
            Value key = evaluate(Range{i + 2, close});
            // While checking, the subscript is still evaluated, but no element is looked up. last
            // skips the same tokens a real run would, and NULL is returned.
            if (checking_) {
                last = close;
                if (close + 2 < end && isOpTok(close + 1, ".")) last = close + 2;
                return Value();
            }
            auto it = v->elements.find(key);
            // A missing key raises ORA-01403 for an index-by table and ORA-06533 for other
            // collections.
            if (it == v->elements.end())
                throw OraError(v->indexBy ? 1403 : 6533,
                               v->indexBy ? "no data found" : "Subscript beyond count", t.offset);
            if (close + 2 < end && isOpTok(close + 1, ".")) {
                last = close + 2;
                return it->second.fields[at(close + 2).text];
            }
            last = close;
            return it->second.value;
        }
        if (dot) {
            const std::string& m = at(i + 2).text;
            last = i + 2;
            auto& el = v->elements;
            // Reads an optional parenthesised argument after the method name and moves last to its
            // ")". Without an argument it yields NULL.
            auto arg = [&]() -> Value {
                if (!(last + 1 < end && isOpTok(last + 1, "("))) return Value();
                const size_t close = closing(last + 1, end);
                Value a = evaluate(Range{last + 2, close});
                last = close;
                return a;
            };
            if (m == "COUNT") return Value(std::int64_t(el.size()));
            if (m == "LIMIT") return Value();
            if (m == "FIRST") return el.empty() ? Value() : el.begin()->first;
            if (m == "LAST") return el.empty() ? Value() : el.rbegin()->first;
            if (m == "EXISTS") {
                Value k = arg();
                return Value(el.count(k) ? 1 : 0);
            }
            // NEXT gives the first key above k, and PRIOR the last key below it. With keys 1, 3
            // and 7, NEXT(3) is 7, PRIOR(3) is 1 and NEXT(7) is NULL.
            if (m == "NEXT") {
                Value k = arg();
                auto it = el.upper_bound(k);
                return it == el.end() ? Value() : it->first;
            }
            if (m == "PRIOR") {
                Value k = arg();
                auto it = el.lower_bound(k);
                return it == el.begin() ? Value() : std::prev(it)->first;
            }
        }
        // Other method names and a bare collection name are left to the caller.
        return std::nullopt;
    }
    if (findVar(t.text)) return std::nullopt;
    if (sql) return std::nullopt; // names in SQL are SQL's: columns, its own functions
    // a call: name(args), pkg.name(args), schema.pkg.name(args), or a function without
    // arguments; pkg.variable
    std::string name = t.text;
    size_t k = i;
    // Joins a dotted chain, so a.b.c becomes the name a.b.c with k at the token c.
    while (k + 2 < end && isOpTok(k + 1, ".") && at(k + 2).kind == Tok::Ident) {
        name += "." + at(k + 2).text;
        k += 2;
    }
    const bool called = k + 1 < end && isOpTok(k + 1, "(");
    if (name.find('.') != std::string::npos)
        if (auto sv = suppliedFunction(name, i)) {
            // last covers the parentheses only when they are empty, as in f().
            last = called && isOpTok(k + 2, ")") ? k + 2 : k;
            return sv;
        }
    // A dotted name without a parenthesis is tried as a package variable before it is tried as a
    // function without arguments.
    if (name.find('.') != std::string::npos && !called) {
        if (auto pv = packageValue(name)) {
            last = k;
            return pv;
        }
    }
    if (!isCallable(name, true)) return std::nullopt;
    std::vector<Range> args;
    std::vector<std::string> names;
    last = k;
    if (called) {
        const size_t close = closing(k + 1, end);
        args = splitArgs(k + 1, close, names);
        last = close;
    }
    // A memo entry, keyed by the name's token, is used once and then erased, so the next
    // evaluation calls the function again.
    if (auto memo = callMemo_.find(i); memo != callMemo_.end()) {
        Value v = memo->second; // called already by the fast path
        callMemo_.erase(memo);
        return v;
    }
    Value result = invoke(name, args, names, i, true);
    lastBoolean_ = lastCallBoolean_;
    return result;
}

} // namespace orv::engine::plsql

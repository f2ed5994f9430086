// INSERT, UPDATE and DELETE on a table (through a view: view_dml.cpp), with each new value
// converted to its column's type and checked against its size.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include "front/parser.h"

#include <algorithm>

namespace orv::engine {

using namespace ast;

// Each public DML entry compiles its statement first and hands the result to withViews; MERGE
// takes the same route as the other three.
Compiled Compiler::insert(const Insert& ins) {
    return withViews(insertStatement(ins));
}

Compiled Compiler::update(const Update& upd) {
    return withViews(updateStatement(upd));
}

Compiled Compiler::remove(const Delete& del) {
    return withViews(deleteStatement(del));
}

Compiled Compiler::merge(const Merge& m) {
    return withViews(mergeStatement(m));
}

// The table an UPDATE or DELETE names, as the one source of its scope.
TableRef Compiler::targetRef(const Name& table, const std::string& alias) {
    // The offset comes from the table name, so errors about the target point at that name, and the
    // alias the statement gave is kept for column qualification.
    TableRef ref;
    ref.name = table;
    ref.alias = alias;
    ref.offset = table.offset();
    return ref;
}

// Only the kind and the target's identity are set here; callers fill in sql, rowsSql and
// rowColumns.
Compiled Compiler::dmlResult(CompiledKind kind, const ResolvedTable& t) {
    Compiled out;
    out.kind = kind;
    out.targetObjId = t.objId;
    out.targetStorage = t.storage;
    return out;
}

// Builds SQL that turns a value of type from into what column c stores, refusing impossible pairs
// through inconsistent at offset; qualifiedName is only used in length and raw errors.
std::string Compiler::convertForColumn(const std::string& sql, VType from, const ColumnRow& c,
                                       const std::string& qualifiedName, int offset) {
    VType to = typeOf(c.type);
    // NULL is returned before any type check, so a NULL literal goes into a column of any type.
    if (from == VType::Null) return "NULL";
    switch (to) {
    case VType::Number: {
        if (isDateish(from)) inconsistent(VType::Number, from, offset);
        std::string x = from == VType::Number ? sql : "ora_num(" + sql + ")";
        // Only NUMBER with a declared precision or scale is fitted: NUMBER(5,2) gives
        // ora_num_fit(x, 5, 2), NUMBER(*,2) gives ora_num_fit(x, 0, 2), and a bare NUMBER keeps
        // the value as it is.
        if (c.type == "NUMBER" && (c.hasPrecision || c.scale != 0 || c.hasScale))
            x = "ora_num_fit(" + x + ", " + std::to_string(c.hasPrecision ? c.precision : 0) +
                ", " + std::to_string(c.scale) + ")";
        return x;
    }
    case VType::Date:
        if (from == VType::Number) inconsistent(VType::Date, from, offset);
        if (from == VType::Date) return sql;
        // The first 19 characters are the date and time to the second, the same text a DATE holds,
        // which the DATE-to-TIMESTAMP case below extends with nine zeros.
        if (from == VType::Timestamp) return "substr(" + sql + ", 1, 19)";
        return "ora_as_date(" + sql + ")";
    case VType::Timestamp:
        if (from == VType::Number || isInterval(from)) inconsistent(VType::Timestamp, from, offset);
        // WITH LOCAL TIME ZONE stores the instant in UTC
        if (c.type == "TIMESTAMP WITH LOCAL TIME ZONE") return "ora_ltz_store(" + sql + ")";
        // The value is formatted without its zone and parsed again, so the wall-clock time is kept
        // and the zone dropped.
        if (from == VType::TimestampTz) return "ora_to_timestamp(ora_to_char_tz(" + sql + ", 'YYYY-MM-DD HH24:MI:SS.FF'))";
        if (from == VType::Timestamp) return sql;
        if (from == VType::Date) return "(" + sql + " || '.000000000')";
        return "ora_to_timestamp(" + sql + ")";
    case VType::TimestampTz:
        if (from == VType::Number || isInterval(from)) inconsistent(to, from, offset);
        return "ora_tz_fit(" + sql + ", " + std::to_string(c.scale) + ")";
    case VType::IntervalYM:
    case VType::IntervalDS:
        // Text and binds pass to ora_iv_fit, which gets the leading precision, the fraction and 1
        // for year-month or 0 for day-second.
        if (from == VType::Number || isDateish(from) || (isInterval(from) && from != to))
            inconsistent(to, from, offset);
        return "ora_iv_fit(" + sql + ", " + std::to_string(c.precision) + ", " +
               std::to_string(c.scale) + ", " + (to == VType::IntervalYM ? "1" : "0") + ")";
    case VType::Text:
    case VType::Char: {
        std::string x = sql;
        if (from == VType::Number)
            x = "ora_to_char_num(" + x + ")";
        else if (from == VType::Date)
            x = "ora_to_char_date(" + x + ")";
        else if (from == VType::Timestamp || from == VType::TimestampTz || isInterval(from))
            x = asText(x, from);
        // a ROWID column holds the 18-character text form whatever its declared length
        if (c.type != "ROWID")
            x = "ora_check_len(" + x + ", " + std::to_string(c.length) + ", " +
                quoteLiteral(qualifiedName) + ")";
        // Padding comes after the length check, so the check sees the value as given rather than
        // padded to the column's length.
        if (to == VType::Char) x = "ora_charpad(" + x + ", " + std::to_string(c.length) + ")";
        return x;
    }
    case VType::Clob:
        if (from == VType::Number) return "ora_to_char_num(" + sql + ")";
        if (from == VType::Date) return "ora_to_char_date(" + sql + ")";
        return sql;
    case VType::Blob:
        if (isDateish(from) || from == VType::Number) inconsistent(VType::Blob, from, offset);
        // Only RAW columns pass their length; other binary columns pass 0.
        return "ora_check_raw(" + sql + ", " + std::to_string(c.type == "RAW" ? c.length : 0) +
               ", " + quoteLiteral(qualifiedName) + ")";
    default:
        return sql;
    }
}

Compiled Compiler::insertStatement(const Insert& ins) {
    // A view whose INSTEAD OF INSERT trigger does not fire is compiled as an insert through the
    // view; with the trigger, rows are compiled against the view's columns.
    ResolvedTable t = resolveDmlTarget(ins.table, TableAccess::Insert);
    const bool instead = t.isView && insteadOfFires(t.objId, "INSERT");
    if (t.isView && !instead) return insertThroughView(ins, t);
    std::vector<const ColumnRow*> target;
    // With no column list, every column of the target takes a value in declaration order.
    if (ins.columns.empty()) {
        for (const auto& c : t.columns)
            target.push_back(&c);
    } else {
        for (size_t i = 0; i < ins.columns.size(); ++i) {
            const ColumnRow* found = nullptr;
            for (const auto& c : t.columns)
                if (c.name == ins.columns[i]) found = &c;
            if (!found) invalidIdent("\"" + ins.columns[i] + "\"", ins.columnOffsets[i]);
            // Duplicates are found by comparing ColumnRow pointers, so the same column named twice
            // is refused at its second mention.
            if (std::find(target.begin(), target.end(), found) != target.end())
                throw OraError(957, "duplicate column name", ins.columnOffsets[i]);
            target.push_back(found);
        }
    }
    // When the object has column grants, every named column must be among them; columns filled by
    // their DEFAULT are not checked.
    if (auto g = columnGrants_.find(t.objId); g != columnGrants_.end())
        for (const ColumnRow* c : target)
            if (!g->second.count(c->name))
                throw OraError(1031, "insufficient privileges", ins.table.offset());
    Compiled out = insertRows(ins, t, target);
    if (instead) {
        out.insteadOf = true;
        out.sql = out.rowsSql; // prepared, never stepped: the trigger does the work
        // oldColumns lists every column of the view, not only the ones named.
        for (const auto& c : t.columns)
            out.oldColumns.push_back(c.name);
    }
    return out;
}

Compiled Compiler::insertRows(const Insert& ins, const ResolvedTable& t,
                              const std::vector<const ColumnRow*>& target) {
    Compiled out = dmlResult(CompiledKind::Insert, t);
    auto qualified = [&](const ColumnRow& c) {
        return "\"" + t.owner + "\".\"" + t.name + "\".\"" + c.name + "\"";
    };
    // columns not named take their DEFAULT
    std::vector<const ColumnRow*> defaults;
    // A column gets its DEFAULT only when it has one and is not named; columns with neither get
    // nothing, so SQLite's own default applies.
    for (const auto& c : t.columns)
        if (!c.defaultSql.empty() && std::find(target.begin(), target.end(), &c) == target.end())
            defaults.push_back(&c);
    // The column list is the named columns followed by the defaulted ones, and the values, rowsSql
    // and rowColumns below keep that same order.
    std::string cols;
    for (const ColumnRow* c : target)
        cols += (cols.empty() ? "" : ", ") + quoteIdent(c->name);
    for (const ColumnRow* c : defaults)
        cols += (cols.empty() ? "" : ", ") + quoteIdent(c->name);
    std::vector<std::string> defaultSql;
    for (const ColumnRow* c : defaults) {
        auto e = parseExpression(c->defaultSql);
        VType vt;
        // Defaults are compiled outside any scope and converted with offset -1, since they have no
        // place in the statement's text.
        std::string x = columnExpression(*e, nullptr, &vt);
        defaultSql.push_back(convertForColumn(x, vt, *c, qualified(*c), -1));
    }
    // VALUES expressions are compiled in an empty scope, so they cannot name columns of the
    // target.
    Scope empty;
    if (!ins.values.empty()) {
        // With three target columns, two values fail at the last value given, and four values fail
        // at values[3], the first one too many.
        if (ins.values.size() < target.size())
            throw OraError(947, "not enough values", ins.values.back()->offset);
        if (ins.values.size() > target.size())
            throw OraError(913, "too many values", ins.values[target.size()]->offset);
        std::string vals;
        for (size_t i = 0; i < ins.values.size(); ++i) {
            VType vt;
            std::string x = expr(*ins.values[i], empty, vt);
            vals += (i ? ", " : "") + convertForColumn(x, vt, *target[i], qualified(*target[i]),
                                                       ins.values[i]->offset);
        }
        for (const auto& d : defaultSql)
            vals += (vals.empty() ? "" : ", ") + d;
        out.sql = "INSERT INTO " + t.storage + " (" + cols + ") VALUES (" + vals + ")";
        // rowsSql yields the same converted values as one row, named by rowColumns, without
        // inserting anything.
        out.rowsSql = "SELECT " + vals;
        for (const ColumnRow* c : target)
            out.rowColumns.push_back(c->name);
        for (const ColumnRow* c : defaults)
            out.rowColumns.push_back(c->name);
        return out;
    }
    std::vector<OutColumn> sc;
    // The subquery's columns are read as s.c1, s.c2 and so on, so the i-th output column converts
    // to the i-th target column.
    std::string sub = compileSelect(*ins.select, nullptr, &sc);
    if (sc.size() < target.size()) throw OraError(947, "not enough values", ins.select->offset);
    if (sc.size() > target.size()) throw OraError(913, "too many values", ins.select->offset);
    std::string list;
    for (size_t i = 0; i < sc.size(); ++i)
        list +=
            (i ? ", " : "") + convertForColumn("s.c" + std::to_string(i + 1), sc[i].vt, *target[i],
                                               qualified(*target[i]), ins.select->offset);
    for (const auto& d : defaultSql)
        list += ", " + d;
    // ora_alive() is added to both the INSERT ... SELECT and the rowsSql form, as it is to every
    // statement in this file.
    out.sql = "INSERT INTO " + t.storage + " (" + cols + ") SELECT " + list + " FROM (" + sub +
              ") AS s WHERE ora_alive()";
    out.rowsSql = "SELECT " + list + " FROM (" + sub + ") AS s WHERE ora_alive()";
    for (const ColumnRow* c : target)
        out.rowColumns.push_back(c->name);
    for (const ColumnRow* c : defaults)
        out.rowColumns.push_back(c->name);
    return out;
}

Compiled Compiler::updateStatement(const Update& upd) {
    ResolvedTable t = resolveDmlTarget(upd.table, TableAccess::Update);
    // With an INSTEAD OF UPDATE trigger the statement becomes a selection of the view's rows;
    // otherwise a view is updated through its base table.
    if (t.isView && insteadOfFires(t.objId, "UPDATE"))
        return rowsOfView(CompiledKind::Update, t, upd.alias, &upd.sets, upd.where.get());
    if (t.isView) return updateThroughView(upd, t);
    Compiled out = dmlResult(CompiledKind::Update, t);
    Scope sc;
    const TableRef ref = targetRef(upd.table, upd.alias);
    {
        // Source access is switched to Update only while the target is added and is restored
        // afterwards, so sources added later by subqueries in SET or WHERE use the access that was
        // in force before.
        const TableAccess saved = sourceAccess_;
        sourceAccess_ = TableAccess::Update;
        addSource(sc, ref, nullptr);
        sourceAccess_ = saved;
    }
    auto& src = sc.sources[0];
    std::string sets, values;
    std::vector<std::string> seen;
    for (const auto& a : upd.sets) {
        const ColumnRow* c = nullptr;
        for (const auto& col : t.columns)
            if (col.name == a.column) c = &col;
        if (!c) invalidIdent("\"" + a.column + "\"", a.offset);
        // On this object only the TEXT column may be assigned.
        if (t.objId == kViewTextObjId && a.column != "TEXT")
            throw OraError(1031, "insufficient privileges", a.offset);
        if (auto g = columnGrants_.find(t.objId);
            g != columnGrants_.end() && !g->second.count(a.column))
            throw OraError(1031, "insufficient privileges", a.offset);
        if (std::find(seen.begin(), seen.end(), a.column) != seen.end())
            throw OraError(957, "duplicate column name", a.offset);
        seen.push_back(a.column);
        VType vt;
        std::string x;
        // For (a, b) = (SELECT ...), each assigned column compiles the subquery again and reads
        // its own column, c1 for the first and so on; the width is checked against the row on the
        // left.
        if (a.rowColumn >= 0) {
            // one column of the row the query gives
            std::vector<OutColumn> cols;
            const std::string sub = compileSelect(*a.value->select, &sc, &cols);
            if (cols.size() > size_t(a.rowWidth))
                throw OraError(913, "too many values", a.value->select->offset);
            if (cols.size() < size_t(a.rowWidth))
                throw OraError(947, "not enough values", a.value->select->offset);
            vt = cols[size_t(a.rowColumn)].vt;
            x = "(SELECT c" + std::to_string(a.rowColumn + 1) + " FROM (" + sub + "))";
        } else {
            x = expr(*a.value, sc, vt);
        }
        std::string q = "\"" + t.owner + "\".\"" + t.name + "\".\"" + c->name + "\"";
        const std::string value = convertForColumn(x, vt, *c, q, a.value->offset);
        sets += (sets.empty() ? "" : ", ") + quoteIdent(c->name) + " = " + value;
        // values starts each term with a comma because it follows the rowid in rowsSql.
        values += ", " + value;
        out.rowColumns.push_back(c->name);
    }
    const std::string alias = quoteIdent(src.sqlAlias);
    out.sql = "UPDATE " + t.storage + " AS " + alias + " SET " + sets + " WHERE ora_alive()";
    const std::string where = dmlWhere(upd.where.get(), sc, t.storage);
    out.sql += where;
    // rowsSql returns each affected row's rowid and then its new values, in the order of
    // rowColumns, under the same WHERE as the UPDATE.
    out.rowsSql = "SELECT " + alias + ".rowid" + values + " FROM " + t.storage + " AS " + alias +
                  " WHERE ora_alive()" + where;
    return out;
}

// " AND condition" for the WHERE of UPDATE and DELETE. ROWNUM <= n (< n, = 1) takes the first n
// rows the rest of the condition selects (the batch idiom `delete from t where rownum <= 1000`),
// read by rowid under the same alias.
std::string Compiler::dmlWhere(const Expr* where, Scope& sc, const std::string& storage) {
    if (!where) return "";
    VType vt;
    // Without ROWNUM the whole condition is ANDed on as it is.
    if (!mentionsRownum(where)) return " AND " + expr(*where, sc, vt);
    std::vector<const Expr*> conds;
    conjuncts(where, conds);
    std::string limit;
    std::vector<std::string> rest;
    for (const Expr* c : conds) {
        const bool cmp = c->kind == ExprKind::Binary && c->args.size() == 2;
        const std::string op = cmp ? c->text : "";
        std::string n, lim;
        // ROWNUM <= 10 limits to 10 rows, ROWNUM < 10 to (10 - 1), and ROWNUM = 1 to 1 row, while
        // ROWNUM = 2 gives 0 rows, matching Oracle, where ROWNUM never reaches 2 without a first
        // row.
        if ((op == "<=" || op == "<" || op == "=") && isRownum(c->args[0].get()) &&
            !mentionsRownum(c->args[1].get())) {
            n = "ora_num(" + expr(*c->args[1], sc, vt) + ")";
            lim = op == "<=" ? n : op == "<" ? "(" + n + " - 1)"
                                             : "(CASE WHEN " + n + " = 1 THEN 1 ELSE 0 END)";
        } else if ((op == ">=" || op == ">") && isRownum(c->args[1].get()) &&
                   !mentionsRownum(c->args[0].get())) {
            n = "ora_num(" + expr(*c->args[0], sc, vt) + ")";
            lim = op == ">=" ? n : "(" + n + " - 1)";
        } else {
            // Any other use of ROWNUM is refused; conditions without it are kept to filter the
            // inner selection.
            if (mentionsRownum(c)) unsupported(c->offset);
            rest.push_back(expr(*c, sc, vt));
            continue;
        }
        // Several ROWNUM bounds keep the smallest, so ROWNUM <= 5 AND ROWNUM < 3 becomes min(5, (3
        // - 1)), which is 2 rows.
        limit = limit.empty() ? lim : "min(" + limit + ", " + lim + ")";
    }
    const std::string alias = quoteIdent(sc.sources[0].sqlAlias);
    // The inner SELECT reuses the outer alias, so the kept conditions resolve the same way inside
    // it, and max(..., 0) turns a negative limit into LIMIT 0.
    return " AND " + alias + ".rowid IN (SELECT " + alias + ".rowid FROM " + storage + " AS " +
           alias + (rest.empty() ? "" : " WHERE " + joinTerms(rest, "AND")) + " LIMIT max(" +
           limit + ", 0))";
}

Compiled Compiler::deleteStatement(const Delete& del) {
    ResolvedTable t = resolveDmlTarget(del.table, TableAccess::Delete);
    // The view handling mirrors UPDATE: a firing INSTEAD OF DELETE trigger selects the view's
    // rows, and otherwise the delete goes through the view.
    if (t.isView && insteadOfFires(t.objId, "DELETE"))
        return rowsOfView(CompiledKind::Delete, t, del.alias, nullptr, del.where.get());
    if (t.isView) return deleteThroughView(del, t);
    Compiled out = dmlResult(CompiledKind::Delete, t);
    Scope sc;
    const TableRef ref = targetRef(del.table, del.alias);
    {
        // As in UPDATE, Delete access applies only while the target source is added.
        const TableAccess saved = sourceAccess_;
        sourceAccess_ = TableAccess::Delete;
        addSource(sc, ref, nullptr);
        sourceAccess_ = saved;
    }
    const std::string alias = quoteIdent(sc.sources[0].sqlAlias);
    const std::string where = dmlWhere(del.where.get(), sc, t.storage);
    out.sql = "DELETE FROM " + t.storage + " AS " + alias + " WHERE ora_alive()" + where;
    // rowsSql selects the rowid of each row the DELETE would remove, under the identical WHERE.
    out.rowsSql = "SELECT " + alias + ".rowid FROM " + t.storage + " AS " + alias +
                  " WHERE ora_alive()" + where;
    return out;
}

} // namespace orv::engine

// ALTER TABLE ADD, MODIFY and DROP of columns: the stored rows kept, SQLite's table changed in
// place where it can be, Oracle's errors for the changes it refuses.
#include "ddl/executors.h"
#include "runtime/values.h"

#include <set>

namespace orv::engine::ddl {

namespace {

// The table's columns an index key names, directly or inside a key expression.
std::set<std::string> indexedColumns(DdlContext& cx, int indexId, const ObjectRow& obj) {
    std::set<std::string> out;
    Stmt c(cx.db, "SELECT name FROM orv_icol WHERE obj = ?");
    c.bind(1, indexId);
    while (c.step())
        out.insert(c.text(0));
    Stmt x(cx.db, "SELECT expr FROM orv_iexpr WHERE obj = ?");
    x.bind(1, indexId);
    while (x.step())
        for (const auto& n : checkColumns(x.text(0), obj.columns))
            out.insert(n);
    return out;
}

} // namespace

// ALTER TABLE DROP COLUMN. The indexes on a dropped column go with it, and so do the
// constraints over dropped columns alone; one over other columns too (ORA-12991), or a key
// other tables' foreign keys refer to (ORA-12992), needs CASCADE CONSTRAINTS, which drops them.
void dropColumns(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    const std::string table = quoteIdent(obj.storage);
    std::set<std::string> gone(st.dropColumns.begin(), st.dropColumns.end());
    if (gone.size() >= obj.columns.size())
        throw OraError(12983, "cannot drop all columns in a table", st.dropColumnOffsets[0]);
    auto offsetOf = [&](const std::string& c) {
        for (size_t i = 0; i < st.dropColumns.size(); ++i)
            if (st.dropColumns[i] == c) return st.dropColumnOffsets[i];
        return st.dropColumnOffsets[0];
    };
    for (size_t i = 0; i < st.dropColumns.size(); ++i) {
        const std::string& c = st.dropColumns[i];
        const int coff = st.dropColumnOffsets[i];
        bool known = false;
        for (const auto& col : obj.columns)
            if (col.name == c) known = true;
        if (!known) throw OraError(904, "\"" + c + "\": invalid identifier", coff);
        Stmt pk(cx.db, "SELECT 1 FROM orv_partkey WHERE obj=? AND name=?");
        pk.bind(1, obj.id).bind(2, c);
        if (pk.step()) throw OraError(12984, "cannot drop partitioning column", coff);
    }
    // the constraints that go: foreign keys first, so that no key is dropped under one
    std::vector<std::pair<int, int>> drops; // constraint, the offset its errors point at
    std::vector<std::pair<int, int>> keys;
    for (const auto& row : cx.catalog.constraintsOf(obj.id)) {
        const ConInfo k = constraintInfo(cx, row.id);
        if (isNotNullCheck(k.type, k.cond, k.cols)) continue; // goes with its column
        std::string touched;
        bool others = false;
        for (const auto& c : k.cols) {
            if (gone.count(c))
                touched = touched.empty() ? c : touched;
            else
                others = true;
        }
        if (touched.empty()) continue;
        const int coff = offsetOf(touched);
        if (others && !st.cascade)
            throw OraError(12991, "column is referenced in a multi-column constraint", coff);
        if (k.type == "P" || k.type == "U") {
            Stmt ch(cx.db, "SELECT id, obj FROM orv_con WHERE ref_con = ?");
            ch.bind(1, k.id);
            while (ch.step()) {
                // a foreign key of this table that goes anyway does not hold the key back
                const bool own = int(ch.integer(1)) == obj.id;
                bool childGoes = false;
                if (own)
                    for (const auto& c : constraintInfo(cx, int(ch.integer(0))).cols)
                        if (gone.count(c)) childGoes = true;
                if (!childGoes && !st.cascade)
                    throw OraError(12992, "cannot drop parent key column", coff);
                drops.emplace_back(int(ch.integer(0)), coff);
            }
            keys.emplace_back(k.id, coff);
        } else {
            drops.emplace_back(k.id, coff);
        }
    }
    drops.insert(drops.end(), keys.begin(), keys.end());
    std::set<int> done;
    for (const auto& [id, coff] : drops)
        if (done.insert(id).second) dropConstraintById(cx, id, coff);
    // then every index on a dropped column, a key's adopted index included
    std::vector<std::pair<int, std::string>> indexes;
    {
        Stmt ix(cx.db, "SELECT i.obj, o.storage FROM orv_ind i JOIN orv_obj o ON o.id = i.obj "
                       "WHERE i.tab = ?");
        ix.bind(1, obj.id);
        while (ix.step())
            indexes.emplace_back(int(ix.integer(0)), ix.text(1));
    }
    for (const auto& [id, storage] : indexes) {
        bool on = false;
        for (const auto& c : indexedColumns(cx, id, obj))
            if (gone.count(c)) on = true;
        if (!on) continue;
        if (!storage.empty()) exec(cx.db, "DROP INDEX IF EXISTS " + quoteIdent(storage));
        cx.write.forgetObject(id);
    }
    for (const auto& c : gone) {
        exec(cx.db, "ALTER TABLE " + table + " DROP COLUMN " + quoteIdent(c));
        cx.write.dropColumn(obj.id, c);
    }
    cx.write.renumberColumns(obj.id);
}

namespace {

// The kinds of column type a MODIFY moves between.
enum class TypeFamily { Number, Text, Padded, Raw, Date, Timestamp, Lob, Other };

TypeFamily familyOf(const std::string& t) {
    if (t == "RAW") return TypeFamily::Raw;
    if (t == "LONG" || t == "LONG RAW" || t == "BFILE") return TypeFamily::Other;
    switch (Compiler::typeOf(t)) {
    case VType::Number:
        return TypeFamily::Number;
    case VType::Text:
        return TypeFamily::Text;
    case VType::Char:
        return TypeFamily::Padded;
    case VType::Date:
        return TypeFamily::Date;
    case VType::Timestamp:
        return TypeFamily::Timestamp;
    case VType::Clob:
    case VType::Blob:
        return TypeFamily::Lob;
    default:
        return TypeFamily::Other;
    }
}

std::string canonicalType(const std::string& t) {
    if (t == "INTEGER" || t == "INT" || t == "SMALLINT") return "NUMBER";
    if (t == "VARCHAR") return "VARCHAR2";
    return t;
}

// The length ALL_TAB_COLUMNS shows for a type; the declared one for character and raw types.
int storedLength(const std::string& type, int declared) {
    if (type == "NUMBER" || type == "FLOAT") return 22;
    if (type == "DATE") return 7;
    if (type == "TIMESTAMP") return 11;
    if (familyOf(type) == TypeFamily::Lob) return 4000;
    return declared;
}

// A new type for a column. Oracle changes the type of a column holding values only between
// the character types, within NUMBER (never narrower: ORA-01440) and from DATE to TIMESTAMP;
// anything else needs the column empty (ORA-01439). The stored values are re-padded or
// re-written where the new type stores them otherwise.
void modifyType(DdlContext& cx, const ObjectRow& obj, const ast::ColumnDef& c,
                const ColumnRow& old) {
    const std::string table = quoteIdent(obj.storage), col = quoteIdent(c.name);
    auto count = [&](const std::string& where) {
        Stmt n(cx.db, "SELECT count(*) FROM " + table + " WHERE " + where);
        n.step();
        return n.integer(0);
    };
    const std::string type = canonicalType(c.type);
    const TypeFamily from = familyOf(old.type), to = familyOf(type);
    if (from == TypeFamily::Lob)
        throw OraError(22859, "invalid modification of columns", c.typeOffset);
    if (to == TypeFamily::Lob)
        throw OraError(22858, "invalid alteration of datatype", c.typeOffset);
    const bool hasValues = count(col + " IS NOT NULL") > 0;
    auto textual = [](TypeFamily f) { return f == TypeFamily::Text || f == TypeFamily::Padded; };
    const bool kept = (from == to && (from != TypeFamily::Other || type == old.type)) ||
                      (textual(from) && textual(to)) ||
                      (from == TypeFamily::Date && to == TypeFamily::Timestamp);
    if (!kept && hasValues)
        throw OraError(1439, "column to be modified must be empty to change datatype",
                       c.typeOffset);
    ColumnRow shape = old;
    shape.type = type;
    shape.length = storedLength(type, c.length);
    shape.hasPrecision = c.hasPrecision && c.precision > 0;
    shape.hasScale = c.hasScale;
    shape.precision = c.precision;
    shape.scale = c.scale;
    const bool narrower =
        (shape.hasPrecision && (!old.hasPrecision || shape.precision < old.precision)) ||
        shape.scale < old.scale;
    if (from == TypeFamily::Number && to == TypeFamily::Number && narrower && hasValues)
        throw OraError(1440, "column to be modified must be empty to decrease precision or scale",
                       c.typeOffset);
    if (hasValues && (textual(to) || to == TypeFamily::Raw) &&
        count("length(CAST(" + col + " AS BLOB)) > " + std::to_string(shape.length)) > 0)
        throw OraError(1441, "cannot decrease column length because some value is too big",
                       c.typeOffset);
    if (affinity(type) != affinity(old.type))
        editTableSql(cx, obj.storage,
                     [&](const std::string& sql) { return withAffinity(sql, c.name, affinity(type)); });
    if (hasValues && to == TypeFamily::Padded)
        exec(cx.db, "UPDATE " + table + " SET " + col + " = ora_charpad(" + col + ", " +
                        std::to_string(shape.length) + ") WHERE " + col + " IS NOT NULL");
    if (hasValues && from == TypeFamily::Date && to == TypeFamily::Timestamp)
        exec(cx.db, "UPDATE " + table + " SET " + col + " = " + col + " || '.000000000' WHERE " +
                        "length(" + col + ") = 19");
    cx.write.setColumnType(obj.id, c.name, shape);
}

} // namespace

// ALTER TABLE MODIFY: default, nullability, and a type or size the stored values still fit
void modifyColumns(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    for (const auto& c : st.columns) {
        const ColumnRow* old = nullptr;
        for (const auto& col : obj.columns)
            if (col.name == c.name) old = &col;
        if (!old) throw OraError(904, "\"" + c.name + "\": invalid identifier", c.offset);
        if (c.hasDefault) cx.write.setColumnDefault(obj.id, c.name, c.defaultSql);
        if (c.nullability) modifyNullability(cx, c, obj);
        if (!c.type.empty()) modifyType(cx, obj, c, *old);
    }
}

// ALTER TABLE ADD: existing rows take the default, as the server fills them
void addColumns(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    const std::string table = quoteIdent(obj.storage);
    int colNo = int(obj.columns.size());
    for (const auto& c : st.columns) {
        for (const auto& col : obj.columns)
            if (col.name == c.name)
                throw OraError(1430, "column being added already exists in table", c.offset);
        if (colNo >= 1000)
            throw OraError(1792, "maximum number of columns in a table or view is 1000", c.offset);
        // existing rows take the default, as the server fills them
        Value fill;
        if (!c.defaultSql.empty()) {
            auto q = cx.prepare("SELECT " + c.defaultSql + " FROM DUAL");
            q->execute();
            if (q->fetch()) fill = q->value(0);
        }
        if (c.notNull && fill.isNull()) {
            Stmt n(cx.db, "SELECT EXISTS (SELECT 1 FROM " + table + ")");
            n.step();
            if (n.integer(0))
                throw OraError(1758, "table must be empty to add mandatory (NOT NULL) column",
                               c.offset);
        }
        std::string type = c.type;
        if (type == "INTEGER" || type == "INT" || type == "SMALLINT") type = "NUMBER";
        const int length = storedLength(type, c.length);
        exec(cx.db,
             "ALTER TABLE " + table + " ADD COLUMN " + quoteIdent(c.name) + " " + affinity(type));
        if (!fill.isNull()) {
            Stmt u(cx.db, "UPDATE " + table + " SET " + quoteIdent(c.name) + " = ?");
            if (auto* i = std::get_if<std::int64_t>(&fill.v))
                u.bind(1, (long long)*i);
            else if (auto* d = std::get_if<double>(&fill.v))
                sqlite3_bind_double(u.handle(), 1, *d);
            else if (auto* t = std::get_if<std::string>(&fill.v))
                u.bind(1, *t);
            else if (auto* dt = std::get_if<DateTime>(&fill.v))
                u.bind(1, dateToStorage(*dt));
            u.run();
        }
        ColumnRow row;
        row.colNo = ++colNo;
        row.name = c.name;
        row.type = type;
        row.length = length;
        row.hasPrecision = c.hasPrecision && c.precision > 0;
        row.precision = c.precision;
        row.scale = c.scale;
        row.hasScale = c.hasScale;
        // added nullable, then made NOT NULL as MODIFY does (SQLite cannot add a NOT NULL column
        // in place); the rows hold the default by then
        row.nullable = true;
        row.defaultSql = c.defaultSql;
        cx.write.addColumns(obj.id, {row});
        if (c.notNull) {
            auto fresh = cx.catalog.findObject(obj.ownerId, obj.name);
            ast::ColumnDef notNull = c;
            notNull.nullability = 2;
            notNull.nullOffset = c.offset;
            if (fresh) modifyNullability(cx, notNull, *fresh);
        }
    }
}

} // namespace orv::engine::ddl

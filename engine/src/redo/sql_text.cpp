/*
 * Builds the redo and undo SQL text for a journal record, and parses the table dictionary that
 * gives each table's owner, name and typed columns. sqlOf picks an insert, delete or update
 * builder for the record's operation. Each builder pairs the row's fields with the dictionary's
 * columns by position, and formats values through literal and conditions through equals. Undo text
 * comes from the same builders with the row images swapped.
 */
#include "redo/sql_text.h"

#include "runtime/values.h"

#include <algorithm>

namespace orv::engine::redo {

namespace {

// Keeps empty pieces. "a,,b" gives "a", "", "b"; a trailing separator adds a final empty piece; an
// empty string gives one empty piece.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(sep, from);
        out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

// Doubles each single quote, so the text stays one SQL literal: it's becomes 'it''s'.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// Writes two uppercase digits per byte, high nibble first. For example, byte 171 gives 10 and 11,
// which is "AB". The unsigned char keeps bytes above 127 from indexing with a negative value.
std::string hex(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// LOB and LONG values cannot be compared: they never identify a row.
bool comparable(const std::string& type) {
    return type != "CLOB" && type != "BLOB" && type != "NCLOB" && type != "LONG" &&
           type != "LONG RAW";
}

std::string name(const std::string& n) { return "\"" + n + "\""; }

std::string table(const TableDict& t) { return name(t.owner) + "." + name(t.name); }

std::string equals(const std::string& col, const Field& f, const std::string& type) {
    // A null is tested with IS NULL, because "= NULL" never matches a row.
    if (f.tag == Tag::Null) return name(col) + " IS NULL";
    return name(col) + " = " + literal(f, type);
}

bool same(const Field& a, const Field& b) {
    // Values with different tags never count as the same, so an Int 1 and a Real 1.0 count as a
    // change.
    if (a.tag != b.tag) return false;
    switch (a.tag) {
    case Tag::Null:
        return true;
    case Tag::Int:
        return a.i == b.i;
    case Tag::Real:
        return a.d == b.d;
    default:
        return a.s == b.s;
    }
}

std::string insertOf(const TableDict& t, const std::vector<Field>& row) {
    std::string cols, vals;
    // Stops at the shorter of the row and the column list.
    for (size_t i = 0; i < row.size() && i < t.columns.size(); ++i) {
        cols += (i ? "," : "") + name(t.columns[i].first);
        vals += (i ? "," : "") + literal(row[i], t.columns[i].second);
    }
    return "insert into " + table(t) + "(" + cols + ") values (" + vals + ");";
}

std::string rowidClause(const Record& r, bool withRowid, bool any) {
    // The any flag adds " and " only when conditions come before the ROWID test.
    if (!withRowid) return "";
    return std::string(any ? " and " : "") + "ROWID = '" +
           rowidText((unsigned long long)r.objId, (unsigned long long)r.rowid) + "'";
}

std::string deleteOf(const TableDict& t, const Record& r, const std::vector<Field>& row,
                     bool withRowid) {
    std::string where;
    for (size_t i = 0; i < row.size() && i < t.columns.size(); ++i) {
        // LOB and LONG columns are left out of the condition. Every other column is matched by its
        // value, or by IS NULL.
        if (!comparable(t.columns[i].second)) continue;
        where += (where.empty() ? "" : " and ") + equals(t.columns[i].first, row[i], t.columns[i].second);
    }
    where += rowidClause(r, withRowid, !where.empty());
    return "delete from " + table(t) + " where " + where + ";";
}

// from -> to: the changed columns are set; the row is found by their old values and its ROWID
// (by every comparable old value when the ROWID is left out).
std::string updateOf(const TableDict& t, const Record& r, const std::vector<Field>& from,
                     const std::vector<Field>& to, bool withRowid) {
    // Example with a ROWID: the row goes from (1,'a') to (1,'b'). Only index 1 changes, giving set
    // "C2" = 'b' where "C2" = 'a' and ROWID = '...'. Without the ROWID, "C1" = '1' joins the
    // condition.
    std::vector<size_t> changed;
    const size_t n = std::min({from.size(), to.size(), t.columns.size()});
    for (size_t i = 0; i < n; ++i)
        if (!same(from[i], to[i])) changed.push_back(i);
    // When nothing differs, every column is set, so the set clause has an entry for each of the n
    // columns.
    if (changed.empty())
        for (size_t i = 0; i < n; ++i)
            changed.push_back(i);
    std::string set, where;
    for (size_t k = 0; k < changed.size(); ++k) {
        const size_t i = changed[k];
        const auto& [col, type] = t.columns[i];
        set += (k ? ", " : "") + name(col) + " = " +
               (to[i].tag == Tag::Null ? std::string("NULL") : literal(to[i], type));
    }
    // With a ROWID, only the changed columns' old values are tested. A changed LOB column is set
    // but never tested.
    for (size_t i = 0; i < n; ++i) {
        const auto& [col, type] = t.columns[i];
        const bool isChanged = std::find(changed.begin(), changed.end(), i) != changed.end();
        if (!comparable(type) || (withRowid && !isChanged)) continue;
        where += (where.empty() ? "" : " and ") + equals(col, from[i], type);
    }
    where += rowidClause(r, withRowid, !where.empty());
    return "update " + table(t) + " set " + set + " where " + where + ";";
}

} // namespace

// Each non-empty line describes one table: its id, owner and name, then one field per column.
// Fields are split by the ASCII unit separator, and a column's name and type by the record
// separator. A line with fewer than three fields is skipped. A non-numeric id becomes 0 through
// atoi. A later line with the same id replaces the earlier one. A column without a type gets an
// empty type.
std::map<int, TableDict> parseDictionary(const std::string& text) {
    std::map<int, TableDict> out;
    for (const auto& line : split(text, '\n')) {
        if (line.empty()) continue;
        const auto parts = split(line, '\x1f');
        if (parts.size() < 3) continue;
        TableDict t;
        t.owner = parts[1];
        t.name = parts[2];
        for (size_t i = 3; i < parts.size(); ++i) {
            const auto nt = split(parts[i], '\x1e');
            t.columns.emplace_back(nt[0], nt.size() > 1 ? nt[1] : std::string());
        }
        out[std::atoi(parts[0].c_str())] = std::move(t);
    }
    return out;
}

// Numbers are written as quoted text, so 42 becomes '42'. Blob fields are hex-encoded here, while
// text in a RAW, LONG RAW or BLOB column goes into HEXTORAW unchanged. A date text that
// dateFromStorage rejects falls through to a plain quoted string.
std::string literal(const Field& f, const std::string& type) {
    switch (f.tag) {
    case Tag::Null:
        return "NULL";
    case Tag::Int:
        return "'" + std::to_string(f.i) + "'";
    case Tag::Real:
        return "'" + numberToText(f.d) + "'";
    case Tag::Blob:
        return "HEXTORAW('" + hex(f.s) + "')";
    default: // text; the reader resolves the relative tags into plain ones
        break;
    }
    if (type == "RAW" || type == "LONG RAW" || type == "BLOB") return "HEXTORAW('" + f.s + "')";
    if (type == "DATE") {
        if (auto d = dateFromStorage(f.s))
            return "TO_DATE('" + formatDate(*d, "DD-MON-YYYY HH24:MI:SS") +
                   "', 'DD-MON-YYYY HH24:MI:SS')";
    } else if (startsWith(type, "TIMESTAMP")) {
        // The prefix test accepts any type name that begins with TIMESTAMP, such as TIMESTAMP(6).
        if (auto d = dateFromStorage(f.s))
            return "TO_TIMESTAMP('" + formatDate(*d, "DD-MON-YYYY HH24:MI:SS.FF") +
                   "', 'DD-MON-YYYY HH24:MI:SS.FF')";
    }
    return quote(f.s);
}

// Undo reverses redo. An insert is undone by deleting the inserted image, a delete by inserting
// the old image again, and an update by the update from the new values back to the old. DDL gives
// two empty strings.
SqlPair sqlOf(const Record& r, const TableDict& t, bool withRowid) {
    switch (r.op) {
    case Op::Insert:
        return {insertOf(t, r.after), deleteOf(t, r, r.after, withRowid)};
    case Op::Delete:
        return {deleteOf(t, r, r.before, withRowid), insertOf(t, r.before)};
    case Op::Update:
        return {updateOf(t, r, r.before, r.after, withRowid),
                updateOf(t, r, r.after, r.before, withRowid)};
    case Op::Ddl:
        break;
    }
    return {};
}

} // namespace orv::engine::redo

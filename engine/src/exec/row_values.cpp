/*
 * Converts single column values between SQLite's storage classes and the engine's Value, using the
 * column's declared type when one is given. readColumn turns whole floats into integers, turns
 * decodable blobs into numbers and turns date-looking or numeric text into dates or decimals.
 * bindColumn does the reverse by the Value's variant index (0 null, 1 int64, 2 double, 3 string, 4
 * date-time, 5 bytes), storing each in the form the column's type expects. The two are meant to
 * round-trip: a decimal that bindColumn stores as a blob comes back as a number through
 * blobNumberValue.
 */
#include "exec/row_values.h"

#include "runtime/values.h"

#include <cmath>

namespace orv::engine {

// NULL, integers and text map directly unless the rules below turn them into another type.
Value readColumn(sqlite3_value* v, const ColumnRow* col) {
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL) return Value();
    if (t == SQLITE_INTEGER) return Value(std::int64_t(sqlite3_value_int64(v)));
    if (t == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        // Whole floats below about 9.2e18 in size become integers, so 3.0 reads as 3 while 2.5
        // stays a double; the bound keeps the cast within int64 range.
        if (d == std::floor(d) && std::fabs(d) < 9.2e18) return Value(std::int64_t(d));
        return Value(d);
    }
    if (t == SQLITE_BLOB) {
        auto p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        if (auto number = blobNumberValue(p, size_t(n))) return *number;
        return Value(Bytes(p, p + n));
    }
    std::string s(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                  size_t(sqlite3_value_bytes(v)));
    // Without a column, the type counts as Unknown, so text that looks like a stored date still
    // becomes a date; text that fails to parse falls through to a string.
    const VType vt = col ? Compiler::typeOf(col->type) : VType::Unknown;
    if (vt == VType::Date || vt == VType::Timestamp || vt == VType::Unknown)
        if (looksLikeStorageDate(s))
            if (auto d = dateFromStorage(s)) return Value(*d);
    if (vt == VType::Number)
        if (auto n = Decimal::parse(s)) return numberValue(*n);
    return Value(std::move(s));
}

void bindColumn(sqlite3_stmt* st, int idx, const Value& v, const ColumnRow& col) {
    const VType vt = Compiler::typeOf(col.type);
    switch (v.v.index()) {
    case 0:
        sqlite3_bind_null(st, idx);
        return;
    case 1:
        // Integers bind natively into Number or untyped columns and as text elsewhere: 42 becomes
        // "42".
        if (vt == VType::Number || vt == VType::Unknown) {
            sqlite3_bind_int64(st, idx, std::get<1>(v.v));
        } else {
            const std::string s = std::to_string(std::get<1>(v.v));
            sqlite3_bind_text(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
        return;
    case 2:
        if (vt == VType::Number || vt == VType::Unknown) {
            sqlite3_bind_double(st, idx, std::get<2>(v.v));
        } else {
            const std::string s = numberToText(std::get<2>(v.v));
            sqlite3_bind_text(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
        return;
    case 3: {
        const auto& s = std::get<3>(v.v);
        // An empty string is stored as NULL whatever the column type.
        if (s.empty()) {
            sqlite3_bind_null(st, idx);
        } else if (vt == VType::Number) {
            // Text for a Number column must parse, or ORA-1722 is raised, and pass checkRange; it
            // is then stored in the narrowest form that holds it: int64, then double, then the
            // decimal's blob form.
            auto n = Decimal::parse(s);
            if (!n) throw OraError(1722, "invalid number");
            n->checkRange();
            std::int64_t iv;
            if (n->toInt(iv)) {
                sqlite3_bind_int64(st, idx, iv);
            } else if (n->fitsDouble()) {
                sqlite3_bind_double(st, idx, n->toDouble());
            } else {
                const std::string b = n->toBlob();
                sqlite3_bind_blob(st, idx, b.data(), int(b.size()), SQLITE_TRANSIENT);
            }
        } else {
            sqlite3_bind_text(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
        return;
    }
    case 4: {
        const auto& d = std::get<4>(v.v);
        // A Timestamp column, or any value with nonzero nanoseconds, uses the timestamp storage
        // form; other date-times use the date form.
        const std::string s =
            vt == VType::Timestamp || d.nanosecond ? timestampToStorage(d) : dateToStorage(d);
        sqlite3_bind_text(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const auto& b = std::get<5>(v.v);
        sqlite3_bind_blob(st, idx, b.data(), int(b.size()), SQLITE_TRANSIENT);
    }
    }
}

Value readColumn(sqlite3_stmt* st, int c, const ColumnRow* col) {
    return readColumn(sqlite3_column_value(st, c), col);
}

} // namespace orv::engine

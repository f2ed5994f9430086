// DBMS_LOB over CLOB and BLOB values as the engine holds them (text and bytes): offsets and
// amounts count characters of a CLOB and bytes of a BLOB, from 1.
#include "plsql/supplied.h"
#include "plsql/supplied_sql.h"

#include "runtime/fn_common.h"

#include <algorithm>
#include <limits>

namespace orv::engine {

namespace {

// One LOB as the engine holds it: a kind flag and raw data. For a CLOB the units are characters as
// fn::charStarts splits the text, so a unit may span several bytes. For a BLOB each byte is a
// unit. Each helper recomputes the starts table, so every call makes a pass over the data.
struct Lob {
    bool binary = false;
    std::string data;
    // where each unit (character or byte) starts, plus the end
    std::vector<size_t> starts() const {
        if (!binary) return fn::charStarts(data);
        // For a BLOB the table is just 0 to size; three bytes give {0,1,2,3}, the last entry
        // marking the end.
        std::vector<size_t> out(data.size() + 1);
        for (size_t i = 0; i <= data.size(); ++i)
            out[i] = i;
        return out;
    }
    // The starts table has one more entry than there are units, so an empty LOB has length 0.
    size_t length() const { return starts().size() - 1; }
    // units [from, from + n) (0-based), clipped at the end
    std::string units(size_t from, size_t n) const {
        const auto s = starts();
        const size_t len = s.size() - 1;
        if (from >= len) return {};
        // Taking min(n, len - from) first keeps from + n from overflowing when n is huge, such as
        // COMPARE's default amount. For example, len 5, from 3, n 10 gives to 5, which is two
        // units.
        const size_t to = std::min(len, from + std::min(n, len - from));
        return data.substr(s[from], s[to] - s[from]);
    }
    // This is the fill used for gaps by WRITE and COPY and for erased units by ERASE.
    char padding() const { return binary ? '\0' : ' '; }
};

// A SQLite BLOB is binary unless fn::blobDecimal says it holds a number. Any other value is read
// as text.
Lob sqlLob(sqlite3_value* v) {
    Lob l;
    if (sqlite3_value_type(v) == SQLITE_BLOB && !fn::blobDecimal(v)) {
        l.binary = true;
        auto p = static_cast<const char*>(sqlite3_value_blob(v));
        // A zero-length blob can give a null pointer, so "" stands in and assign then copies 0
        // bytes.
        l.data.assign(p ? p : "", size_t(sqlite3_value_bytes(v)));
    } else {
        l.data = fn::str(v);
    }
    return l;
}

void setLob(sqlite3_context* c, const Lob& l) {
    // An empty result is returned as SQL NULL for both kinds, so a SUBSTR past the end yields
    // NULL.
    if (l.data.empty()) return sqlite3_result_null(c);
    if (l.binary)
        return sqlite3_result_blob(c, l.data.data(), int(l.data.size()), SQLITE_TRANSIENT);
    fn::setText(c, l.data);
}

// Bytes become a BLOB, and anything else goes through suppliedText. A NULL therefore becomes an
// empty CLOB, and callers fix its kind themselves.
Lob valueLob(const Value& v) {
    Lob l;
    if (auto* b = std::get_if<Bytes>(&v.v)) {
        l.binary = true;
        l.data.assign(b->begin(), b->end());
    } else {
        l.data = plsql::suppliedText(v);
    }
    return l;
}

// This mirrors setLob: an empty LOB goes back to the caller's variable as NULL.
Value lobValue(const Lob& l) {
    if (l.data.empty()) return Value();
    if (l.binary) return Value(Bytes(l.data.begin(), l.data.end()));
    return Value(l.data);
}

// The argument number is 1-based and names the offending parameter. off is the caller's source
// offset, and -1 means none.
[[noreturn]] void outOfRange(int arg, int off = -1) {
    throw OraError(21560, "argument " + std::to_string(arg) + " is null, invalid, or out of range",
                   off);
}

long long integerArg(sqlite3_value** a, int n, int i, long long def) {
    if (i >= n || fn::isNull(a[i])) return def;
    return (long long)std::floor(fn::num(a[i]).d);
}

} // namespace

namespace fn {

// NULL gives NULL. Otherwise the result is the unit count, so a CLOB counts characters, not bytes.
ORV_FN(f_lob_getlength) {
    (void)n;
    GUARD_BEGIN
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    sqlite3_result_int64(c, (long long)sqlLob(a[0]).length());
    GUARD_END
}

// SUBSTR(lob, amount := 32767, offset := 1): NULL past the end or for a bad amount or offset
ORV_FN(f_lob_substr) {
    GUARD_BEGIN
    for (int i = 0; i < n; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL) return sqlite3_result_null(c);
    const long long amount = integerArg(a, n, 1, 32767), offset = integerArg(a, n, 2, 1);
    // For example, SUBSTR('abcdef', 3, 2) takes units(1, 3), which is 'bcd'.
    if (amount < 1 || amount > 32767 || offset < 1) return sqlite3_result_null(c);
    const Lob l = sqlLob(a[0]);
    setLob(c, Lob{l.binary, l.units(size_t(offset - 1), size_t(amount))});
    GUARD_END
}

// INSTR(lob, pattern, offset := 1, nth := 1): the position of the nth match from offset, 0 none
ORV_FN(f_lob_instr) {
    GUARD_BEGIN
    for (int i = 0; i < n; ++i)
        if (isNull(a[i])) return sqlite3_result_null(c);
    const long long offset = integerArg(a, n, 2, 1), nth = integerArg(a, n, 3, 1);
    if (offset < 1 || nth < 1) return sqlite3_result_null(c);
    const Lob l = sqlLob(a[0]);
    const Lob p = sqlLob(a[1]);
    const auto s = l.starts();
    // An offset past the last unit finds nothing and returns 0, not NULL.
    if (size_t(offset) > s.size() - 1) return sqlite3_result_int64(c, 0);
    // The unit offset is turned into a byte offset so the search runs on the raw data.
    size_t from = s[size_t(offset - 1)];
    long long found = 0;
    while (true) {
        const size_t at = l.data.find(p.data, from);
        if (at == std::string::npos) return sqlite3_result_int64(c, 0);
        if (++found == nth) {
            // lower_bound maps the byte position back to its unit. With 'abcabc', pattern 'bc' and
            // nth 2, the matches are at bytes 1 and 4, and the result is 5.
            const auto unit = std::lower_bound(s.begin(), s.end(), at) - s.begin();
            return sqlite3_result_int64(c, (long long)unit + 1);
        }
        // Resuming one byte after a match counts overlapping matches: in 'aaa', the second 'aa' is
        // at position 2.
        from = at + 1;
    }
    GUARD_END
}

// COMPARE(a, b, amount, offset_a := 1, offset_b := 1): 0 equal, -1 or 1 by the first difference
ORV_FN(f_lob_compare) {
    GUARD_BEGIN
    for (int i = 0; i < n; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL) return sqlite3_result_null(c);
    // The default amount compares to the end of both values, since units clips at each LOB's
    // length.
    const long long amount =
        integerArg(a, n, 2, std::numeric_limits<int>::max());
    const long long o1 = integerArg(a, n, 3, 1), o2 = integerArg(a, n, 4, 1);
    if (amount < 1 || o1 < 1 || o2 < 1) return sqlite3_result_null(c);
    const Lob x = sqlLob(a[0]), y = sqlLob(a[1]);
    const std::string p = x.units(size_t(o1 - 1), size_t(amount));
    const std::string q = y.units(size_t(o2 - 1), size_t(amount));
    // The comparison is on the bytes of the two pieces, and a piece that is a prefix of the other
    // sorts first: 'ab' against 'abc' gives -1.
    const int r = p.compare(q);
    sqlite3_result_int(c, r < 0 ? -1 : r > 0 ? 1 : 0);
    GUARD_END
}

} // namespace fn

namespace plsql {

namespace {

using M = ParamMode;

// WRITE(lob, amount, offset, buffer): buffer's first amount units over the lob from offset;
// a gap past the end is filled with blanks (CLOB) or zero bytes (BLOB)
void write(SuppliedCall& c) {
    const int off = c.offset();
    const Lob buffer = valueLob(c.in(3));
    Lob l = valueLob(c.in(0));
    // A NULL destination would read as an empty CLOB, so it takes the buffer's kind; otherwise a
    // BLOB write would pad with blanks.
    if (c.in(0).isNull()) l.binary = buffer.binary;
    const long long amount = suppliedInteger(c.in(1), -1, off);
    const long long offset = suppliedInteger(c.in(2), -1, off);
    // AMOUNT may not exceed the buffer's units. The numbers passed to outOfRange are the
    // parameters' positions.
    if (amount < 1 || size_t(amount) > buffer.length()) outOfRange(2, off);
    if (offset < 1) outOfRange(3, off);
    const auto s = l.starts();
    const size_t len = s.size() - 1;
    const std::string piece = buffer.units(0, size_t(amount));
    // Offset past the end: the gap is padded first. For example, 'ab' written at offset 5 with
    // 'xy' gives 'ab', two blanks, then 'xy'.
    if (size_t(offset - 1) >= len) {
        l.data.append(size_t(offset - 1) - len, l.padding());
        l.data += piece;
    } else {
        const size_t from = s[size_t(offset - 1)];
        // Only the units the piece covers are replaced, and a piece running past the end extends
        // the LOB. For example, 'abcd' written at offset 3 with 'XYZ' gives 'abXYZ'.
        const size_t toUnit = std::min(len, size_t(offset - 1 + amount));
        l.data.replace(from, s[toUnit] - from, piece);
    }
    c.out(0, lobValue(l));
}

// Appends the buffer's first AMOUNT units. A NULL destination takes its kind from the buffer, as
// in WRITE.
void writeAppend(SuppliedCall& c) {
    const int off = c.offset();
    const Lob buffer = valueLob(c.in(2));
    Lob l = valueLob(c.in(0));
    if (c.in(0).isNull()) l.binary = buffer.binary;
    const long long amount = suppliedInteger(c.in(1), -1, off);
    if (amount < 1 || size_t(amount) > buffer.length()) outOfRange(2, off);
    l.data += buffer.units(0, size_t(amount));
    c.out(0, lobValue(l));
}

// The whole source is appended unchecked, and a NULL source adds nothing.
void append(SuppliedCall& c) {
    const Lob src = valueLob(c.in(1));
    Lob l = valueLob(c.in(0));
    if (c.in(0).isNull()) l.binary = src.binary;
    l.data += src.data;
    c.out(0, lobValue(l));
}

// READ(lob, amount IN OUT, offset, buffer OUT): NO_DATA_FOUND past the end
void read(SuppliedCall& c) {
    const int off = c.offset();
    const Lob l = valueLob(c.in(0));
    const long long amount = suppliedInteger(c.in(1), -1, off);
    const long long offset = suppliedInteger(c.in(2), -1, off);
    if (amount < 1 || amount > 32767) outOfRange(2, off);
    if (offset < 1) outOfRange(3, off);
    // An offset equal to the length still reads the last unit. A NULL LOB has length 0, so it
    // always raises NO_DATA_FOUND here.
    if (size_t(offset) > l.length()) throw OraError(1403, "no data found", off);
    const Lob piece{l.binary, l.units(size_t(offset - 1), size_t(amount))};
    // AMOUNT comes back as the units actually read. For 'abcde' with amount 10 and offset 4, the
    // buffer is 'de' and the amount is 2.
    c.out(1, Value(std::int64_t(piece.length())));
    c.out(3, lobValue(piece));
}

// ERASE(lob IN OUT, amount IN OUT, offset := 1): the units become blanks or zero bytes
void erase(SuppliedCall& c) {
    const int off = c.offset();
    Lob l = valueLob(c.in(0));
    const long long amount = suppliedInteger(c.in(1), -1, off);
    const long long offset = suppliedInteger(c.in(2), 1, off);
    if (amount < 1) outOfRange(2, off);
    if (offset < 1) outOfRange(3, off);
    const auto s = l.starts();
    const size_t len = s.size() - 1;
    size_t erased = 0;
    // An offset past the end erases nothing and reports 0. The length never changes.
    if (size_t(offset - 1) < len) {
        // For 'abcdef' with amount 3 and offset 5, to is 6 and 2 units are erased, giving 'abcd'
        // and two blanks.
        const size_t to = std::min(len, size_t(offset - 1 + amount));
        erased = to - size_t(offset - 1);
        l.data.replace(s[size_t(offset - 1)], s[to] - s[size_t(offset - 1)],
                       std::string(erased, l.padding()));
    }
    c.out(0, lobValue(l));
    c.out(1, Value(std::int64_t(erased)));
}

void trim(SuppliedCall& c) {
    const int off = c.offset();
    Lob l = valueLob(c.in(0));
    const long long newLength = suppliedInteger(c.in(1), -1, off);
    if (newLength < 0) outOfRange(2, off);
    // Trimming to 0 leaves an empty LOB, which comes back as NULL.
    if (size_t(newLength) > l.length())
        throw OraError(22926, "specified trim length is greater than current LOB value's length",
                       off);
    l.data = l.units(0, size_t(newLength));
    c.out(0, lobValue(l));
}

// COPY(dest IN OUT, src, amount, dest_offset := 1, src_offset := 1)
void copy(SuppliedCall& c) {
    const int off = c.offset();
    const Lob src = valueLob(c.in(1));
    const long long amount = suppliedInteger(c.in(2), -1, off);
    const long long destOffset = suppliedInteger(c.in(3), 1, off);
    const long long srcOffset = suppliedInteger(c.in(4), 1, off);
    if (amount < 1) outOfRange(3, off);
    if (destOffset < 1) outOfRange(4, off);
    if (srcOffset < 1) outOfRange(5, off);
    Lob l = valueLob(c.in(0));
    if (c.in(0).isNull()) l.binary = src.binary;
    const std::string piece = src.units(size_t(srcOffset - 1), size_t(amount));
    const auto s = l.starts();
    const size_t len = s.size() - 1;
    // pieceLen is counted in the source's units and sets how many destination units are replaced.
    // For dest 'abcdef', src 'XY', amount 5 and dest_offset 2, 'bc' is replaced, giving 'aXYdef'.
    const size_t pieceLen = Lob{src.binary, piece}.length();
    if (size_t(destOffset - 1) >= len) {
        l.data.append(size_t(destOffset - 1) - len, l.padding());
        l.data += piece;
    } else {
        const size_t from = s[size_t(destOffset - 1)];
        const size_t to = std::min(len, size_t(destOffset - 1) + pieceLen);
        l.data.replace(from, s[to] - from, piece);
    }
    c.out(0, lobValue(l));
}

// a temporary LOB starts empty, which the engine holds as NULL
void clear(SuppliedCall& c) {
    c.out(0, Value());
}

// OPEN and CLOSE use this and have no effect.
void nothing(SuppliedCall&) {}

} // namespace

// Each entry lists its parameters in call order, and c.in(i) in the routines indexes this order.
// Parameters marked false may be left out, and the routines give their defaults through
// suppliedInteger.
const std::vector<SuppliedProcedure>& lobProcedures() {
    static const std::vector<SuppliedProcedure> table{
        {"DBMS_LOB.WRITE",
         {{"LOB_LOC", M::InOut}, {"AMOUNT"}, {"OFFSET"}, {"BUFFER"}},
         write},
        {"DBMS_LOB.WRITEAPPEND", {{"LOB_LOC", M::InOut}, {"AMOUNT"}, {"BUFFER"}}, writeAppend},
        {"DBMS_LOB.APPEND", {{"DEST_LOB", M::InOut}, {"SRC_LOB"}}, append},
        {"DBMS_LOB.READ",
         {{"LOB_LOC"}, {"AMOUNT", M::InOut}, {"OFFSET"}, {"BUFFER", M::Out}},
         read},
        {"DBMS_LOB.ERASE",
         {{"LOB_LOC", M::InOut}, {"AMOUNT", M::InOut}, {"OFFSET", M::In, false}},
         erase},
        {"DBMS_LOB.TRIM", {{"LOB_LOC", M::InOut}, {"NEWLEN"}}, trim},
        {"DBMS_LOB.COPY",
         {{"DEST_LOB", M::InOut},
          {"SRC_LOB"},
          {"AMOUNT"},
          {"DEST_OFFSET", M::In, false},
          {"SRC_OFFSET", M::In, false}},
         copy},
        {"DBMS_LOB.CREATETEMPORARY",
         {{"LOB_LOC", M::InOut}, {"CACHE"}, {"DUR", M::In, false}},
         clear},
        {"DBMS_LOB.FREETEMPORARY", {{"LOB_LOC", M::InOut}}, clear},
        {"DBMS_LOB.OPEN", {{"LOB_LOC", M::InOut}, {"OPEN_MODE"}}, nothing},
        {"DBMS_LOB.CLOSE", {{"LOB_LOC", M::InOut}}, nothing},
    };
    return table;
}

} // namespace plsql

} // namespace orv::engine

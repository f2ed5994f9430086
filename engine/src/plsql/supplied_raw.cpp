// UTL_RAW: byte strings as RAW values; text given where a RAW is expected is read as
// hexadecimal, as the server converts it.
#include "plsql/supplied_sql.h"

#include "runtime/fn_common.h"

#include <algorithm>

namespace orv::engine::fn {

namespace {

// Returns the bytes of a RAW argument. A BLOB that blobDecimal does not flag is taken byte for
// byte; anything else is read as text and decoded as hexadecimal, two digits per byte.
std::string bytesOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_BLOB && !blobDecimal(v)) {
        auto p = static_cast<const char*>(sqlite3_value_blob(v));
        return std::string(p ? p : "", size_t(sqlite3_value_bytes(v)));
    }
    std::string h = str(v), out;
    // An odd-length text gets a leading 0, so "ABC" decodes as 0A BC, giving two bytes.
    if (h.size() % 2) h.insert(h.begin(), '0');
    auto hex = [](char ch) {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    for (size_t k = 0; k < h.size(); k += 2) {
        const int hi = hex(h[k]), lo = hex(h[k + 1]);
        if (hi < 0 || lo < 0)
            throw OraError(6502, "PL/SQL: numeric or value error: hex to raw conversion error");
        // For example, "7F" gives 7 * 16 + 15 = 127.
        out += char(hi * 16 + lo);
    }
    return out;
}

void setRaw(sqlite3_context* c, const std::string& b) {
    // An empty byte string comes back as SQL NULL, not as a zero-length blob. SQLITE_TRANSIENT
    // makes SQLite copy b before the string goes away.
    if (b.empty()) return sqlite3_result_null(c);
    sqlite3_result_blob(c, b.data(), int(b.size()), SQLITE_TRANSIENT);
}

bool anyNull(int n, Args a) {
    for (int i = 0; i < n; ++i)
        if (isNull(a[i])) return true;
    return false;
}

// The bytes of the shorter taken with the longer's; the rest of the longer is kept.
template <class Op> void bitwise(sqlite3_context* c, Args a, Op op) {
    GUARD_BEGIN
    if (anyNull(2, a)) return sqlite3_result_null(c);
    std::string x = bytesOf(a[0]), y = bytesOf(a[1]);
    // The longer operand is kept in x and the loop covers only the shorter's length, so x's
    // trailing bytes stay as they were; AND of FF0F with 0F gives 0F0F.
    if (x.size() < y.size()) std::swap(x, y);
    for (size_t i = 0; i < y.size(); ++i)
        x[i] = char(op((unsigned char)x[i], (unsigned char)y[i]));
    setRaw(c, x);
    GUARD_END
}

} // namespace

ORV_FN(f_raw_cast_to_raw) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    // The text's own bytes are the RAW, with no hex decoding; empty text gives NULL through
    // setRaw.
    setRaw(c, str(a[0]));
}

ORV_FN(f_raw_cast_to_varchar2) {
    (void)n;
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    setText(c, bytesOf(a[0]));
    GUARD_END
}

ORV_FN(f_raw_length) {
    (void)n;
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    // The length is counted after conversion, so the text 'ABC' has length 2.
    sqlite3_result_int64(c, (long long)bytesOf(a[0]).size());
    GUARD_END
}

// CONCAT(r1, ... r12): NULLs are left out
ORV_FN(f_raw_concat) {
    GUARD_BEGIN
    std::string out;
    // NULL arguments add nothing, so all-NULL input gives NULL. The limit is checked only after
    // the whole result is built.
    for (int i = 0; i < n; ++i)
        if (!isNull(a[i])) out += bytesOf(a[i]);
    if (out.size() > 32767)
        throw OraError(6502, "PL/SQL: numeric or value error: raw variable length too long");
    setRaw(c, out);
    GUARD_END
}

// SUBSTR(r, pos, len): pos below 0 counts from the end; a piece outside r is an error
ORV_FN(f_raw_substr) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    const std::string r = bytesOf(a[0]);
    const long long size = (long long)r.size();
    long long pos = isNull(a[1]) ? 1 : (long long)num(a[1]).d;
    // A negative position counts back from the end: with 5 bytes, -2 becomes 5 - 2 + 1 = 4.
    // Position 0 and positions past the end are errors.
    if (pos < 0) pos = size + pos + 1;
    if (pos == 0 || pos > size)
        throw OraError(6502, "PL/SQL: numeric or value error");
    long long len = n > 2 && !isNull(a[2]) ? (long long)num(a[2]).d : size - pos + 1;
    // The piece must lie inside r: with 5 bytes, pos 4 and len 3 end at byte 6, so the call
    // raises.
    if (len < 1 || pos + len - 1 > size) throw OraError(6502, "PL/SQL: numeric or value error");
    setRaw(c, r.substr(size_t(pos - 1), size_t(len)));
    GUARD_END
}

ORV_FN(f_raw_bit_and) {
    (void)n;
    bitwise(c, a, [](unsigned char x, unsigned char y) { return x & y; });
}

ORV_FN(f_raw_bit_or) {
    (void)n;
    bitwise(c, a, [](unsigned char x, unsigned char y) { return x | y; });
}

ORV_FN(f_raw_bit_xor) {
    (void)n;
    bitwise(c, a, [](unsigned char x, unsigned char y) { return x ^ y; });
}

ORV_FN(f_raw_bit_complement) {
    (void)n;
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string r = bytesOf(a[0]);
    for (char& ch : r)
        ch = char(~(unsigned char)ch);
    setRaw(c, r);
    GUARD_END
}

ORV_FN(f_raw_reverse) {
    (void)n;
    GUARD_BEGIN
    if (isNull(a[0])) throw OraError(6502, "PL/SQL: numeric or value error");
    std::string r = bytesOf(a[0]);
    std::reverse(r.begin(), r.end());
    setRaw(c, r);
    GUARD_END
}

// COMPARE(r1, r2, pad := 0): 0 when equal (the shorter padded), else the first position that
// differs
ORV_FN(f_raw_compare) {
    GUARD_BEGIN
    std::string x = isNull(a[0]) ? std::string() : bytesOf(a[0]);
    std::string y = isNull(a[1]) ? std::string() : bytesOf(a[1]);
    char pad = 0;
    if (n > 2 && !isNull(a[2])) {
        const std::string p = bytesOf(a[2]);
        // Only the first byte of pad is used; without one, the shorter side is padded with zero
        // bytes.
        if (!p.empty()) pad = p[0];
    }
    const size_t size = std::max(x.size(), y.size());
    x.resize(size, pad);
    y.resize(size, pad);
    for (size_t i = 0; i < size; ++i)
        if (x[i] != y[i]) return sqlite3_result_int64(c, (long long)i + 1);
    sqlite3_result_int64(c, 0);
    GUARD_END
}

} // namespace orv::engine::fn

// DUMP, VSIZE and ORA_HASH: a value's bytes as the server would keep them (NUMBER in base 100
// with an exponent byte, DATE in 7 bytes, character data as its UTF-8 bytes). The binder passes
// the Oracle type code of the argument first.
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"

#include <cstdio>

namespace orv::engine::fn {

namespace {

enum TypeCode : int {
    kVarchar = 1,
    kNumber = 2,
    kDate = 12,
    kDateValue = 13, // a date computed in a statement, not read from a column
    kRaw = 23,
    kRowId = 69,
    kChar = 96,
    kClob = 112,
    kBlob = 113,
    kTimestamp = 180,
};

Bytes numberBytes(const Decimal& v) {
    if (v.isZero()) return {128};
    // the significant digits and the power of ten of the first
    std::string s = v.abs().toPlain(v.exponent() < 0 ? -v.exponent() : 0);
    std::erase(s, '.');
    s.erase(0, s.find_first_not_of('0'));
    s.erase(s.find_last_not_of('0') + 1);
    const int e10 = v.exponent() + v.digits() - 1;
    // base-100 digits: the first pair holds one digit when the power of ten is even
    const int e100 = e10 >= 0 ? e10 / 2 : -((-e10 + 1) / 2);
    if (e10 % 2 == 0) s.insert(0, "0");
    if (s.size() % 2) s += '0';
    Bytes b;
    const bool neg = v.negative();
    b.push_back((unsigned char)(neg ? 62 - e100 : 193 + e100));
    for (size_t i = 0; i < s.size(); i += 2) {
        const int d = (s[i] - '0') * 10 + (s[i + 1] - '0');
        b.push_back((unsigned char)(neg ? 101 - d : d + 1));
    }
    if (neg && b.size() < 21) b.push_back(102);
    return b;
}

Bytes dateBytes(const DateTime& d, int type) {
    if (type == kDateValue) {
        const unsigned y = unsigned(d.year) & 0xFFFF;
        return {(unsigned char)(y & 0xFF), (unsigned char)(y >> 8), (unsigned char)d.month,
                (unsigned char)d.day,      (unsigned char)d.hour,   (unsigned char)d.minute,
                (unsigned char)d.second,   0};
    }
    Bytes b = {(unsigned char)(d.year / 100 + 100), (unsigned char)(d.year % 100 + 100),
               (unsigned char)d.month,              (unsigned char)d.day,
               (unsigned char)(d.hour + 1),         (unsigned char)(d.minute + 1),
               (unsigned char)(d.second + 1)};
    if (type == kTimestamp && d.nanosecond)
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back((unsigned char)((unsigned(d.nanosecond) >> shift) & 0xFF));
    return b;
}

Bytes valueBytes(sqlite3_context* c, int type, sqlite3_value* v) {
    switch (type) {
    case kNumber:
        return numberBytes(dec(v));
    case kDate:
    case kDateValue:
    case kTimestamp:
        return dateBytes(dateArg(c, v), type);
    default:
        break;
    }
    if (sqlite3_value_type(v) == SQLITE_BLOB) {
        auto p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
        return Bytes(p, p + sqlite3_value_bytes(v));
    }
    const std::string s = str(v);
    return Bytes(s.begin(), s.end());
}

std::string byteText(unsigned char b, int base) {
    char buf[8];
    if (base == 17) {
        if (b >= 32 && b < 127) return std::string(1, char(b));
        if (b < 32) return std::string("^") + char(b + 64);
        base = 16;
    }
    std::snprintf(buf, sizeof buf, base == 8 ? "%o" : base == 16 ? "%x" : "%u", unsigned(b));
    return buf;
}

} // namespace

// ora_dump(type, x [, format [, start [, length]]]): 'Typ=2 Len=3: 194,2,24'
ORV_FN(f_dump) {
    GUARD_BEGIN
    if (isNull(a[1])) return setText(c, "NULL");
    const int type = int(sqlite3_value_int64(a[0]));
    const long long fmt = n > 2 && !isNull(a[2]) ? (long long)num(a[2]).d : 10;
    int base = int(fmt % 1000);
    if (base != 8 && base != 16 && base != 17) base = 10;
    const Bytes b = valueBytes(c, type, a[1]);
    const long long len = (long long)b.size();
    long long start = n > 3 && !isNull(a[3]) ? (long long)num(a[3]).d : 1;
    if (start < 0) start = len + start + 1;
    if (start < 1) start = 1;
    long long count = n > 4 && !isNull(a[4]) ? (long long)num(a[4]).d : len;
    if (count <= 0) count = len;
    std::string out = "Typ=" + std::to_string(type) + " Len=" + std::to_string(len);
    if (fmt >= 1000 && (type == kVarchar || type == kChar || type == kClob))
        out += " CharacterSet=AL32UTF8";
    out += ": ";
    for (long long k = start - 1, taken = 0; k < len && taken < count; ++k, ++taken)
        out += (taken ? "," : "") + byteText(b[size_t(k)], base);
    setText(c, out);
    GUARD_END
}

// ora_vsize(type, x): the bytes the value takes
ORV_FN(f_vsize) {
    GUARD_BEGIN(void) n;
    if (isNull(a[1])) return sqlite3_result_null(c);
    int type = int(sqlite3_value_int64(a[0]));
    if (type == kDateValue) type = kDate;
    sqlite3_result_int64(c, (long long)valueBytes(c, type, a[1]).size());
    GUARD_END
}

// ora_stat_raw(type, x): a column's low or high value as the statistics keep it, the internal
// bytes (character data cut to its first 32 bytes)
ORV_FN(f_stat_raw) {
    GUARD_BEGIN(void) n;
    if (isNull(a[1])) return sqlite3_result_null(c);
    const int type = int(sqlite3_value_int64(a[0]));
    Bytes b = valueBytes(c, type, a[1]);
    if (type != kNumber && type != kDate && type != kTimestamp && b.size() > 32) b.resize(32);
    sqlite3_result_blob(c, b.data(), int(b.size()), SQLITE_TRANSIENT);
    GUARD_END
}

// ORA_HASH(x [, max_bucket [, seed]]): a bucket from 0 to max_bucket; the same value and seed
// always give the same bucket
ORV_FN(f_ora_hash) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    auto bound = [&](int i, double dflt) {
        if (n <= i || isNull(a[i])) return dflt;
        const double v = std::trunc(num(a[i]).d);
        if (v < 0 || v > 4294967295.0)
            throw OraError(1428, "argument '" + numberToText(v) + "' is out of range");
        return v;
    };
    const auto maxBucket = (unsigned long long)bound(1, 4294967295.0);
    const auto seed = (unsigned long long)bound(2, 0);
    // a number hashes by its value, whatever its storage form
    const int t = sqlite3_value_type(a[0]);
    const std::string key = t == SQLITE_INTEGER || t == SQLITE_FLOAT ? dec(a[0]).toText() : str(a[0]);
    unsigned long long h = 1469598103934665603ULL ^ (seed * 1099511628211ULL);
    for (unsigned char ch : key) {
        h ^= ch;
        h *= 1099511628211ULL;
    }
    h ^= h >> 29;
    sqlite3_result_int64(c, (long long)(h % (maxBucket + 1)));
    GUARD_END
}

} // namespace orv::engine::fn

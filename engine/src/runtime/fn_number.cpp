// SQL functions on numbers: ROUND, TRUNC, MOD, the math functions, GREATEST/LEAST, the
// decimal arithmetic of + - * / and the fit of a value into NUMBER(p,s).
#include "runtime/decimal_math.h"
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orv::engine::fn {

namespace {
// The places of ROUND/TRUNC: a number cut to a whole one
int placesArg(int n, Args a) {
    // With one argument there are no places, so 0. The second is read as a double, clamped to
    // -1000..1000 and cut toward zero by int(), so 2.7 gives 2 and -2.7 gives -2.
    if (n < 2) return 0;
    const double p = num(a[1]).d;
    return p > 1000 ? 1000 : p < -1000 ? -1000 : int(p);
}
} // namespace

ORV_FN(f_round) {
    GUARD_BEGIN
    if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(c);
    const int places = placesArg(n, a);
    // An integer with zero or more places is already its own result. Negative places, as in
    // ROUND(1234, -2) giving 1200, still take the decimal path.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && places >= 0)
        return sqlite3_result_int64(c, sqlite3_value_int64(a[0]));
    setDecimal(c, dec(a[0]).rounded(places));
    GUARD_END
}

ORV_FN(f_trunc) {
    GUARD_BEGIN
    if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(c);
    const int places = placesArg(n, a);
    // With places >= 0 an integer has no fraction to cut, so TRUNC returns it unchanged.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && places >= 0)
        return sqlite3_result_int64(c, sqlite3_value_int64(a[0]));
    setDecimal(c, dec(a[0]).truncated(places));
    GUARD_END
}

ORV_FN(f_mod) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
        const long long x = sqlite3_value_int64(a[0]), y = sqlite3_value_int64(a[1]);
        // MOD(x, 0) is x, and MOD(x, -1) is always 0. Answering -1 here also keeps INT64_MIN % -1,
        // which overflows in C++, from being computed.
        if (y == 0) return sqlite3_result_int64(c, x);
        if (y == -1) return sqlite3_result_int64(c, 0);
        return sqlite3_result_int64(c, x % y);
    }
    setDecimal(c, dec(a[0]).mod(dec(a[1])));
    GUARD_END
}

ORV_FN(f_div) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
        const long long x = sqlite3_value_int64(a[0]), y = sqlite3_value_int64(a[1]);
        // A zero integer divisor raises Oracle error 1476 here rather than reaching the decimal
        // division.
        if (y == 0) throw OraError(1476, "divisor is equal to zero");
        // Only an exact quotient stays an integer: 6 / 3 returns 2, while 7 / 2 falls through to
        // give the decimal 3.5. A divisor of -1 is kept off this path because INT64_MIN / -1
        // overflows.
        if (y != -1 && x % y == 0) return sqlite3_result_int64(c, x / y);
    }
    setDecimal(c, dec(a[0]) / dec(a[1]));
    GUARD_END
}

namespace {
// The argument is converted to a double and F is applied to it, so the result has only a double's
// precision.
template <double (*F)(double)> void mathFn(sqlite3_context* c, int, Args a) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    setNumber(c, F(num(a[0]).d));
    GUARD_END
}
} // namespace

namespace {
double dabs(double x) {
    return std::fabs(x);
}
} // namespace

namespace {
double dsign(double x) {
    // NaN compares false both ways and so gives 0.
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}
} // namespace




namespace {
// ABS, FLOOR, CEIL: integers as they are (ABS of the most negative one aside), others exactly
template <Decimal (Decimal::*F)() const, bool Abs> void exactFn(sqlite3_context* c, int, Args a) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        const long long x = sqlite3_value_int64(a[0]);
        // For FLOOR and CEIL an integer is its own result.
        if (!Abs) return sqlite3_result_int64(c, x);
        // Negating INT64_MIN overflows 64 bits, so that one value goes on to the decimal abs
        // below.
        if (x != INT64_MIN) return sqlite3_result_int64(c, x < 0 ? -x : x);
    }
    setDecimal(c, (dec(a[0]).*F)());
    GUARD_END
}
} // namespace

ORV_FN(f_abs) {
    exactFn<&Decimal::abs, true>(c, n, a);
}

// POWER, LOG: exact decimals (runtime/decimal_math.cpp)
ORV_FN(f_power) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    setDecimal(c, decimalPower(dec(a[0]), dec(a[1])));
    GUARD_END
}

ORV_FN(f_log) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    setDecimal(c, decimalLog(dec(a[0]), dec(a[1])));
    GUARD_END
}

namespace {
bool numeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT || (t == SQLITE_BLOB && blobDecimal(v));
}

void extreme(sqlite3_context* c, int n, Args a, bool greatest) {
    GUARD_BEGIN
    for (int k = 0; k < n; ++k)
        if (isNull(a[k])) return sqlite3_result_null(c);
    int best = 0;
    // The first argument's type alone picks the comparison for all of them. If it is numeric,
    // every argument is compared as a Decimal and the result is a decimal; otherwise all are
    // compared as strings.
    if (numeric(a[0])) {
        Decimal bestValue = dec(a[0]);
        for (int k = 1; k < n; ++k) {
            Decimal x = dec(a[k]);
            // Strict comparison keeps the earliest of equal values.
            if (greatest ? x > bestValue : x < bestValue) bestValue = x;
        }
        return setDecimal(c, bestValue);
    }
    // Text forms are compared, and the winning argument is returned as it came in. Ties keep the
    // earlier argument.
    for (int k = 1; k < n; ++k) {
        const int cmp = str(a[k]).compare(str(a[best]));
        if (greatest ? cmp > 0 : cmp < 0) best = k;
    }
    sqlite3_result_value(c, a[best]);
    GUARD_END
}
} // namespace

ORV_FN(f_greatest) {
    extreme(c, n, a, true);
}

ORV_FN(f_least) {
    extreme(c, n, a, false);
}

namespace {
// Integer + - * while the result fits 64 bits
template <int Op> bool intOp(long long x, long long y, long long& r) {
    // Returns true, with r set, only when the operation did not overflow. Op 0 adds, 1 subtracts
    // and any other value multiplies.
    return !(Op == 0   ? __builtin_add_overflow(x, y, &r)
             : Op == 1 ? __builtin_sub_overflow(x, y, &r)
                       : __builtin_mul_overflow(x, y, &r));
}

template <int Op> Decimal decOp(const Decimal& x, const Decimal& y) {
    return Op == 0 ? x + y : Op == 1 ? x - y : x * y;
}

// + and - when an operand's type is only known at run time (binds)
void addSub(sqlite3_context* c, Args a, bool sub) {
    GUARD_BEGIN
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    auto isDate = [](sqlite3_value* v) {
        return sqlite3_value_type(v) == SQLITE_TEXT && looksLikeStorageDate(str(v));
    };
    // A text value counts as a date only if it looks like the stored date form; anything else is
    // taken as a number.
    bool d0 = isDate(a[0]), d1 = isDate(a[1]);
    if (d0 && d1) {
        if (!sub) throw OraError(975, "date + date not allowed");
        double v = dateToDays(dateArg(c, a[0])) - dateToDays(dateArg(c, a[1]));
        // date - date is a number of days, rounded to the nearest whole second through the
        // multiply by 86400 and the divide back.
        return setNumber(c, std::round(v * 86400.0) / 86400.0);
    }
    if (d0 || d1) {
        // date + number, number + date and date - number are allowed. Only number - date raises
        // error 932.
        if (d1 && sub) throw OraError(932, "inconsistent datatypes: expected NUMBER got DATE");
        DateTime d = dateArg(c, d0 ? a[0] : a[1]);
        double n = num(d0 ? a[1] : a[0]).d;
        // The number counts in days, so adding 0.5 moves the date by twelve hours.
        return setDate(c, daysToDate(dateToDays(d) + (sub ? -n : n)));
    }
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
        long long r;
        const long long x = sqlite3_value_int64(a[0]), y = sqlite3_value_int64(a[1]);
        // Integers stay integers only while the result fits 64 bits. On overflow both operands go
        // to exact decimal arithmetic.
        if (sub ? intOp<1>(x, y, r) : intOp<0>(x, y, r)) return sqlite3_result_int64(c, r);
    }
    setDecimal(c, sub ? dec(a[0]) - dec(a[1]) : dec(a[0]) + dec(a[1]));
    GUARD_END
}

// The running value of a chain of + or * (ora_nsum, ora_nprod): integers while they fit, then
// exact decimals.
struct Running {
    // isNull sticks once any term is NULL. isInt tells whether the running value is still in i;
    // otherwise it is in d.
    bool isNull = false, isInt = true;
    long long i = 0;
    Decimal d;
};

template <int Op> void step(Running& r, sqlite3_value* v) {
    // After a NULL term the remaining terms are not looked at.
    if (r.isNull) return;
    if (isNull(v)) {
        r.isNull = true;
        return;
    }
    if (r.isInt && sqlite3_value_type(v) == SQLITE_INTEGER) {
        long long out;
        if (intOp<Op>(r.i, sqlite3_value_int64(v), out)) {
            r.i = out;
            return;
        }
    }
    // On the first non-integer term or the first overflow, the integer so far moves into d, and
    // every later step stays decimal. For example, INT64_MAX followed by 1 becomes an exact
    // decimal sum.
    if (r.isInt) r.d = Decimal::fromInt(r.i);
    r.isInt = false;
    r.d = decOp<Op>(r.d, dec(v));
}

template <int Op> void chain(sqlite3_context* c, int n, Args a) {
    GUARD_BEGIN
    Running r;
    // The start is the identity of the operation: 0 for a sum and 1 for a product, so a chain with
    // no terms gives 0 or 1.
    r.i = Op == 0 ? 0 : 1;
    for (int k = 0; k < n; ++k)
        step<Op == 0 ? 0 : 2>(r, a[k]);
    if (r.isNull) return sqlite3_result_null(c);
    if (r.isInt) return sqlite3_result_int64(c, r.i);
    setDecimal(c, r.d);
    GUARD_END
}

template <int Op> void numArith(sqlite3_context* c, int, Args a) {
    GUARD_BEGIN
    int t0 = sqlite3_value_type(a[0]), t1 = sqlite3_value_type(a[1]);
    if (t0 == SQLITE_NULL || t1 == SQLITE_NULL) return sqlite3_result_null(c);
    if (t0 == SQLITE_INTEGER && t1 == SQLITE_INTEGER) {
        long long r;
        if (intOp<Op>(sqlite3_value_int64(a[0]), sqlite3_value_int64(a[1]), r))
            return sqlite3_result_int64(c, r);
    }
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    setDecimal(c, decOp<Op>(dec(a[0]), dec(a[1])));
    GUARD_END
}
} // namespace

ORV_FN(f_add) {
    (void)n;
    addSub(c, a, false);
}

ORV_FN(f_sub) {
    (void)n;
    addSub(c, a, true);
}

// A value as NUMBER(p,s) stores it: rounded to s places, at most p-s digits before the point.
ORV_FN(f_num_fit) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    const long long precision = sqlite3_value_int64(a[1]);
    const long long scale = sqlite3_value_int64(a[2]);
    Decimal r;
    // An integer with a negative scale takes the rounded path instead, so 1234 in NUMBER(5,-2)
    // becomes 1200.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && scale >= 0) {
        // With no precision, or with room for 19 or more digits before the point, any 64-bit
        // integer fits and is returned untouched.
        if (precision <= 0 || precision - scale >= 19) return sqlite3_result_value(c, a[0]);
        r = Decimal::fromInt(sqlite3_value_int64(a[0]));
    } else {
        // Non-integers are rounded to the scale first, so the precision check sees the stored
        // value.
        r = dec(a[0]).rounded(int(scale));
    }
    // Zero always fits. Any other value whose exponent plus digit count exceeds p-s raises error
    // 1438.
    if (precision > 0 && !r.isZero() && r.exponent() + r.digits() > precision - scale)
        throw OraError(1438, "value larger than specified precision allowed for this column");
    setDecimal(c, r);
    GUARD_END
}

// -x, exactly
ORV_FN(f_neg) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    // INT64_MIN has no 64-bit negation, so it is negated as a decimal.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_int64(a[0]) != INT64_MIN)
        return sqlite3_result_int64(c, -sqlite3_value_int64(a[0]));
    setDecimal(c, -dec(a[0]));
    GUARD_END
}

// The order of two numbers (-1, 0, 1), for comparisons the storage forms cannot decide
ORV_FN(f_ncmp) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
        const long long x = sqlite3_value_int64(a[0]), y = sqlite3_value_int64(a[1]);
        return sqlite3_result_int(c, x < y ? -1 : x > y ? 1 : 0);
    }
    const auto o = dec(a[0]) <=> dec(a[1]);
    sqlite3_result_int(c, o < 0 ? -1 : o > 0 ? 1 : 0);
    GUARD_END
}

namespace {
// The sort key of a whole number without building a Decimal (as Decimal::sortKey lays it out)
std::string intSortKey(long long v) {
    if (v == 0) return Decimal().sortKey();
    const bool neg = v < 0;
    // The magnitude is taken in unsigned arithmetic so that INT64_MIN works, since its positive
    // value does not fit in long long.
    const unsigned long long m = neg ? 0ull - (unsigned long long)v : (unsigned long long)v;
    char d[24];
    const auto r = std::to_chars(d, d + sizeof d, m);
    int nd = int(r.ptr - d);
    // For 1200 there are four digits, so p is 3.
    const int p = nd - 1; // the exponent of the first digit
    // Trailing zeros are dropped, keeping at least one digit, so 1200 keeps the digits 12.
    while (nd > 1 && d[nd - 1] == '0')
        --nd;
    std::string k;
    k.reserve(size_t(nd) + 4);
    k += char(Decimal::kTag);
    // The sign byte is 1 for negatives and 2 for positives, so every negative key sorts before
    // every positive one.
    k += char(neg ? 1 : 2);
    // The exponent is biased by 130 into one byte, so 1200 gets 133. For negatives it is
    // complemented, so larger magnitudes sort first.
    k += char(neg ? 255 - (p + 130) : p + 130);
    for (int i = 0; i < nd; ++i)
        k += neg ? char('0' + ('9' - d[i])) : d[i];
    // 0x3A lies above every digit character, so a shorter negative key sorts after a longer one
    // with the same prefix. -1 gives 8 then 0x3A, and -12 gives 8, 7, 0x3A, so -12 comes first.
    if (neg) k += char(0x3A);
    return k;
}
} // namespace

// A blob that sorts as the number does, whatever its storage form (ORDER BY, MIN, MAX)
ORV_FN(f_nkey) {
    GUARD_BEGIN(void) n;
    const int t = sqlite3_value_type(a[0]);
    if (t == SQLITE_NULL) return sqlite3_result_null(c);
    // A blob already holding a decimal serves as its own key.
    if (t == SQLITE_BLOB && blobDecimal(a[0])) return sqlite3_result_value(c, a[0]);
    std::string k;
    if (t == SQLITE_INTEGER) {
        k = intSortKey(sqlite3_value_int64(a[0]));
    } else if (t == SQLITE_FLOAT) {
        k = dec(a[0]).sortKey();
    } else {
        auto d = Decimal::parse(str(a[0]));
        if (!d) return sqlite3_result_value(c, a[0]); // not a number: sorts as it is
        k = d->sortKey();
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because k is freed on return.
    sqlite3_result_blob(c, k.data(), int(k.size()), SQLITE_TRANSIENT);
    GUARD_END
}

// The number a sort key stands for
ORV_FN(f_nunkey) {
    GUARD_BEGIN(void) n;
    if (sqlite3_value_type(a[0]) == SQLITE_BLOB) {
        auto p = static_cast<const unsigned char*>(sqlite3_value_blob(a[0]));
        // Only a blob that fromSortKey decodes becomes a number. Any other value, including an
        // undecodable blob, is returned unchanged.
        if (auto d = Decimal::fromSortKey(p, size_t(sqlite3_value_bytes(a[0]))))
            return setDecimal(c, *d);
    }
    sqlite3_result_value(c, a[0]);
    GUARD_END
}

ORV_FN(f_floor) {
    exactFn<&Decimal::floor, false>(c, n, a);
}
ORV_FN(f_ceil) {
    exactFn<&Decimal::ceil, false>(c, n, a);
}
ORV_FN(f_sign) {
    mathFn<dsign>(c, n, a);
}
namespace {
template <Decimal (*F)(const Decimal&)> void decimalFn(sqlite3_context* c, int, Args a) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    setDecimal(c, F(dec(a[0])));
    GUARD_END
}
} // namespace

ORV_FN(f_exp) {
    decimalFn<decimalExp>(c, n, a);
}
ORV_FN(f_sqrt) {
    decimalFn<decimalSqrt>(c, n, a);
}
ORV_FN(f_ln) {
    decimalFn<decimalLn>(c, n, a);
}
ORV_FN(f_fabs) {
    mathFn<dabs>(c, n, a);
}
ORV_FN(f_nadd) {
    numArith<0>(c, n, a);
}
ORV_FN(f_nsub) {
    numArith<1>(c, n, a);
}
ORV_FN(f_nmul) {
    numArith<2>(c, n, a);
}
// A long chain of + (or *) the compiler groups: the terms summed (multiplied) in order.
ORV_FN(f_nsum) {
    chain<0>(c, n, a);
}
ORV_FN(f_nprod) {
    chain<1>(c, n, a);
}

} // namespace orv::engine::fn

// SQL functions on numbers: ROUND, TRUNC, MOD, the math functions, GREATEST/LEAST, the
// decimal arithmetic of + - * / and the fit of a value into NUMBER(p,s).
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orv::engine::fn {

namespace {
// Rounds (half away from zero) or truncates at a decimal place on the value's 15 significant
// decimal digits, as the server's decimal numbers do: ROUND(1.005, 2) is 1.01, not 1.
double roundTo(double v, int places, bool trunc) {
    if (v == 0 || std::isnan(v) || std::isinf(v)) return v;
    char b[64];
    std::snprintf(b, sizeof b, "%.14e", std::fabs(v));
    std::string digits;
    const char* p = b;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
    long long keep = (long long)exp10 + places + 1; // digits at or above 10^-places
    if (keep >= (long long)digits.size()) return v;
    std::string kept;
    bool up = false;
    if (keep < 0) {
        kept = "0";
    } else {
        kept = keep == 0 ? "0" : digits.substr(0, size_t(keep));
        up = !trunc && digits[size_t(keep)] >= '5';
    }
    // kept holds the digits down to 10^-places
    if (up) {
        int k = int(kept.size()) - 1;
        while (k >= 0 && kept[size_t(k)] == '9')
            kept[size_t(k--)] = '0';
        if (k < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(k)];
    }
    std::string text = (v < 0 ? "-" : "") + kept + "e" + std::to_string(-places);
    return std::strtod(text.c_str(), nullptr);
}
} // namespace

ORV_FN(f_round) {
    GUARD_BEGIN
    if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(c);
    Num v = num(a[0]);
    int places = n > 1 ? int(num(a[1]).d) : 0;
    if (v.isInt && places >= 0) return sqlite3_result_int64(c, v.i);
    setNumber(c, roundTo(v.d, places, false));
    GUARD_END
}

ORV_FN(f_trunc) {
    GUARD_BEGIN
    if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(c);
    Num v = num(a[0]);
    int places = n > 1 ? int(num(a[1]).d) : 0;
    if (v.isInt && places >= 0) return sqlite3_result_int64(c, v.i);
    setNumber(c, roundTo(v.d, places, true));
    GUARD_END
}

ORV_FN(f_mod) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    Num x = num(a[0]), y = num(a[1]);
    if (y.d == 0) return sqlite3_result_value(c, a[0]);
    if (x.isInt && y.isInt) return sqlite3_result_int64(c, x.i % y.i);
    setNumber(c, x.d - y.d * std::trunc(x.d / y.d));
    GUARD_END
}

ORV_FN(f_div) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    Num x = num(a[0]), y = num(a[1]);
    if (y.d == 0) throw OraError(1476, "divisor is equal to zero");
    if (x.isInt && y.isInt && y.i != 0 && x.i % y.i == 0) return sqlite3_result_int64(c, x.i / y.i);
    setNumber(c, x.d / y.d);
    GUARD_END
}

namespace {
template <double (*F)(double)> void mathFn(sqlite3_context* c, int, Args a) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    setNumber(c, F(num(a[0]).d));
    GUARD_END
}
} // namespace

namespace {
double dfloor(double x) {
    return std::floor(x);
}
} // namespace

namespace {
double dceil(double x) {
    return std::ceil(x);
}
} // namespace

namespace {
double dabs(double x) {
    return std::fabs(x);
}
} // namespace

namespace {
double dsign(double x) {
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}
} // namespace

namespace {
double dexp(double x) {
    return std::exp(x);
}
} // namespace

namespace {
double dsqrt(double x) {
    if (x < 0) throw OraError(1428, "argument '" + numberToText(x) + "' is out of range");
    return std::sqrt(x);
}
} // namespace

namespace {
double dln(double x) {
    if (x <= 0) throw OraError(1428, "argument '" + numberToText(x) + "' is out of range");
    return std::log(x);
}
} // namespace

ORV_FN(f_abs) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    Num x = num(a[0]);
    if (x.isInt && x.i != INT64_MIN) return sqlite3_result_int64(c, x.i < 0 ? -x.i : x.i);
    setNumber(c, std::fabs(x.d));
    GUARD_END
}

ORV_FN(f_power) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    setNumber(c, std::pow(num(a[0]).d, num(a[1]).d));
    GUARD_END
}

ORV_FN(f_log) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    double b = num(a[0]).d, x = num(a[1]).d;
    if (b <= 0 || b == 1 || x <= 0) throw OraError(1428, "argument is out of range");
    setNumber(c, std::log(x) / std::log(b));
    GUARD_END
}

namespace {
void extreme(sqlite3_context* c, int n, Args a, bool greatest) {
    GUARD_BEGIN
    for (int k = 0; k < n; ++k)
        if (isNull(a[k])) return sqlite3_result_null(c);
    int best = 0;
    bool numeric =
        sqlite3_value_type(a[0]) == SQLITE_INTEGER || sqlite3_value_type(a[0]) == SQLITE_FLOAT;
    for (int k = 1; k < n; ++k) {
        int cmp;
        if (numeric) {
            double x = num(a[k]).d, y = num(a[best]).d;
            cmp = x < y ? -1 : x > y ? 1 : 0;
        } else {
            cmp = str(a[k]).compare(str(a[best]));
        }
        if (greatest ? cmp > 0 : cmp < 0) best = k;
    }
    if (numeric) {
        Num v = num(a[best]);
        if (v.isInt) return sqlite3_result_int64(c, v.i);
        return sqlite3_result_double(c, v.d);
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
// + and - when an operand's type is only known at run time (binds)
void addSub(sqlite3_context* c, Args a, bool sub) {
    GUARD_BEGIN
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    auto isDate = [](sqlite3_value* v) {
        return sqlite3_value_type(v) == SQLITE_TEXT && looksLikeStorageDate(str(v));
    };
    bool d0 = isDate(a[0]), d1 = isDate(a[1]);
    if (d0 && d1) {
        if (!sub) throw OraError(975, "date + date not allowed");
        double v = dateToDays(dateArg(c, a[0])) - dateToDays(dateArg(c, a[1]));
        return setNumber(c, std::round(v * 86400.0) / 86400.0);
    }
    if (d0 || d1) {
        if (d1 && sub) throw OraError(932, "inconsistent datatypes: expected NUMBER got DATE");
        DateTime d = dateArg(c, d0 ? a[0] : a[1]);
        double n = num(d0 ? a[1] : a[0]).d;
        return setDate(c, daysToDate(dateToDays(d) + (sub ? -n : n)));
    }
    Num x = num(a[0]), y = num(a[1]);
    if (x.isInt && y.isInt) {
        long long r;
        if (!(sub ? __builtin_sub_overflow(x.i, y.i, &r) : __builtin_add_overflow(x.i, y.i, &r)))
            return sqlite3_result_int64(c, r);
    }
    setNumber(c, sub ? x.d - y.d : x.d + y.d);
    GUARD_END
}
} // namespace

namespace {
// Arithmetic on numbers: integers exactly while they fit, otherwise doubles cut to the 15
// significant digits a decimal result would show, so that 0.1 + 0.2 = 0.3 holds.
double decimal15(double d) {
    if (d == std::floor(d) || std::isnan(d) || std::isinf(d)) return d;
    char b[40];
    std::snprintf(b, sizeof b, "%.15g", d);
    return std::strtod(b, nullptr);
}
} // namespace

namespace {
// The running value of a chain of + - * (ora_nsum, ora_nprod): integers exactly while they fit.
struct Running {
    bool isNull = false, isInt = true;
    long long i = 0;
    double d = 0;
};

template <int Op> void step(Running& r, sqlite3_value* v) {
    if (r.isNull) return;
    if (isNull(v)) {
        r.isNull = true;
        return;
    }
    if (r.isInt && sqlite3_value_type(v) == SQLITE_INTEGER) {
        long long y = sqlite3_value_int64(v), out;
        if (!(Op == 0 ? __builtin_add_overflow(r.i, y, &out) : __builtin_mul_overflow(r.i, y, &out))) {
            r.i = out;
            r.d = double(out);
            return;
        }
    }
    const double x = r.isInt ? double(r.i) : r.d;
    const double y = num(v).d;
    r.isInt = false;
    r.d = decimal15(Op == 0 ? x + y : x * y);
}

template <int Op> void chain(sqlite3_context* c, int n, Args a) {
    GUARD_BEGIN
    Running r;
    r.i = Op == 0 ? 0 : 1;
    r.d = double(r.i);
    for (int k = 0; k < n; ++k)
        step<Op>(r, a[k]);
    if (r.isNull) return sqlite3_result_null(c);
    if (r.isInt) return sqlite3_result_int64(c, r.i);
    setNumber(c, r.d);
    GUARD_END
}

template <int Op> void numArith(sqlite3_context* c, int, Args a) {
    GUARD_BEGIN
    int t0 = sqlite3_value_type(a[0]), t1 = sqlite3_value_type(a[1]);
    if (t0 == SQLITE_NULL || t1 == SQLITE_NULL) return sqlite3_result_null(c);
    if (t0 == SQLITE_INTEGER && t1 == SQLITE_INTEGER) {
        long long x = sqlite3_value_int64(a[0]), y = sqlite3_value_int64(a[1]), r;
        bool over = Op == 0   ? __builtin_add_overflow(x, y, &r)
                    : Op == 1 ? __builtin_sub_overflow(x, y, &r)
                              : __builtin_mul_overflow(x, y, &r);
        if (!over) return sqlite3_result_int64(c, r);
    }
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    double x = num(a[0]).d, y = num(a[1]).d;
    setNumber(c, decimal15(Op == 0 ? x + y : Op == 1 ? x - y : x * y));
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
    Num v = num(a[0]);
    long long precision = sqlite3_value_int64(a[1]);
    long long scale = sqlite3_value_int64(a[2]);
    double r = v.d;
    if (!(v.isInt && scale >= 0)) r = roundTo(v.d, int(scale), false);
    if (precision > 0) {
        double limit = std::pow(10.0, double(precision - scale));
        if (std::fabs(r) >= limit)
            throw OraError(1438, "value larger than specified precision allowed for this column");
    }
    if (v.isInt && scale >= 0) return sqlite3_result_int64(c, v.i);
    setNumber(c, r);
    GUARD_END
}

ORV_FN(f_floor) {
    mathFn<dfloor>(c, n, a);
}
ORV_FN(f_ceil) {
    mathFn<dceil>(c, n, a);
}
ORV_FN(f_sign) {
    mathFn<dsign>(c, n, a);
}
ORV_FN(f_exp) {
    mathFn<dexp>(c, n, a);
}
ORV_FN(f_sqrt) {
    mathFn<dsqrt>(c, n, a);
}
ORV_FN(f_ln) {
    mathFn<dln>(c, n, a);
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

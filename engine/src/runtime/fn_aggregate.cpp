// Aggregates SQLite lacks, on exact decimals: SUM and AVG, VARIANCE, STDDEV and their
// _SAMP/_POP forms (also as analytic functions, so they can leave a sliding window), and MEDIAN.
#include "runtime/fn_aggregate.h"
#include "runtime/decimal_math.h"
#include "runtime/fn_common.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace orv::engine::fn {

namespace {

// The count, sum and sum of squares, exactly; the context starts zeroed, which is the empty
// state.
struct Moments {
    long long n = 0;
    Decimal sum, sumSq;
};

// SUM and AVG: a 64-bit integer while every value is one and the total fits, then an exact
// decimal. The context starts zeroed, which is the empty state.
struct Total {
    long long n = 0;
    bool wide = false;
    long long i = 0;
    Decimal d;
};

template <bool Add> void totalStep(sqlite3_context* c, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return;
    auto* t = static_cast<Total*>(sqlite3_aggregate_context(c, sizeof(Total)));
    if (!t) return sqlite3_result_error_nomem(c);
    GUARD_BEGIN
    t->n += Add ? 1 : -1;
    if (!t->wide && sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        long long r;
        const long long x = sqlite3_value_int64(a[0]);
        if (!(Add ? __builtin_add_overflow(t->i, x, &r) : __builtin_sub_overflow(t->i, x, &r))) {
            t->i = r;
            return;
        }
    }
    if (!t->wide) {
        t->d = Decimal::fromInt(t->i);
        t->wide = true;
    }
    t->d = Add ? t->d + dec(a[0]) : t->d - dec(a[0]);
    GUARD_END
}

template <bool Avg> void totalValue(sqlite3_context* c) {
    auto* t = static_cast<Total*>(sqlite3_aggregate_context(c, 0));
    if (!t || t->n == 0) return sqlite3_result_null(c);
    GUARD_BEGIN
    if (!Avg && !t->wide) return sqlite3_result_int64(c, t->i);
    const Decimal sum = t->wide ? t->d : Decimal::fromInt(t->i);
    setDecimal(c, Avg ? sum / Decimal::fromInt(t->n) : sum);
    GUARD_END
}

enum class Spread { Variance, VarSamp, VarPop, Stddev, StddevSamp, StddevPop };

template <bool Add> void momentsStep(sqlite3_context* c, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return;
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(c, sizeof(Moments)));
    if (!m) return sqlite3_result_error_nomem(c);
    GUARD_BEGIN
    const Decimal x = dec(a[0]);
    m->n += Add ? 1 : -1;
    m->sum = Add ? m->sum + x : m->sum - x;
    m->sumSq = Add ? m->sumSq + x * x : m->sumSq - x * x;
    GUARD_END
}

template <Spread S>
void momentsValue(sqlite3_context* c) {
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(c, 0));
    if (!m || m->n == 0) return sqlite3_result_null(c);
    const bool sample = S == Spread::VarSamp || S == Spread::StddevSamp;
    const bool population = S == Spread::VarPop || S == Spread::StddevPop;
    if (sample && m->n == 1) return sqlite3_result_null(c);
    // VARIANCE and STDDEV are the sample figures, but 0 for a single row
    if (m->n == 1) return sqlite3_result_int64(c, 0);
    GUARD_BEGIN
    // (n sum(x^2) - sum(x)^2) / (n (n - 1)): one division, the only rounding for most data
    const Decimal n = Decimal::fromInt(m->n);
    Decimal v = (n * m->sumSq - m->sum * m->sum) /
                (n * (population ? n : n - Decimal::fromInt(1)));
    if (v.negative()) v = Decimal(); // the last digit's rounding
    const bool root = S == Spread::Stddev || S == Spread::StddevSamp || S == Spread::StddevPop;
    setDecimal(c, root ? decimalSqrt(v) : v);
    GUARD_END
}

template <Spread S>
void addSpread(sqlite3* db, const char* name) {
    sqlite3_create_window_function(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   momentsStep<true>, momentsValue<S>, momentsValue<S>,
                                   momentsStep<false>, nullptr);
}

// MEDIAN keeps its values; the context holds a pointer to them, freed in the final call.
struct Values {
    std::vector<Decimal>* v;
};

void medianStep(sqlite3_context* c, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return;
    auto* h = static_cast<Values*>(sqlite3_aggregate_context(c, sizeof(Values)));
    if (!h) return sqlite3_result_error_nomem(c);
    GUARD_BEGIN
    if (!h->v) h->v = new std::vector<Decimal>();
    h->v->push_back(dec(a[0]));
    GUARD_END
}

void medianFinal(sqlite3_context* c) {
    auto* h = static_cast<Values*>(sqlite3_aggregate_context(c, 0));
    if (!h || !h->v || h->v->empty()) {
        if (h) delete h->v;
        return sqlite3_result_null(c);
    }
    std::unique_ptr<std::vector<Decimal>> owned(h->v);
    h->v = nullptr;
    std::vector<Decimal>& v = *owned;
    const size_t mid = v.size() / 2;
    auto less = [](const Decimal& x, const Decimal& y) { return x < y; };
    std::nth_element(v.begin(), v.begin() + long(mid), v.end(), less);
    Decimal m = v[mid];
    if (v.size() % 2 == 0)
        m = (m + *std::max_element(v.begin(), v.begin() + long(mid), less)) / Decimal::fromInt(2);
    GUARD_BEGIN
    setDecimal(c, m);
    GUARD_END
}

} // namespace

void registerAggregateFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_window_function(db, "ora_sum", 1, flags, nullptr, totalStep<true>,
                                   totalValue<false>, totalValue<false>, totalStep<false>, nullptr);
    sqlite3_create_window_function(db, "ora_avg", 1, flags, nullptr, totalStep<true>,
                                   totalValue<true>, totalValue<true>, totalStep<false>, nullptr);
    addSpread<Spread::Variance>(db, "ora_variance");
    addSpread<Spread::VarSamp>(db, "ora_var_samp");
    addSpread<Spread::VarPop>(db, "ora_var_pop");
    addSpread<Spread::Stddev>(db, "ora_stddev");
    addSpread<Spread::StddevSamp>(db, "ora_stddev_samp");
    addSpread<Spread::StddevPop>(db, "ora_stddev_pop");
    sqlite3_create_function_v2(db, "ora_median", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               nullptr, medianStep, medianFinal, nullptr);
}

} // namespace orv::engine::fn

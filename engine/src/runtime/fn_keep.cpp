// agg(x) KEEP (DENSE_RANK FIRST|LAST ORDER BY k1, ...): the aggregate over the rows of the group
// that sort first (or last) by the keys. ora_keep(kind, last, x, k1, flags1, k2, flags2, ...)
// keeps the values of the rows tied for the best keys seen so far; flags: 1 descending,
// 2 NULLs first.
#include "runtime/fn_aggregate.h"
#include "runtime/fn_common.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace orv::engine::fn {

namespace {

// The aggregate applied to the kept rows; the binder passes it by number.
enum class Kind { Min, Max, Sum, Avg, Count, CountRows, Variance, Stddev };

struct Kept {
    Kind kind = Kind::Min;
    std::vector<sqlite3_value*> keys;   // the best keys so far
    std::vector<sqlite3_value*> values; // the values of the rows that have them
    long long rows = 0;                 // rows with the best keys (COUNT(*))
    void clearValues() {
        for (auto* v : values)
            sqlite3_value_free(v);
        values.clear();
    }
    void clear() {
        clearValues();
        for (auto* v : keys)
            sqlite3_value_free(v);
        keys.clear();
    }
};

struct Holder {
    Kept* k;
};

// Numbers (long ones too) by value and before text; text in binary order.
int compareValues(sqlite3_value* a, sqlite3_value* b) {
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    const bool da = ta == SQLITE_BLOB && blobDecimal(a), db = tb == SQLITE_BLOB && blobDecimal(b);
    if ((da || db) && (na || da) && (nb || db)) {
        const auto o = dec(a) <=> dec(b);
        return o < 0 ? -1 : o > 0 ? 1 : 0;
    }
    if (na && nb) {
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            const long long x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (na != nb) return na ? -1 : 1;
    const int la = sqlite3_value_bytes(a), lb = sqlite3_value_bytes(b);
    const void* pa = ta == SQLITE_BLOB ? sqlite3_value_blob(a) : (const void*)sqlite3_value_text(a);
    const void* pb = tb == SQLITE_BLOB ? sqlite3_value_blob(b) : (const void*)sqlite3_value_text(b);
    const int c = std::memcmp(pa, pb, size_t(std::min(la, lb)));
    if (c) return c < 0 ? -1 : 1;
    return la < lb ? -1 : la > lb ? 1 : 0;
}

// <0 when row keys a sort before b under the ORDER BY.
int compareKeys(sqlite3_value** a, const std::vector<sqlite3_value*>& b,
                const std::vector<int>& flags) {
    for (size_t i = 0; i < b.size(); ++i) {
        const bool an = isNull(a[i]), bn = isNull(b[i]);
        const bool desc = flags[i] & 1, nullsFirst = flags[i] & 2;
        int c;
        if (an || bn)
            c = an && bn ? 0 : (an ? (nullsFirst ? -1 : 1) : (nullsFirst ? 1 : -1));
        else
            c = desc ? -compareValues(a[i], b[i]) : compareValues(a[i], b[i]);
        if (c) return c;
    }
    return 0;
}

void keepStep(sqlite3_context* c, int argc, sqlite3_value** a) {
    auto* h = static_cast<Holder*>(sqlite3_aggregate_context(c, sizeof(Holder)));
    if (!h) return sqlite3_result_error_nomem(c);
    GUARD_BEGIN
    if (!h->k) h->k = new Kept();
    Kept& k = *h->k;
    k.kind = Kind(sqlite3_value_int(a[0]));
    const bool last = sqlite3_value_int(a[1]) != 0;
    const int nkeys = (argc - 3) / 2;
    std::vector<sqlite3_value*> rowKeys;
    std::vector<int> flags;
    for (int i = 0; i < nkeys; ++i) {
        rowKeys.push_back(a[3 + 2 * i]);
        flags.push_back(sqlite3_value_int(a[4 + 2 * i]));
    }
    int cmp = compareKeys(rowKeys.data(), k.keys, flags);
    if (last) cmp = -cmp;
    if (k.rows == 0) cmp = -1; // the first row
    if (cmp > 0) return;
    if (cmp < 0) {
        k.clear();
        for (auto* v : rowKeys) {
            k.keys.push_back(sqlite3_value_dup(v));
            if (!k.keys.back()) throw std::bad_alloc();
        }
        k.rows = 0;
    }
    ++k.rows;
    if (!isNull(a[2])) {
        k.values.push_back(sqlite3_value_dup(a[2]));
        if (!k.values.back()) throw std::bad_alloc();
    }
    GUARD_END
}

void keepFinal(sqlite3_context* c) {
    auto* h = static_cast<Holder*>(sqlite3_aggregate_context(c, 0));
    if (!h || !h->k) return sqlite3_result_null(c);
    struct Free {
        Holder* h;
        ~Free() {
            h->k->clear();
            delete h->k;
            h->k = nullptr;
        }
    } release{h};
    const Kept& k = *h->k;
    GUARD_BEGIN
    switch (k.kind) {
    case Kind::CountRows:
        return sqlite3_result_int64(c, k.rows);
    case Kind::Count:
        return sqlite3_result_int64(c, (long long)k.values.size());
    default:
        break;
    }
    if (k.values.empty()) return sqlite3_result_null(c);
    if (k.kind == Kind::Min || k.kind == Kind::Max) {
        sqlite3_value* best = k.values.front();
        for (auto* v : k.values) {
            const int cmp = compareValues(v, best);
            if (k.kind == Kind::Min ? cmp < 0 : cmp > 0) best = v;
        }
        return sqlite3_result_value(c, best);
    }
    bool allInt = true;
    long long isum = 0;
    long double sum = 0;
    for (auto* v : k.values) {
        const Num n = num(v);
        sum += n.d;
        if (allInt && n.isInt && !__builtin_add_overflow(isum, n.i, &isum)) continue;
        allInt = false;
    }
    const long double count = (long double)k.values.size();
    if (k.kind == Kind::Sum)
        return allInt ? sqlite3_result_int64(c, isum) : setNumber(c, double(sum));
    if (k.kind == Kind::Avg) return setNumber(c, double(sum / count));
    // VARIANCE and STDDEV: the sample figures, 0 for a single row
    if (k.values.size() == 1) return sqlite3_result_int64(c, 0);
    const long double mean = sum / count;
    long double sq = 0;
    for (auto* v : k.values) {
        const long double d = num(v).d - mean;
        sq += d * d;
    }
    const long double var = sq / (count - 1);
    setNumber(c, double(k.kind == Kind::Stddev ? std::sqrt(var) : var));
    GUARD_END
}

} // namespace

void registerKeepFunction(sqlite3* db) {
    sqlite3_create_function_v2(db, "ora_keep", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               nullptr, keepStep, keepFinal, nullptr);
}

} // namespace orv::engine::fn

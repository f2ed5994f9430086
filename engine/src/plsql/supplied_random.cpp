// DBMS_RANDOM: one generator per thread (a session's calls run on its caller's thread);
// SEED makes what follows repeatable.
#include "plsql/supplied.h"
#include "plsql/supplied_sql.h"

#include "runtime/fn_common.h"

#include <algorithm>
#include <functional>
#include <random>

namespace orv::engine {

namespace {

std::mt19937_64& generator() {
    thread_local std::mt19937_64 g{std::random_device{}()};
    return g;
}

double uniform() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator());
}

} // namespace

namespace fn {

// VALUE: [0, 1); VALUE(low, high): [low, high)
ORV_FN(f_random_value) {
    GUARD_BEGIN
    if (n == 0) return sqlite3_result_double(c, uniform());
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    const double low = num(a[0]).d, high = num(a[1]).d;
    sqlite3_result_double(c, low + (high - low) * uniform());
    GUARD_END
}

ORV_FN(f_random_normal) {
    (void)n;
    (void)a;
    sqlite3_result_double(c, std::normal_distribution<double>(0.0, 1.0)(generator()));
}

ORV_FN(f_random_random) {
    (void)n;
    (void)a;
    sqlite3_result_int64(
        c, std::uniform_int_distribution<long long>(-2147483648LL, 2147483647LL)(generator()));
}

// STRING(opt, len): U upper case letters, L lower, A mixed, X upper case and digits,
// P any printable character; anything else is U
ORV_FN(f_random_string) {
    (void)n;
    GUARD_BEGIN
    const std::string opt = isNull(a[0]) ? std::string("U") : str(a[0]);
    long long len = isNull(a[1]) ? 0 : (long long)std::floor(num(a[1]).d);
    len = std::clamp<long long>(len, 0, 4000);
    std::string chars;
    switch (opt.empty() ? 'U' : opt[0]) {
    case 'l':
    case 'L':
        chars = "abcdefghijklmnopqrstuvwxyz";
        break;
    case 'a':
    case 'A':
        chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        break;
    case 'x':
    case 'X':
        chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        break;
    case 'p':
    case 'P':
        for (char ch = ' '; ch <= '~'; ++ch)
            chars += ch;
        break;
    default:
        chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    }
    std::uniform_int_distribution<size_t> pick(0, chars.size() - 1);
    std::string out;
    for (long long i = 0; i < len; ++i)
        out += chars[pick(generator())];
    setText(c, out);
    GUARD_END
}

} // namespace fn

namespace plsql {

namespace {

void seed(SuppliedCall& c) {
    const Value v = c.in(0);
    if (auto* i = std::get_if<std::int64_t>(&v.v))
        generator().seed(std::uint64_t(*i));
    else
        generator().seed(std::hash<std::string>{}(suppliedText(v)));
}

void nothing(SuppliedCall&) {}

} // namespace

const std::vector<SuppliedProcedure>& randomProcedures() {
    static const std::vector<SuppliedProcedure> table{
        {"DBMS_RANDOM.SEED", {{"VAL"}}, seed},
        {"DBMS_RANDOM.INITIALIZE", {{"VAL"}}, seed},
        {"DBMS_RANDOM.TERMINATE", {}, nothing},
    };
    return table;
}

} // namespace plsql

} // namespace orv::engine

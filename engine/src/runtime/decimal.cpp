/*
 * Implements NUMBER arithmetic on a sign, a decimal exponent and an unsigned coefficient held in
 * kWords 64-bit words, lowest word first (value = ±coef × 10^exp). Every constructor and operator
 * ends in normalize. It turns magnitudes below 1e-130 into zero, rounds half up to the digits kept
 * below the leading one, and strips trailing zeros. Arithmetic does not raise overflow past 1e126
 * by itself; checkRange does that. Conversions go to and from text, double and a byte key whose
 * order follows numeric order.
 */
#include "runtime/decimal.h"

#include "orv/engine/engine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orv::engine {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;
using Coef = Decimal::Coef;
// Five words give 320 bits; mulSmall, addCoef and mulCoef drop any carry past the top word, so
// values must stay below 2^320.
constexpr int kWords = 5;
constexpr int kMaxPow = 96; // 10^96 < 2^320
// 10^19 is the largest power of ten below 2^64, so digits move 19 at a time.
constexpr u64 k1e19 = 10000000000000000000ull;

// Compares from the most significant word down.
int cmpCoef(const Coef& a, const Coef& b) {
    for (int i = kWords - 1; i >= 0; --i)
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

void addCoef(Coef& a, const Coef& b) {
    u64 carry = 0;
    for (int i = 0; i < kWords; ++i) {
        u128 s = u128(a.w[i]) + b.w[i] + carry;
        a.w[i] = u64(s);
        carry = u64(s >> 64);
    }
}

void subCoef(Coef& a, const Coef& b) { // a >= b
    u64 borrow = 0;
    for (int i = 0; i < kWords; ++i) {
        // The u128 difference wraps, so a set high half means this word went below zero and one is
        // borrowed from the next word.
        u128 d = u128(a.w[i]) - b.w[i] - borrow;
        a.w[i] = u64(d);
        borrow = (d >> 64) ? 1 : 0;
    }
}

void mulSmall(Coef& a, u64 m) {
    u64 carry = 0;
    for (int i = 0; i < kWords; ++i) {
        u128 p = u128(a.w[i]) * m + carry;
        a.w[i] = u64(p);
        carry = u64(p >> 64);
    }
}

// Divides from the top word down; each remainder becomes the high 64 bits of the next lower word's
// dividend. d must not be zero.
u64 divSmall(Coef& a, u64 d) { // returns the remainder
    u128 r = 0;
    for (int i = kWords - 1; i >= 0; --i) {
        u128 cur = (r << 64) | a.w[i];
        a.w[i] = u64(cur / d);
        r = cur % d;
    }
    return u64(r);
}

// Schoolbook product cut to kWords words: partial products that would land at word kWords or above
// are never formed.
Coef mulCoef(const Coef& a, const Coef& b) {
    Coef r;
    for (int i = 0; i < kWords; ++i) {
        if (!a.w[i]) continue;
        u64 carry = 0;
        for (int j = 0; i + j < kWords; ++j) {
            u128 p = u128(a.w[i]) * b.w[j] + r.w[i + j] + carry;
            r.w[i + j] = u64(p);
            carry = u64(p >> 64);
        }
    }
    return r;
}

// Position of the highest set bit plus one, e.g. 5 gives 3; zero gives 0.
int bitLength(const Coef& a) {
    for (int i = kWords - 1; i >= 0; --i)
        if (a.w[i]) return i * 64 + 64 - __builtin_clzll(a.w[i]);
    return 0;
}

// q = a / b, r = a % b (binary long division; only for divisors past 64 bits)
void divCoef(const Coef& a, const Coef& b, Coef& q, Coef& r) {
    q = Coef{};
    r = Coef{};
    // Shifts a into r one bit at a time from the top; whenever r reaches b, b is subtracted and
    // that quotient bit is set.
    for (int bit = bitLength(a) - 1; bit >= 0; --bit) {
        u64 carry = (a.w[bit / 64] >> (bit % 64)) & 1;
        for (int i = 0; i < kWords; ++i) {
            u64 out = r.w[i] >> 63;
            r.w[i] = (r.w[i] << 1) | carry;
            carry = out;
        }
        if (cmpCoef(r, b) >= 0) {
            subCoef(r, b);
            q.w[bit / 64] |= u64(1) << (bit % 64);
        }
    }
}

// The table of 10^0 through 10^96 is built on the first call and then reused.
const Coef* powers() {
    static const auto table = [] {
        static Coef t[kMaxPow + 1];
        t[0].w[0] = 1;
        for (int k = 1; k <= kMaxPow; ++k) {
            t[k] = t[k - 1];
            mulSmall(t[k], 10);
        }
        return t;
    }();
    return table;
}

int digitsOf(u64 v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

int numDigits(const Coef& c) {
    if (c.small()) return c.w[0] ? digitsOf(c.w[0]) : 0;
    const Coef* p = powers();
    int k = bitLength(c) * 1233 >> 12; // about bits * log10(2), never more than the digits
    if (k > kMaxPow) k = kMaxPow;
    // The estimate is raised while c ≥ 10^k, so k ends as the digit count. For example, 10^20 has
    // 67 bits, k starts at 20 and c ≥ 10^20 makes it 21.
    while (k < kMaxPow && cmpCoef(c, p[k]) >= 0)
        ++k;
    return k;
}

// Steps of 10^19 and then one smaller step, because each mulSmall factor must fit in one word.
void mulPow10(Coef& c, int k) {
    while (k >= 19) {
        mulSmall(c, k1e19);
        k -= 19;
    }
    if (k > 0) mulSmall(c, powers()[k].w[0]);
}

void divPow10(Coef& c, int k) { // truncating
    while (k >= 19) {
        divSmall(c, k1e19);
        k -= 19;
    }
    if (k > 0) divSmall(c, powers()[k].w[0]);
}

// Rounds down to an even number, negatives included: floorEven(5) = 4, floorEven(-3) = -4.
int floorEven(int p) {
    return p - (((p % 2) + 2) % 2);
}

// Digits come 19 at a time from the low end. Every chunk except the most significant is
// zero-padded to 19 digits, so 10^19 prints as '1' followed by nineteen zeros.
std::string coefDigits(Coef c) {
    if (c.zero()) return "0";
    std::string out;
    while (!c.zero()) {
        u64 chunk = divSmall(c, k1e19);
        char b[24];
        auto [e, ec] = std::to_chars(b, b + sizeof b, chunk);
        std::string part(b, e);
        if (!c.zero()) part.insert(0, 19 - part.size(), '0');
        out.insert(0, part);
    }
    return out;
}

// Expects only ASCII digits. Reads up to 19 at a time and shifts the running value up by 10^n
// before adding each chunk.
Coef coefFromDigits(std::string_view ds) {
    Coef c;
    size_t i = 0;
    while (i < ds.size()) {
        const size_t n = std::min<size_t>(19, ds.size() - i);
        u64 chunk = 0;
        for (size_t k = 0; k < n; ++k)
            chunk = chunk * 10 + u64(ds[i + k] - '0');
        mulSmall(c, powers()[n].w[0]);
        Coef add;
        add.w[0] = chunk;
        addCoef(c, add);
        i += n;
    }
    return c;
}

} // namespace

Decimal Decimal::make(bool neg, int exp, const Coef& c) {
    Decimal d;
    d.neg_ = neg;
    d.exp_ = exp;
    d.coef_ = c;
    d.normalize();
    return d;
}

Decimal Decimal::fromInt(std::int64_t v) {
    Decimal d;
    d.neg_ = v < 0;
    // The magnitude is formed in unsigned arithmetic, so INT64_MIN negates without overflow.
    d.coef_.w[0] = v < 0 ? u64(0) - u64(v) : u64(v);
    d.normalize();
    return d;
}

int Decimal::digits() const {
    return numDigits(coef_);
}

void Decimal::normalize() {
    if (coef_.zero()) {
        neg_ = false;
        exp_ = 0;
        return;
    }
    const int nd = numDigits(coef_);
    // p is the exponent of the leading digit: coefficient 12345 with exp -2 (123.45) gives p = 2.
    const int p = exp_ + nd - 1;
    if (p < -130) { // below the smallest NUMBER: zero
        *this = Decimal();
        return;
    }
    // Digits below 10^low are dropped, which keeps 39 or 40 significant digits depending on the
    // parity of p. For example, p = 2 gives low = -36 and keeps 39 digits.
    const int low = floorEven(p) - 38;
    if (exp_ < low) {
        const int k = low - exp_;
        // With k > nd even the rounding digit is zero, so the result is zero. With k == nd the
        // leading digit can still round up to one unit at low.
        if (k > nd) {
            *this = Decimal();
            return;
        }
        // All but one of the dropped digits are cut, and that last one decides half-up rounding:
        // dropping two digits from 1256 gives 125, then 12 with remainder 5, then 13.
        divPow10(coef_, k - 1);
        const u64 r = divSmall(coef_, 10);
        if (r >= 5) {
            Coef one;
            one.w[0] = 1;
            addCoef(coef_, one);
        }
        exp_ = low;
        // Happens when k equals nd and the leading digit is below 5.
        if (coef_.zero()) {
            *this = Decimal();
            return;
        }
    }
    // trailing zeros off: one form per value
    if (coef_.small()) {
        u64 v = coef_.w[0];
        // v is not zero here, so the loop ends.
        while (v % 10 == 0) {
            v /= 10;
            ++exp_;
        }
        coef_.w[0] = v;
        return;
    }
    // A copy is divided by ten and kept only while the remainder is zero.
    for (;;) {
        Coef t = coef_;
        if (divSmall(t, 10) != 0) break;
        coef_ = t;
        ++exp_;
    }
}

bool Decimal::toInt(std::int64_t& out) const {
    // After normalize, a negative exponent means a nonzero fractional digit, so the value is not a
    // whole number.
    if (exp_ < 0) return false;
    if (isZero()) {
        out = 0;
        return true;
    }
    if (!coef_.small() || exp_ > 18) return false;
    // A one-word coefficient times at most 10^18 stays below 2^124, so v cannot wrap before the
    // limit check.
    u128 v = coef_.w[0];
    for (int k = 0; k < exp_; ++k)
        v *= 10;
    // The negative limit is one larger, so -2^63 fits.
    const u128 limit = neg_ ? u128(1) << 63 : (u128(1) << 63) - 1;
    if (v > limit) return false;
    out = neg_ ? std::int64_t(u64(0) - u64(v)) : std::int64_t(u64(v));
    return true;
}

double Decimal::toDouble() const {
    static const double kPow[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (coef_.small() && coef_.w[0] < (u64(1) << 53) && exp_ >= -22 && exp_ <= 22) {
        // both exact, so one correctly rounded operation
        double m = double(coef_.w[0]);
        double r = exp_ >= 0 ? m * kPow[exp_] : m / kPow[-exp_];
        return neg_ ? -r : r;
    }
    // Otherwise the full digit string is handed to strtod, e.g. '-12345e-30'.
    std::string s = (neg_ ? "-" : "") + coefDigits(coef_) + "e" + std::to_string(exp_);
    return std::strtod(s.c_str(), nullptr);
}

std::optional<Decimal> Decimal::fromDouble(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    // Whole values below 9.2e18 fit int64 and convert exactly through fromInt. Other values use
    // to_chars' shortest round-trip text, so 0.1 becomes 0.1 and not its binary expansion.
    if (d == std::floor(d) && std::fabs(d) < 9.2e18) return fromInt(std::int64_t(d));
    char b[40];
    auto [e, ec] = std::to_chars(b, b + sizeof b, d);
    return parse(std::string_view(b, size_t(e - b)));
}

// Accepts surrounding blanks, a sign, digits with at most one point and an optional exponent.
// Anything else, such as '.', '-' or 'e5', gives nullopt.
std::optional<Decimal> Decimal::parse(std::string_view t) {
    size_t b = 0, e = t.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (b < e && blank(t[b]))
        ++b;
    while (e > b && blank(t[e - 1]))
        --e;
    if (b == e) return std::nullopt;
    bool neg = false;
    if (t[b] == '+' || t[b] == '-') neg = t[b++] == '-';
    std::string ds; // significant digits
    bool any = false, dot = false;
    long long pointShift = 0; // digits after the point among ds (and skipped zeros)
    size_t k = b;
    for (; k < e; ++k) {
        const char c = t[k];
        if (c >= '0' && c <= '9') {
            any = true;
            if (dot) ++pointShift;
            // Leading zeros are skipped but still count toward pointShift, so '0.05' gives ds '5'
            // with pointShift 2, i.e. 5e-2.
            if (ds.empty() && c == '0') continue;
            ds += c;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (!any) return std::nullopt;
    long long ex = 0;
    if (k < e && (t[k] == 'e' || t[k] == 'E')) {
        ++k;
        bool eneg = false;
        if (k < e && (t[k] == '+' || t[k] == '-')) eneg = t[k++] == '-';
        if (k >= e || t[k] < '0' || t[k] > '9') return std::nullopt;
        for (; k < e && t[k] >= '0' && t[k] <= '9'; ++k)
            if (ex < 100000) ex = ex * 10 + (t[k] - '0');
        if (eneg) ex = -ex;
    }
    if (k != e) return std::nullopt;
    if (ds.empty()) return Decimal();
    long long exp = ex - pointShift;
    // keep what Oracle's precision keeps before building the coefficient
    const long long p = exp + (long long)ds.size() - 1;
    if (p > 1000) {
        Decimal big;
        big.coef_.w[0] = 1;
        big.exp_ = 1000;
        return big; // beyond any NUMBER: checkRange refuses it
    }
    if (p < -130) return Decimal();
    const long long low = floorEven(int(p)) - 38;
    bool up = false;
    // Digits below low are cut before coefFromDigits builds the coefficient, so long inputs never
    // need more words. The first cut digit rounds half up.
    if (exp < low) {
        const size_t keep = size_t(p - low + 1);
        up = ds[keep] >= '5';
        ds.resize(keep);
        exp = low;
    }
    Decimal d;
    d.neg_ = neg;
    d.exp_ = int(exp);
    d.coef_ = coefFromDigits(ds);
    if (up) {
        Coef one;
        one.w[0] = 1;
        addCoef(d.coef_, one);
    }
    d.normalize();
    return d;
}

// The leading-digit exponent is 126 or more exactly when the magnitude is at least 1e126.
void Decimal::checkRange() const {
    if (!isZero() && exp_ + digits() - 1 >= 126) throw OraError(1426, "numeric overflow");
}

// Uses fixed notation unless that is wider than 64 characters. For example, 12345 with exp -7
// gives p = -3 and '.0012345', with no zero before the point.
std::string Decimal::toText() const {
    if (isZero()) return "0";
    const std::string ds = coefDigits(coef_);
    const int nd = int(ds.size());
    const int p = exp_ + nd - 1;
    std::string s;
    if (exp_ >= 0)
        s = ds + std::string(size_t(exp_), '0');
    else if (p >= 0)
        s = ds.substr(0, size_t(p + 1)) + "." + ds.substr(size_t(p + 1));
    else
        s = "." + std::string(size_t(-p - 1), '0') + ds;
    if (s.size() + (neg_ ? 1 : 0) > 64) { // too wide for fixed notation
        s = ds.substr(0, 1);
        if (nd > 1) s += "." + ds.substr(1);
        char e[16];
        // Scientific form with at least two exponent digits, e.g. 1.5E+70.
        std::snprintf(e, sizeof e, "E%c%02d", p < 0 ? '-' : '+', p < 0 ? -p : p);
        s += e;
    }
    return neg_ ? "-" + s : s;
}

// Rounds to fracDigits places and then pads: 1.5 with 3 gives '1.500', and 0.05 with 1 rounds to
// 0.1 and prints '0.1'. A negative fracDigits rounds to tens or hundreds and prints no point.
std::string Decimal::toPlain(int fracDigits) const {
    const Decimal r = rounded(fracDigits);
    std::string ds = coefDigits(r.coef_);
    int e = r.exp_;
    if (r.isZero()) e = 0;
    if (e > 0) {
        ds += std::string(size_t(e), '0');
        e = 0;
    }
    // now value = ds * 10^e with e <= 0
    const size_t frac = size_t(-e);
    // Pads so that at least one integer digit remains: ds '5' with frac 3 becomes '0005', split
    // into '0' and '005'.
    if (ds.size() <= frac) ds.insert(0, frac - ds.size() + 1, '0');
    std::string ip = ds.substr(0, ds.size() - frac), fp = ds.substr(ds.size() - frac);
    fp.resize(size_t(fracDigits > 0 ? fracDigits : 0), '0');
    std::string s = (r.neg_ ? "-" : "") + ip;
    if (fracDigits > 0) s += "." + fp;
    return s;
}

// Builds a key whose byte order follows numeric order: tag, sign byte (1 negative, 2 positive),
// leading-digit exponent biased by 130 (0 to 255 for the NUMBER range), then ASCII digits. For
// negatives the exponent byte and every digit are complemented, so larger magnitudes sort lower.
std::string Decimal::toBlob() const {
    const std::string ds = coefDigits(coef_);
    const int p = exp_ + int(ds.size()) - 1;
    std::string b;
    b.reserve(ds.size() + 4);
    b += char(kTag);
    b += char(neg_ ? 1 : 2);
    const int eb = p + 130;
    b += char(neg_ ? 255 - eb : eb);
    for (char c : ds)
        b += neg_ ? char('0' + ('9' - c)) : c;
    if (neg_) b += char(0x3A); // a shorter negative sorts after a longer one
    return b;
}

namespace {
// above every negative key (their exponent byte is at most 0xFF, then a digit) and below
// every positive one (sign byte 2)
const unsigned char kZeroKey[] = {Decimal::kTag, 1, 0xFF, 0xFF};
} // namespace

std::string Decimal::sortKey() const {
    // Zero would give toBlob's digit '0', so it takes the fixed key instead.
    if (isZero()) return std::string(reinterpret_cast<const char*>(kZeroKey), sizeof kZeroKey);
    return toBlob();
}

std::optional<Decimal> Decimal::fromSortKey(const unsigned char* p, size_t n) {
    if (n == sizeof kZeroKey && std::memcmp(p, kZeroKey, n) == 0) return Decimal();
    return fromBlob(p, n);
}

std::optional<Decimal> Decimal::fromBlob(const unsigned char* p, size_t n) {
    // Inverse of toBlob: a negative key must end with the 0x3A terminator, every body byte must be
    // a digit, and at most 40 digits are accepted.
    if (!isBlob(p, n) || (p[1] != 1 && p[1] != 2)) return std::nullopt;
    const bool neg = p[1] == 1;
    const int eb = neg ? 255 - p[2] : p[2];
    size_t end = n;
    if (neg) {
        if (p[n - 1] != 0x3A) return std::nullopt;
        --end;
    }
    std::string ds;
    for (size_t i = 3; i < end; ++i) {
        unsigned char c = p[i];
        if (c < '0' || c > '9') return std::nullopt;
        ds += neg ? char('0' + ('9' - c)) : char(c);
    }
    if (ds.empty() || ds.size() > 40) return std::nullopt;
    Decimal d;
    d.neg_ = neg;
    // eb - 130 is the leading-digit exponent; subtracting the digits after the first gives exp_.
    // For example, eb 132 with '15' means 150, stored as 15 with exp_ 1.
    d.exp_ = eb - 130 - int(ds.size()) + 1;
    d.coef_ = coefFromDigits(ds);
    d.normalize();
    return d;
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    if (!d.isZero()) d.neg_ = !d.neg_;
    return d;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    if (a.isZero()) return b;
    if (b.isZero()) return a;
    // the common case: coefficients of one word at the same scale
    if (a.coef_.small() && b.coef_.small() && a.exp_ == b.exp_) {
        Coef c;
        if (a.neg_ == b.neg_) {
            // The sum of two words can need a second word, so the high half goes to w[1].
            u128 s = u128(a.coef_.w[0]) + b.coef_.w[0];
            c.w[0] = u64(s);
            c.w[1] = u64(s >> 64);
            return Decimal::make(a.neg_, a.exp_, c);
        }
        // With opposite signs the larger magnitude gives the sign; equal magnitudes give zero,
        // which make turns positive.
        const bool aBig = a.coef_.w[0] >= b.coef_.w[0];
        c.w[0] = aBig ? a.coef_.w[0] - b.coef_.w[0] : b.coef_.w[0] - a.coef_.w[0];
        return Decimal::make(aBig ? a.neg_ : b.neg_, a.exp_, c);
    }
    const int pa = a.exp_ + a.digits() - 1, pb = b.exp_ + b.digits() - 1;
    // an operand wholly below the other's precision changes nothing
    if (pa - pb > 45) return a;
    if (pb - pa > 45) return b;
    // Both coefficients are scaled to the smaller exponent so their digits line up: 1.5 (15e-1)
    // plus 2 (2e0) adds 15 and 20 at exp -1.
    const int e = std::min(a.exp_, b.exp_);
    Coef x = a.coef_, y = b.coef_;
    mulPow10(x, a.exp_ - e);
    mulPow10(y, b.exp_ - e);
    if (a.neg_ == b.neg_) {
        addCoef(x, y);
        return Decimal::make(a.neg_, e, x);
    }
    if (cmpCoef(x, y) >= 0) {
        subCoef(x, y);
        return Decimal::make(a.neg_, e, x);
    }
    subCoef(y, x);
    return Decimal::make(b.neg_, e, y);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    return a + (-b);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    if (a.isZero() || b.isZero()) return Decimal();
    Coef c;
    if (a.coef_.small() && b.coef_.small()) {
        u128 p = u128(a.coef_.w[0]) * b.coef_.w[0];
        c.w[0] = u64(p);
        c.w[1] = u64(p >> 64);
    } else {
        c = mulCoef(a.coef_, b.coef_);
    }
    // Exponent sums above 1000 return the same 1e1000 value that parse gives, which checkRange
    // refuses.
    if (a.exp_ + b.exp_ > 1000) return Decimal::make(false, 1000, Coef{{1}}); // overflows
    return Decimal::make(a.neg_ != b.neg_, a.exp_ + b.exp_, c);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    if (b.isZero()) throw OraError(1476, "divisor is equal to zero");
    if (a.isZero()) return Decimal();
    const int da = a.digits(), db = b.digits();
    // 42 digits of quotient at least: the last ones decide the rounding
    const int k = std::max(0, 42 + db - da);
    Coef x = a.coef_;
    // Example: 1/3 has da = db = 1, so k = 42. 10^42/3 gives 42 threes at exp -42, and make keeps
    // 40 of them, rounded.
    mulPow10(x, k);
    Coef q, r;
    if (b.coef_.small()) {
        q = x;
        divSmall(q, b.coef_.w[0]);
    } else {
        divCoef(x, b.coef_, q, r);
    }
    return Decimal::make(a.neg_ != b.neg_, a.exp_ - k - b.exp_, q);
}

// Compares sign first, then leading-digit exponent, and the aligned coefficients only when both
// match; the magnitude result is flipped for negatives.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    const int sa = a.isZero() ? 0 : a.neg_ ? -1 : 1;
    const int sb = b.isZero() ? 0 : b.neg_ ? -1 : 1;
    if (sa != sb) return sa <=> sb;
    if (sa == 0) return std::strong_ordering::equal;
    const int pa = a.exp_ + a.digits() - 1, pb = b.exp_ + b.digits() - 1;
    int mag;
    if (pa != pb) {
        mag = pa < pb ? -1 : 1;
    } else {
        Coef x = a.coef_, y = b.coef_;
        const int e = std::min(a.exp_, b.exp_);
        mulPow10(x, a.exp_ - e);
        mulPow10(y, b.exp_ - e);
        mag = cmpCoef(x, y);
    }
    if (sa < 0) mag = -mag;
    return mag <=> 0;
}

// Keeps the digits at 10^low and above, rounding the magnitude half up unless trunc is set. For
// example, 2.675 (2675e-3) at low -2 becomes 268e-2.
Decimal Decimal::roundAt(int low, bool trunc) const {
    if (exp_ >= low || isZero()) return *this;
    const int k = low - exp_;
    const int nd = digits();
    if (k > nd) return Decimal();
    Coef c = coef_;
    divPow10(c, k - 1);
    const u64 r = divSmall(c, 10);
    if (!trunc && r >= 5) {
        Coef one;
        one.w[0] = 1;
        addCoef(c, one);
    }
    return make(neg_, low, c);
}

Decimal Decimal::rounded(int places) const {
    // Beyond ±200 places the answer needs no work: either every digit is kept, or the rounding
    // point lies above any NUMBER and gives zero.
    if (places > 200) return *this;
    if (places < -200) return Decimal();
    return roundAt(-places, false);
}

Decimal Decimal::truncated(int places) const {
    if (places > 200) return *this;
    if (places < -200) return Decimal();
    return roundAt(-places, true);
}

Decimal Decimal::floor() const {
    Decimal t = truncated(0);
    // Truncation moves negatives toward zero, so one is subtracted when a fraction was cut: -2.5
    // gives -3.
    if (neg_ && t != *this) t = t - fromInt(1);
    return t;
}

Decimal Decimal::ceil() const {
    Decimal t = truncated(0);
    if (!neg_ && t != *this) t = t + fromInt(1);
    return t;
}

Decimal Decimal::abs() const {
    Decimal d = *this;
    d.neg_ = false;
    return d;
}

// Computes x - y*trunc(x/y), so the result takes x's sign; y = 0 returns x unchanged.
Decimal Decimal::mod(const Decimal& y) const {
    if (y.isZero()) return *this;
    return *this - y * (*this / y).truncated(0);
}

// Square-and-multiply over |n|: n = 5 (binary 101) multiplies acc by x, squares base to x^2 and
// then x^4, and multiplies again, giving x^5. The accumulator is range-checked after each
// multiply, so overflow raises ORA-01426 early. A negative n takes the reciprocal at the end.
Decimal Decimal::powInt(long long n) const {
    if (n == 0) return fromInt(1);
    if (isZero()) {
        if (n < 0) throw OraError(1476, "divisor is equal to zero");
        return Decimal();
    }
    // The magnitude is formed in unsigned arithmetic, so the most negative long long does not
    // overflow.
    unsigned long long m = n < 0 ? 0ull - (unsigned long long)n : (unsigned long long)n;
    Decimal base = *this, acc = fromInt(1);
    while (m) {
        if (m & 1) {
            acc = acc * base;
            acc.checkRange();
        }
        m >>= 1;
        if (m) {
            base = base * base;
            if (!base.isZero() && base.exp_ + base.digits() - 1 >= 126 && n > 0)
                base.checkRange();
        }
    }
    if (n < 0) return fromInt(1) / acc;
    return acc;
}

} // namespace orv::engine

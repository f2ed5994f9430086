/*
 * Computes NUMBER's square root, exp, ln, log, power, and the circular and hyperbolic functions
 * and their inverses. Each argument is carried through its text into Fix, a wider signed
 * fixed-point form with 63 decimals. Series or Newton steps run there, and the result's text is
 * parsed back into a Decimal. Arguments are reduced first: exp splits off multiples of ln 10, ln
 * and sqrt split off a power of ten, sin/cos/tan reduce to within pi/4 of a multiple of pi/2, and
 * atan halves its angle three times. Tiny arguments take a short series in Decimal arithmetic,
 * circular arguments of 1E15 and above fall back to double, and errors throw OraError with the
 * server's codes.
 */
#include "runtime/decimal_math.h"

#include "orv/engine/engine.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orv::engine {

namespace {

// A signed fixed-point number: limbs of base 10^9, little-endian, the low kFrac of them below
// the point. Products are truncated; 63 decimals leave 20 to spare beyond NUMBER's 40 digits.
constexpr int kFrac = 7;
// Count of decimals below the point: fromText scales its input by 10^63, and toText puts the point
// before the last 63 digits.
constexpr int kFracDigits = kFrac * 9;
constexpr std::uint64_t kBase = 1000000000;

// Zero is the empty limb vector. Every operation ends with trim, so the top limb is nonzero, and
// cmpMag relies on that when it compares by limb count.
struct Fix {
    bool neg = false;
    std::vector<std::uint32_t> l;
    bool zero() const { return l.empty(); }
};

// Clearing the sign when no limbs remain keeps a negative zero from arising.
void trim(Fix& a) {
    while (!a.l.empty() && a.l.back() == 0)
        a.l.pop_back();
    if (a.l.empty()) a.neg = false;
}

// Compares magnitudes only. Between trimmed values, more limbs means larger; otherwise limbs are
// compared from the top down.
int cmpMag(const Fix& a, const Fix& b) {
    if (a.l.size() != b.l.size()) return a.l.size() < b.l.size() ? -1 : 1;
    for (size_t i = a.l.size(); i-- > 0;)
        if (a.l[i] != b.l[i]) return a.l[i] < b.l[i] ? -1 : 1;
    return 0;
}

// With equal signs the magnitudes add with carry. Otherwise the smaller magnitude is taken from
// the larger, and the result keeps the larger's sign; the final borrow is always zero because x >=
// y. Equal magnitudes give zero.
Fix add(const Fix& a, const Fix& b) {
    Fix r;
    const size_t n = std::max(a.l.size(), b.l.size());
    if (a.neg == b.neg) {
        r.neg = a.neg;
        std::uint64_t carry = 0;
        for (size_t i = 0; i < n; ++i) {
            const std::uint64_t s = carry + (i < a.l.size() ? a.l[i] : 0) + (i < b.l.size() ? b.l[i] : 0);
            r.l.push_back(std::uint32_t(s % kBase));
            carry = s / kBase;
        }
        if (carry) r.l.push_back(std::uint32_t(carry));
    } else {
        const bool aBig = cmpMag(a, b) >= 0;
        const Fix& x = aBig ? a : b;
        const Fix& y = aBig ? b : a;
        r.neg = x.neg;
        std::int64_t borrow = 0;
        for (size_t i = 0; i < n; ++i) {
            std::int64_t d = std::int64_t(i < x.l.size() ? x.l[i] : 0) -
                             (i < y.l.size() ? y.l[i] : 0) - borrow;
            borrow = d < 0;
            if (d < 0) d += std::int64_t(kBase);
            r.l.push_back(std::uint32_t(d));
        }
    }
    trim(r);
    return r;
}

Fix negate(Fix a) {
    if (!a.zero()) a.neg = !a.neg;
    return a;
}

Fix sub(const Fix& a, const Fix& b) {
    return add(a, negate(b));
}

// Schoolbook product in base 10^9. Each t stays below 2^64, since (10^9-1)^2 plus two values below
// 10^9 is about 10^18.
Fix mul(const Fix& a, const Fix& b) {
    Fix r;
    if (a.zero() || b.zero()) return r;
    std::vector<std::uint64_t> p(a.l.size() + b.l.size(), 0);
    for (size_t i = 0; i < a.l.size(); ++i) {
        std::uint64_t carry = 0;
        for (size_t j = 0; j < b.l.size(); ++j) {
            const std::uint64_t t = p[i + j] + std::uint64_t(a.l[i]) * b.l[j] + carry;
            p[i + j] = t % kBase;
            carry = t / kBase;
        }
        p[i + b.l.size()] = carry;
    }
    // The product carries 14 fractional limbs. Dropping the low kFrac of them returns to 7 and
    // truncates the magnitude.
    for (size_t i = kFrac; i < p.size(); ++i)
        r.l.push_back(std::uint32_t(p[i]));
    r.neg = a.neg != b.neg;
    trim(r);
    return r;
}

// x * m + carry stays below 10^9 * 2^32, so it fits 64 bits. The last carry can exceed one limb,
// hence the loop.
Fix mulSmall(const Fix& a, std::uint32_t m) {
    Fix r;
    r.neg = a.neg;
    std::uint64_t carry = 0;
    for (std::uint32_t x : a.l) {
        const std::uint64_t t = std::uint64_t(x) * m + carry;
        r.l.push_back(std::uint32_t(t % kBase));
        carry = t / kBase;
    }
    while (carry) {
        r.l.push_back(std::uint32_t(carry % kBase));
        carry /= kBase;
    }
    trim(r);
    return r;
}

// Long division from the top limb. The remainder is dropped, so the quotient truncates, and rem *
// kBase + limb stays below d * 10^9.
Fix divSmall(const Fix& a, std::uint32_t d) {
    Fix r = a;
    std::uint64_t rem = 0;
    for (size_t i = r.l.size(); i-- > 0;) {
        const std::uint64_t cur = rem * kBase + r.l[i];
        r.l[i] = std::uint32_t(cur / d);
        rem = cur % d;
    }
    trim(r);
    return r;
}

// "-12.5", ".5", "1.5E+20", "3e-7"; shift moves the point that many places to the left
Fix fromText(const std::string& s, int shift = 0) {
    // Example "-12.5": frac 1 and scale 62 give "125" followed by 62 zeros, which is 12.5 * 10^63.
    // Digits past the 63rd decimal are cut off, and text with no digits gives zero.
    Fix r;
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    std::string digits;
    long long frac = 0;
    bool dot = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (dot) ++frac;
        } else if (c == '.') {
            dot = true;
        } else {
            break;
        }
    }
    long long ex = 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) ex = std::atoll(s.c_str() + i + 1);
    // the integer value * 10^kFracDigits
    const long long scale = ex - frac - shift + kFracDigits;
    if (scale >= 0)
        digits.append(size_t(scale), '0');
    else if (size_t(-scale) >= digits.size())
        digits.clear();
    else
        digits.resize(digits.size() - size_t(-scale));
    // Cuts the digit string into 9-digit groups from the right, lowest limb first.
    for (size_t end = digits.size(); end > 0;) {
        const size_t begin = end >= 9 ? end - 9 : 0;
        r.l.push_back(std::uint32_t(std::strtoul(digits.substr(begin, end - begin).c_str(), nullptr, 10)));
        end = begin;
    }
    r.neg = neg;
    trim(r);
    return r;
}

// The top limb prints unpadded and lower limbs as 9 digits. Padding leaves at least one digit
// before the point, so zero prints as "0." and 63 zeros.
std::string toText(const Fix& a) {
    std::string d;
    for (size_t i = a.l.size(); i-- > 0;) {
        char b[16];
        std::snprintf(b, sizeof b, i + 1 == a.l.size() ? "%u" : "%09u", a.l[i]);
        d += b;
    }
    if (d.size() <= size_t(kFracDigits)) d.insert(0, size_t(kFracDigits) + 1 - d.size(), '0');
    d.insert(d.size() - size_t(kFracDigits), ".");
    return (a.neg ? "-" : "") + d;
}

Fix fromInt(long long v) {
    return fromText(std::to_string(v));
}

// Seventeen significant digits are enough for the double to round-trip. The text may carry an
// exponent such as "1e+20", which fromText reads.
Fix fromDouble(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return fromText(b);
}

double toDouble(const Fix& a) {
    return std::strtod(toText(a).c_str(), nullptr);
}

// ln 10 to 79 decimals
const Fix& ln10() {
    // Built once on first use. fromText keeps 63 of the 79 decimals.
    static const Fix v = fromText(
        "2.3025850929940456840179914546843642076011014886287729760333279009675726096773525");
    return v;
}

// The place of x's first digit: x = m * 10^p with 1 <= m < 10
int leadingPlace(const Decimal& x) {
    // Example: 0.05, held as coefficient 5 with exponent -2 and 1 digit, gives -2.
    return x.exponent() + x.digits() - 1;
}

// e^r for |r| of a few units: r / 2^12 in the series, then squared back
Fix expSmall(const Fix& r) {
    // Dividing by 4096 makes the terms shrink fast. The loop ends when a term truncates to zero.
    // Each of the 12 squarings doubles the relative error, about 4096 times in all, so roughly 4
    // of the 63 decimals are spent.
    constexpr int kHalvings = 12;
    const Fix t = divSmall(r, 1u << kHalvings);
    Fix one = fromInt(1), sum = one, term = one;
    for (std::uint32_t n = 1; n < 400; ++n) {
        term = divSmall(mul(term, t), n);
        if (term.zero()) break;
        sum = add(sum, term);
    }
    for (int k = 0; k < kHalvings; ++k)
        sum = mul(sum, sum);
    return sum;
}

// e^t as a NUMBER: t = k ln 10 + r, so e^t = e^r * 10^k
Decimal expOf(const Fix& t) {
    const double td = toDouble(t);
    // e^291 is about 10^126.4, so between 126 ln 10 (about 290.1) and 291 it is checkRange below
    // that throws.
    if (td > 291) throw OraError(1426, "numeric overflow");
    if (td < -302) return Decimal(); // below the smallest NUMBER
    // Example t = 5: k = round(2.17) = 2, r = 5 - 4.6052 = 0.3948, and e^r is about 1.4841, whose
    // text with "E2" parses to 148.41.
    const long long k = std::llround(td / 2.302585092994046);
    Fix kl = mulSmall(ln10(), std::uint32_t(k < 0 ? -k : k));
    if (k < 0) kl = negate(kl);
    const Fix e = expSmall(sub(t, kl));
    auto d = Decimal::parse(toText(e) + "E" + std::to_string(k));
    if (!d) return Decimal();
    d->checkRange();
    return *d;
}

[[noreturn]] void outOfRange(const Decimal& x) {
    throw OraError(1428, "argument '" + x.toText() + "' is out of range");
}

// ln x for x > 0: x = m * 10^p, ln m by Newton's steps y += m e^-y - 1 from the double's value
Fix lnOf(const Decimal& x) {
    const int p = leadingPlace(x);
    // Moving the point of x's text p places gives m in [1, 10). For 250, p = 2 and m = 2.5, and
    // the result is ln 2.5 + 2 ln 10.
    const Fix m = fromText(x.toText(), p);
    Fix y = fromDouble(std::log(toDouble(m)));
    const Fix one = fromInt(1);
    // Newton's step for e^y = m roughly doubles the correct digits each time. From the double's 16
    // or so, four steps pass the 63 held.
    for (int i = 0; i < 4; ++i)
        y = add(y, sub(mul(m, expSmall(negate(y))), one));
    Fix pl = mulSmall(ln10(), std::uint32_t(p < 0 ? -p : p));
    if (p < 0) pl = negate(pl);
    return add(y, pl);
}

// Text that does not parse yields zero.
Decimal toDecimal(const Fix& a) {
    auto d = Decimal::parse(toText(a));
    return d ? *d : Decimal();
}

const Fix& halfPi() {
    static const Fix v = fromText(
        "1.57079632679489661923132169163975144209858469968755291048747229615390820314310449");
    return v;
}

const Fix& twoOverPi() {
    static const Fix v = fromText(
        "0.63661977236758134307553505349005744813783858296182579499066937623558719053690614");
    return v;
}

Fix fromDecimal(const Decimal& x) {
    return fromText(x.toText());
}

// a / b by Newton's steps on 1 / b from the double's value
Fix divide(const Fix& a, const Fix& b) {
    // z = z (2 - b z) converges quadratically from the double's estimate. Four steps pass 63
    // decimals.
    Fix z = fromDouble(1 / toDouble(b));
    const Fix two = fromInt(2);
    for (int i = 0; i < 4; ++i)
        z = mul(z, sub(two, mul(b, z)));
    return mul(a, z);
}

// sqrt m for m > 0 of a few units: 1 / sqrt m by z += z (1 - m z^2) / 2, then m z
Fix fixSqrt(const Fix& m) {
    if (m.zero()) return m;
    // z (3 - m z^2) / 2 is the same step as z + z (1 - m z^2) / 2, and it needs only a division by
    // 2.
    Fix z = fromDouble(1 / std::sqrt(toDouble(m)));
    const Fix three = fromInt(3);
    for (int i = 0; i < 4; ++i)
        z = divSmall(mul(z, sub(three, mul(m, mul(z, z)))), 2);
    return mul(m, z);
}

// sin r and cos r for |r| below 1, by their series
void sinCosSmall(const Fix& r, Fix& sinOut, Fix& cosOut) {
    // Each term is the previous one times -r^2 / (n (n+1)). For sin, n = 2 gives -r^3/6 and n = 4
    // gives r^5/120. For cos, n = 1 gives -r^2/2 and n = 3 gives r^4/24. n (n+1) stays below
    // 40000.
    const Fix r2 = mul(r, r);
    Fix term = r, sum = r;
    for (std::uint32_t n = 2; n < 200 && !term.zero(); n += 2) {
        term = negate(divSmall(mul(term, r2), n * (n + 1)));
        sum = add(sum, term);
    }
    sinOut = sum;
    term = fromInt(1);
    sum = term;
    for (std::uint32_t n = 1; n < 200 && !term.zero(); n += 2) {
        term = negate(divSmall(mul(term, r2), n * (n + 1)));
        sum = add(sum, term);
    }
    cosOut = sum;
}

// atan t for |t| <= 1: three halvings t / (1 + sqrt(1 + t^2)), then the series
Fix atanUnit(Fix t) {
    const Fix one = fromInt(1);
    // atan t = 2 atan(t / (1 + sqrt(1 + t^2))). Three passes divide the angle by 8, which the
    // final mulSmall by 8 undoes. |t| <= 1 shrinks to at most tan(pi/32), about 0.098, so each
    // series term gains about two digits.
    for (int i = 0; i < 3; ++i)
        t = divide(t, add(one, fixSqrt(add(one, mul(t, t)))));
    const Fix t2 = mul(t, t);
    Fix power = t, sum = t;
    for (std::uint32_t n = 3; n < 400; n += 2) {
        power = negate(mul(power, t2));
        const Fix term = divSmall(power, n);
        if (term.zero()) break;
        sum = add(sum, term);
    }
    return mulSmall(sum, 8);
}

Fix atanOf(const Fix& t) {
    const Fix one = fromInt(1);
    Fix mag = t;
    mag.neg = false;
    // For |t| > 1 the identity atan t = sign(t) (pi/2 - atan(1/|t|)) keeps atanUnit within its
    // range.
    if (cmpMag(mag, one) <= 0) return atanUnit(t);
    const Fix a = sub(halfPi(), atanUnit(divide(one, mag)));
    return t.neg ? negate(a) : a;
}

// Below 1E-10 the first terms of a series give every digit: x (1 + c1 x^2 + c2 x^4)
bool tiny(const Decimal& x) {
    // This means 0 < |x| < 1E-10. The next series term is smaller by x^6, under 1E-60 relative,
    // beyond NUMBER's digits.
    return !x.isZero() && leadingPlace(x) < -10;
}

// Evaluated in Decimal arithmetic. The coefficients are n1/d1 for x^2 and n2/d2 for x^4.
Decimal series(const Decimal& x, long long n1, long long d1, long long n2, long long d2) {
    const Decimal x2 = x * x;
    return x * (Decimal::fromInt(1) + Decimal::fromInt(n1) * x2 / Decimal::fromInt(d1) +
                Decimal::fromInt(n2) * x2 * x2 / Decimal::fromInt(d2));
}

// Past 1E15 the turn a multiple of pi/2 leaves is not known to NUMBER's digits: a double's
// answer, to the 15 digits it holds for certain
Decimal approx(double v) {
    if (!std::isfinite(v)) throw OraError(1426, "numeric overflow");
    auto d = Decimal::fromDouble(v);
    if (!d) throw OraError(1426, "numeric overflow");
    // Keeps 15 significant digits. For 0.1234567890123456789, exponent plus digits is 0, so 15
    // places give 0.123456789012345.
    if (!d->isZero()) *d = d->rounded(15 - (d->exponent() + d->digits()));
    return *d;
}

enum class Circular { Sin, Cos, Tan };

Decimal circular(const Decimal& x, Circular f) {
    if (x.isZero()) return f == Circular::Cos ? Decimal::fromInt(1) : Decimal();
    if (tiny(x) && f == Circular::Sin) return series(x, -1, 6, 1, 120);
    if (tiny(x) && f == Circular::Tan) return series(x, 1, 3, 2, 15);
    if (leadingPlace(x) >= 15) {
        const double d = x.toDouble();
        return approx(f == Circular::Sin   ? std::sin(d)
                      : f == Circular::Cos ? std::cos(d)
                                           : std::tan(d));
    }
    // x = k pi/2 + r with |r| <= pi/4
    const Fix t = mul(fromDecimal(x), twoOverPi());
    // k is the nearest integer to 2x/pi, so |t - k| <= 1/2 and |r| <= pi/4, within sinCosSmall's
    // range.
    const long long k = std::llround(toDouble(t));
    const Fix r = mul(sub(t, fromInt(k)), halfPi());
    Fix s, c;
    sinCosSmall(r, s, c);
    // k is taken mod 4 and made non-negative for negative k. Example x = 2: t is about 1.2732 and
    // k = 1, so r is about 0.4292. Then sin 2 = cos r, about 0.9093, and cos 2 = -sin r, about
    // -0.4161.
    switch (((k % 4) + 4) % 4) {
    case 1:
        std::swap(s, c), c = negate(c);
        break; // sin = cos r, cos = -sin r
    case 2:
        s = negate(s), c = negate(c);
        break;
    case 3:
        std::swap(s, c), s = negate(s);
        break; // sin = -cos r, cos = sin r
    default:
        break;
    }
    if (f == Circular::Sin) return toDecimal(s);
    if (f == Circular::Cos) return toDecimal(c);
    // tan divides by cos, so a cosine that truncated to zero is reported as overflow.
    if (c.zero()) throw OraError(1426, "numeric overflow");
    return toDecimal(divide(s, c));
}

enum class Hyperbolic { Sinh, Cosh, Tanh };

Decimal hyperbolic(const Decimal& x, Hyperbolic f) {
    if (x.isZero()) return f == Hyperbolic::Cosh ? Decimal::fromInt(1) : Decimal();
    if (tiny(x) && f == Hyperbolic::Sinh) return series(x, 1, 6, 1, 120);
    if (tiny(x) && f == Hyperbolic::Tanh) return series(x, -1, 3, 2, 15);
    const Decimal one = Decimal::fromInt(1), two = Decimal::fromInt(2);
    // At |x| >= 60 the work is on |x| in Decimal arithmetic through decimalExp, which throws
    // ORA-01426 above 291, and odd functions take x's sign at the end. Beyond 60, 1 - tanh is
    // about 2e^-120, near 1E-52, so tanh is ±1.
    if (x.abs() >= Decimal::fromInt(60)) {
        // e^-|x| is below NUMBER's digits here
        if (f == Hyperbolic::Tanh && x.abs() > Decimal::fromInt(60))
            return x.negative() ? -one : one;
        const Decimal e = decimalExp(x.abs());
        const Decimal inv = one / e;
        Decimal v = f == Hyperbolic::Cosh   ? (e + inv) / two
                    : f == Hyperbolic::Sinh ? (e - inv) / two
                                            : (e - inv) / (e + inv);
        return x.negative() && f != Hyperbolic::Cosh ? -v : v;
    }
    const Fix r = fromDecimal(x);
    // Below 60, |r| / 4096 is under 0.015, so expSmall takes r directly.
    const Fix e = expSmall(r), inv = expSmall(negate(r));
    if (f == Hyperbolic::Cosh) return toDecimal(divSmall(add(e, inv), 2));
    if (f == Hyperbolic::Sinh) return toDecimal(divSmall(sub(e, inv), 2));
    return toDecimal(divide(sub(e, inv), add(e, inv)));
}
} // namespace

Decimal decimalSqrt(const Decimal& x) {
    if (x.negative()) outOfRange(x);
    if (x.isZero()) return x;
    // x = m * 100^h with 1 <= m < 100; 1/sqrt(m) by z += z (1 - m z^2) / 2, no division
    const int p = leadingPlace(x);
    // h = floor(p / 2), so m = x / 100^h lies in [1, 100) and sqrt x = sqrt m * 10^h. For 2500, p
    // = 3, h = 1 and m = 25, and "5...E1" parses to 50. For 0.5, p = -1, h = -1 and m = 50.
    const int h = (p - (((p % 2) + 2) % 2)) / 2;
    const Fix m = fromText(x.toText(), 2 * h);
    Fix z = fromDouble(1 / std::sqrt(toDouble(m)));
    const Fix three = fromInt(3);
    for (int i = 0; i < 4; ++i)
        z = divSmall(mul(z, sub(three, mul(m, mul(z, z)))), 2);
    auto d = Decimal::parse(toText(mul(m, z)) + "E" + std::to_string(h));
    return d ? *d : Decimal();
}

Decimal decimalExp(const Decimal& x) {
    const double xd = x.toDouble();
    // The same bounds as in expOf, applied to x's double before the text conversion.
    if (xd > 291) throw OraError(1426, "numeric overflow");
    if (xd < -302) return Decimal();
    return expOf(fromText(x.toText()));
}

Decimal decimalLn(const Decimal& x) {
    if (x.negative() || x.isZero()) outOfRange(x);
    return toDecimal(lnOf(x));
}

Decimal decimalLog(const Decimal& base, const Decimal& x) {
    // Base 1 is rejected because ln 1 = 0 would be the divisor.
    if (base.negative() || base.isZero() || base == Decimal::fromInt(1) || x.negative() ||
        x.isZero())
        throw OraError(1428, "argument is out of range");
    const Fix lb = lnOf(base);
    // 1 / ln b by z += z (1 - ln b z)
    Fix z = fromDouble(1 / toDouble(lb));
    const Fix two = fromInt(2);
    // Reciprocal of ln b by z = z (2 - lb z). Five steps from the double's estimate pass 63
    // decimals.
    for (int i = 0; i < 5; ++i)
        z = mul(z, sub(two, mul(lb, z)));
    return toDecimal(mul(lnOf(x), z));
}

Decimal decimalPower(const Decimal& x, const Decimal& y) {
    std::int64_t whole;
    // An integral y with |y| < 100000 goes to powInt, which takes negative bases and reports 0 to
    // a negative power. Any other y rejects a negative x, gives 0 for x = 0 (ORA-01476 when y <
    // 0), and otherwise computes e^(y ln x) under expOf's overflow checks.
    if (y.toInt(whole) && whole > -100000 && whole < 100000) return x.powInt(whole);
    if (x.negative()) outOfRange(x);
    if (x.isZero()) {
        if (y.negative()) throw OraError(1476, "divisor is equal to zero");
        return Decimal();
    }
    return expOf(mul(fromText(y.toText()), lnOf(x)));
}

} // namespace orv::engine

namespace orv::engine {

Decimal decimalSin(const Decimal& x) {
    return circular(x, Circular::Sin);
}
Decimal decimalCos(const Decimal& x) {
    return circular(x, Circular::Cos);
}
Decimal decimalTan(const Decimal& x) {
    return circular(x, Circular::Tan);
}
Decimal decimalSinh(const Decimal& x) {
    return hyperbolic(x, Hyperbolic::Sinh);
}
Decimal decimalCosh(const Decimal& x) {
    return hyperbolic(x, Hyperbolic::Cosh);
}
Decimal decimalTanh(const Decimal& x) {
    return hyperbolic(x, Hyperbolic::Tanh);
}

Decimal decimalAtan(const Decimal& x) {
    if (x.isZero()) return x;
    // Series x (1 - x^2/3 + x^4/5).
    if (tiny(x)) return series(x, -1, 3, 1, 5);
    return toDecimal(atanOf(fromDecimal(x)));
}

// asin x for |x| <= 1: atan (x / sqrt ((1 - x)(1 + x)))
static Fix asinOf(const Decimal& x) {
    // At |x| = 1 the root below would be zero, so ±pi/2 is returned directly.
    if (x.abs() == Decimal::fromInt(1)) return x.negative() ? negate(halfPi()) : halfPi();
    const Fix f = fromDecimal(x), u = fromInt(1);
    const Fix root = fixSqrt(mul(sub(u, f), add(u, f)));
    return atanOf(divide(f, root));
}

Decimal decimalAsin(const Decimal& x) {
    if (x.abs() > Decimal::fromInt(1)) outOfRange(x);
    if (x.isZero()) return x;
    // Series x (1 + x^2/6 + 3x^4/40).
    if (tiny(x)) return series(x, 1, 6, 3, 40);
    return toDecimal(asinOf(x));
}

Decimal decimalAcos(const Decimal& x) {
    if (x.abs() > Decimal::fromInt(1)) outOfRange(x);
    // acos x = pi/2 - asin x. No tiny-argument shortcut applies, since the result stays near pi/2.
    if (x.isZero()) return toDecimal(halfPi());
    return toDecimal(sub(halfPi(), asinOf(x)));
}

Decimal decimalAtan2(const Decimal& y, const Decimal& x) {
    if (x.isZero()) {
        if (y.isZero()) return Decimal();
        return toDecimal(y.negative() ? negate(halfPi()) : halfPi());
    }
    // y / x uses Decimal division. For x < 0 the result moves by pi toward y's side: y = 1, x = -1
    // gives -pi/4 + pi = 3pi/4, and y = 0 gives pi.
    const Fix a = fromDecimal(decimalAtan(y / x));
    if (!x.negative()) return toDecimal(a);
    const Fix pi = mulSmall(halfPi(), 2);
    return toDecimal(y.negative() ? sub(a, pi) : add(a, pi));
}

} // namespace orv::engine

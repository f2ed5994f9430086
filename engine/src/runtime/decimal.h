// NUMBER as the server keeps it: an exact decimal of up to 40 significant digits (20 digits of
// base 100, so 39 or 40 decimal digits depending on where the first one falls), rounded half
// away from zero, magnitudes below 1E126.
//
// Storage in SQLite (one form per value, so that = and GROUP BY compare storage directly):
//   INTEGER  integral and within 64 bits
//   REAL     at most 15 significant digits (the double's shortest form is the decimal itself)
//   BLOB     otherwise: kDecimalTag, a sign byte, the exponent and the digits, laid out so that
//            memcmp orders two such blobs as their values
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::engine {

class Decimal {
public:
    // The coefficient: 320 bits, little-endian words (40 digits times 40 digits fits).
    struct Coef {
        std::uint64_t w[5] = {0, 0, 0, 0, 0};
        bool small() const { return (w[1] | w[2] | w[3] | w[4]) == 0; }
        bool zero() const { return small() && w[0] == 0; }
    };

    Decimal() = default;
    static Decimal fromInt(std::int64_t v);
    // The decimal of the double's shortest form (0.1 stays 0.1); nullopt for NaN or infinity.
    static std::optional<Decimal> fromDouble(double d);
    // Oracle's number syntax with blanks around; nullopt when the text is not a number.
    static std::optional<Decimal> parse(std::string_view text);
    // The storage blob; nullopt when the bytes are not one.
    static std::optional<Decimal> fromBlob(const unsigned char* p, size_t n);
    static bool isBlob(const unsigned char* p, size_t n) { return n >= 3 && p && p[0] == kTag; }

    bool isZero() const { return coef_.zero(); }
    bool negative() const { return neg_; }
    int exponent() const { return exp_; }
    int digits() const; // significant digits of the coefficient
    // Integral and within 64 bits
    bool toInt(std::int64_t& out) const;
    double toDouble() const;
    // Whether a double holds it exactly (at most 15 significant digits, within range)
    bool fitsDouble() const { return digits() <= 15; }
    std::string toText() const; // as the server prints it: "-.5", "12", "1E+130"
    std::string toPlain(int fracDigits) const; // fixed notation with exactly that many decimals
    std::string toBlob() const;
    // A blob that orders as the value under memcmp, zero included (the storage blob otherwise)
    std::string sortKey() const;
    static std::optional<Decimal> fromSortKey(const unsigned char* p, size_t n);

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Throws ORA-01476 on a zero divisor
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

    // ROUND(x, places) / TRUNC(x, places)
    Decimal rounded(int places) const;
    Decimal truncated(int places) const;
    Decimal floor() const;
    Decimal ceil() const;
    Decimal abs() const;
    // x - y * TRUNC(x / y); x when y is 0
    Decimal mod(const Decimal& y) const;
    // x ** n for a whole n (ORA-01476 for 0 to a negative power)
    Decimal powInt(long long n) const;
    // ORA-01426 at 1E126 and above
    void checkRange() const;

    static constexpr unsigned char kTag = 0xD7;

private:
    bool neg_ = false;
    int exp_ = 0; // value = coef * 10^exp
    Coef coef_;

    void normalize(); // Oracle's precision, trailing zeros off, zero positive
    Decimal roundAt(int lowPos, bool trunc) const;
    static Decimal make(bool neg, int exp, const Coef& c);
};

} // namespace orv::engine

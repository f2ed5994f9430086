// Number format models: the model is read once into its parts (digits before and after the
// decimal character, sign, currency, kind), then a value is printed or read against them.
#include "runtime/number_format.h"

#include "orv/engine/engine.h"
#include "runtime/values.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace orv::engine {

namespace {

// Selects the printer that formatNumber dispatches to: Fixed is any digit model without EEEE, Sci
// is set by EEEE, and Roman, Hex and TextMin are set only by special().
enum class Kind { Fixed, Sci, Roman, Hex, TextMin };
// Default: a leading minus or blank; Leading/Trailing: S; Minus: MI; Brackets: PR
enum class Sign { Default, Leading, Trailing, Minus, Brackets };
// Currency decides both the text currencyText returns and the room currencyWidth reserves in the
// width.
enum class Currency { None, Dollar, Local, Iso, Dual };
// Where the currency text goes: before the digits, in the decimal character's place, or after the
// digits but before any trailing sign.
enum class CurPos { Leading, Decimal, Trailing };

// Filled by parseModel (and special), then only read by the printers and by parseNumber.
struct Model {
    Kind kind = Kind::Fixed;
    // Set by a leading FM: finish trims blanks instead of padding to width, and fixedNumber drops
    // trailing zeros of 9 fraction positions.
    bool fm = false;
    bool blankZero = false; // B
    bool lower = false;     // rn, xx
    Sign sign = Sign::Default;
    Currency currency = Currency::None;
    CurPos curPos = CurPos::Leading;
    std::string intPart; // '9', '0' and ',' (group) left to right; V's digits included
    bool point = false;
    // D was written, so nls.decimal prints instead of '.'; a currency in the decimal place sets
    // point but leaves this false.
    bool pointIsD = false;
    std::string frac; // '9' and '0'
    // Number of digit positions written after V. fixedNumber multiplies by 10^vDigits and
    // parseNumber divides by it, so with 99V99 the value 1.23 prints as 123.
    int vDigits = 0;
    bool tmSci = false;
    int width = 0; // the result's width in characters before fill mode takes blanks off
};

[[noreturn]] void invalidModel() {
    throw OraError(1481, "invalid number format model");
}

[[noreturn]] void invalidNumber() {
    throw OraError(1722, "invalid number");
}

// compare clamps the length at the end of u, so a word running past the end does not match.
bool at(const std::string& u, size_t i, const char* w) {
    return u.compare(i, std::strlen(w), w) == 0;
}

// Local and Dual share the default case: both reserve 10 characters, the most numberNls accepts
// for their text.
int currencyWidth(Currency c) {
    switch (c) {
    case Currency::None:
        return 0;
    case Currency::Dollar:
        return 1;
    case Currency::Iso:
        return 7;
    default:
        return 10; // the room NLS_CURRENCY and NLS_DUAL_CURRENCY may take
    }
}

std::string currencyText(Currency c, const NumberNls& nls) {
    switch (c) {
    case Currency::Dollar:
        return "$";
    case Currency::Local:
        return nls.currency;
    case Currency::Iso:
        return nls.isoCurrency;
    case Currency::Dual:
        return nls.dualCurrency;
    default:
        return "";
    }
}

// Whether only sign elements follow position i (for a trailing currency symbol).
bool onlySignAfter(const std::string& u, size_t i) {
    const std::string_view r(u.data() + i, u.size() - i);
    return r.empty() || r == "MI" || r == "PR" || r == "S";
}

// Handles a model containing TM, RN or X anywhere; the rest after FM must then be exactly
// TM/TM9/TME, RN, or zeros followed by X's. model keeps the original case so that rn and x select
// lower case.
Model special(const std::string& model, const std::string& u, size_t i, Model m) {
    const std::string rest = u.substr(i);
    if (rest.rfind("TM", 0) == 0) {
        if (rest != "TM" && rest != "TM9" && rest != "TME") invalidModel();
        m.kind = Kind::TextMin;
        m.tmSci = rest == "TME";
        return m;
    }
    if (rest == "RN") {
        m.kind = Kind::Roman;
        m.lower = model[i] == 'r';
        // 15 is the longest numeral romanNumber writes: 3888 is MMMDCCCLXXXVIII.
        m.width = 15;
        return m;
    }
    // X: only zeros (leading zeros shown) before it
    size_t k = 0;
    while (k < rest.size() && rest[k] == '0')
        ++k;
    size_t x = k;
    while (x < rest.size() && rest[x] == 'X')
        ++x;
    // x == k means no X follows the zeros; x != size means something else follows the X's. "00XX"
    // passes, "X0" is rejected.
    if (x == k || x != rest.size()) invalidModel();
    m.kind = Kind::Hex;
    m.intPart = rest;
    // Only the case of the first X decides lower or upper case.
    m.lower = model[i + k] == 'x';
    m.width = int(rest.size());
    return m;
}

// Reads the upper-cased model left to right, checking at each element where it may stand, then
// computes the width. Any rejected element throws error 1481.
Model parseModel(const std::string& model) {
    Model m;
    const std::string u = upperAscii(model);
    size_t i = 0;
    if (at(u, 0, "FM")) {
        m.fm = true;
        i = 2;
    }
    if (at(u, i, "TM") || u.find("RN") != std::string::npos || u.find('X') != std::string::npos)
        return special(model, u, i, m);
    // comma/gsep and period/pointIsD record which spelling of group and decimal character was
    // used, for the mixing check after the loop.
    bool digits = false, afterV = false, comma = false, gsep = false, period = false;
    while (i < u.size()) {
        const char ch = u[i];
        const bool last = i + 1 == u.size();
        // EEEE needs a digit before it, may appear once, and not after V.
        if (at(u, i, "EEEE")) {
            if (!digits || m.kind == Kind::Sci || afterV) invalidModel();
            m.kind = Kind::Sci;
            i += 4;
            continue;
        }
        if (at(u, i, "MI") || at(u, i, "PR")) {
            // MI and PR must be the model's last two characters and the only sign element.
            if (i + 2 != u.size() || m.sign != Sign::Default) invalidModel();
            m.sign = ch == 'M' ? Sign::Minus : Sign::Brackets;
            i += 2;
            continue;
        }
        if (m.kind == Kind::Sci && ch != 'S') invalidModel(); // only a sign after EEEE
        switch (ch) {
        case '9':
        case '0':
            if (m.point)
                m.frac += ch;
            else
                m.intPart += ch;
            // Digits after V go to intPart, because V rejects a decimal character before or after
            // it.
            if (afterV) ++m.vDigits;
            digits = true;
            break;
        case ',':
        case 'G':
            // A group separator needs a digit to its left and may not follow the decimal character
            // or V.
            if (!digits || m.point || afterV) invalidModel();
            (ch == ',' ? comma : gsep) = true;
            m.intPart += ',';
            break;
        case '.':
        case 'D':
            if (m.point || afterV) invalidModel();
            (ch == '.' ? period : m.pointIsD) = true;
            m.point = true;
            break;
        case 'V':
            if (m.point || afterV) invalidModel();
            afterV = true;
            break;
        case 'B':
            m.blankZero = true;
            break;
        case 'S':
            // S must come before any digit or be the last character: S999 is Leading, 999S is
            // Trailing, 9S9 is rejected.
            if (m.sign != Sign::Default || (digits && !last)) invalidModel();
            m.sign = digits ? Sign::Trailing : Sign::Leading;
            break;
        case '$':
            if (m.currency != Currency::None) invalidModel();
            // $ keeps the default Leading position wherever it is written.
            m.currency = Currency::Dollar;
            break;
        case 'L':
        case 'C':
        case 'U':
            if (m.currency != Currency::None) invalidModel();
            m.currency = ch == 'L' ? Currency::Local : ch == 'C' ? Currency::Iso : Currency::Dual;
            // Before any digit the currency leads; with only sign elements after it, it trails;
            // otherwise it takes the decimal character's place, as in 99L99.
            if (!digits) {
                m.curPos = CurPos::Leading;
            } else if (onlySignAfter(u, i + 1)) {
                m.curPos = CurPos::Trailing;
            } else { // in the decimal character's place
                if (m.point || afterV) invalidModel();
                m.curPos = CurPos::Decimal;
                m.point = true;
            }
            break;
        default:
            invalidModel();
        }
        ++i;
    }
    // group separators and decimal characters of the two families do not mix
    if ((comma || period) && (gsep || m.pointIsD)) invalidModel();
    // Rejects models with no digit position, such as a lone S or $.
    if (!digits && m.kind == Kind::Fixed && m.intPart.empty() && !m.point) invalidModel();
    // Brackets reserve two characters; every other sign reserves one, including the Default minus.
    const int signWidth = m.sign == Sign::Brackets ? 2 : 1;
    int curWidth = currencyWidth(m.currency);
    if (m.curPos == CurPos::Decimal) --curWidth; // the decimal character's place is counted
    // Sci: 9.99EEEE gives 1 + 1 + 1 + 3 + 4 = 10. Fixed: 99,999.99 gives 1 + 6 + 1 + 2 = 10.
    if (m.kind == Kind::Sci) // one digit before the point; room for a 3-digit exponent
        m.width = signWidth + 1 + 1 + (m.point ? 1 + int(m.frac.size()) : 0) + 4 + curWidth;
    else
        m.width = signWidth + int(m.intPart.size()) + (m.point ? 1 : 0) + int(m.frac.size()) +
                  curWidth;
    return m;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so multibyte currency text
// pads by characters.
size_t charCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string trimBlanks(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Sign and currency around the digits; padded to the model's width unless in fill mode.
std::string finish(const Model& m, bool neg, const std::string& digits, const NumberNls& nls) {
    std::string lead, trail;
    switch (m.sign) {
    case Sign::Default:
        lead = neg ? "-" : "";
        break;
    case Sign::Leading:
        lead = neg ? "-" : "+";
        break;
    case Sign::Trailing:
        trail = neg ? "-" : "+";
        break;
    case Sign::Minus:
        trail = neg ? "-" : " ";
        break;
    case Sign::Brackets:
        lead = neg ? "<" : " ";
        trail = neg ? ">" : " ";
        break;
    }
    const std::string cur = currencyText(m.currency, nls);
    if (m.curPos == CurPos::Leading) lead += cur;
    if (m.curPos == CurPos::Trailing) trail = cur + trail;
    const std::string body = lead + digits + trail;
    if (m.fm) return trimBlanks(body);
    const size_t n = charCount(body);
    // Pads on the left only; a body longer than the width is returned whole.
    return n < size_t(m.width) ? std::string(size_t(m.width) - n, ' ') + body : body;
}

std::string overflow(const Model& m) {
    return std::string(size_t(m.width), '#');
}

Decimal tenTo(int n) {
    return Decimal::fromInt(10).powInt(n);
}

std::string fixedNumber(const Model& m, const Decimal& value, const NumberNls& nls) {
    // The scaling comes before rounding; frac is empty after V, so the scaled value rounds to an
    // integer.
    const Decimal v = m.vDigits ? value * tenTo(m.vDigits) : value;
    const int fd = int(m.frac.size());
    const Decimal r = v.abs().rounded(fd);
    const std::string plain = r.toPlain(fd);
    std::string ip = plain, fp;
    if (auto p = plain.find('.'); p != std::string::npos) {
        ip = plain.substr(0, p);
        fp = plain.substr(p + 1);
    }
    // An integer part of "0" becomes empty, so a 9 position shows a blank rather than a zero.
    if (ip == "0") ip.clear();
    int slots = 0;
    for (char c : m.intPart)
        if (c != ',') ++slots;
    // More integer digits than positions gives '#', e.g. 1000 with 999.
    if (int(ip.size()) > slots) return overflow(m);
    if (m.blankZero && r.isZero()) return m.fm ? "" : std::string(size_t(m.width), ' ');
    const bool blankInt = m.blankZero && ip.empty();
    // From the first 0 of the model rightward, empty positions show zeros: 9099 with 5 gives "005"
    // before padding.
    const size_t firstZero = m.intPart.find('0');
    auto zeroFilled = [&](size_t k) {
        return !blankInt && firstZero != std::string::npos && k >= firstZero;
    };
    // integer positions left to right; `right` counts the digit slots from here to the point
    std::string is;
    int right = slots;
    size_t lastSlot = std::string::npos;
    for (size_t k = 0; k < m.intPart.size(); ++k) {
        if (m.intPart[k] == ',') {
            is += right < int(ip.size()) || zeroFilled(k) ? nls.group : " ";
            continue;
        }
        const int j = right - 1; // this slot's place counted from the point
        if (j < int(ip.size()))
            is += ip[ip.size() - 1 - size_t(j)];
        else
            is += zeroFilled(k) ? '0' : ' ';
        // Remembers the units position for the single zero a zero value shows below.
        lastSlot = is.size() - 1;
        --right;
    }
    if (m.fm) { // trailing zeros of 9 positions go
        // Only zeros beyond the model's last fraction 0 are dropped: FM990.909 with 1.5 keeps
        // "50".
        const size_t lastZero = m.frac.find_last_of('0');
        const size_t keep = lastZero == std::string::npos ? 0 : lastZero + 1;
        while (fp.size() > keep && fp.back() == '0')
            fp.pop_back();
    }
    // a zero value still shows one digit
    if (!blankInt && fp.empty() && is.find_first_not_of(' ') == std::string::npos &&
        lastSlot != std::string::npos)
        is[lastSlot] = '0';
    // The currency text when it took the decimal place, nls.decimal for D, '.' otherwise.
    std::string point;
    if (m.point)
        point = m.curPos == CurPos::Decimal ? currencyText(m.currency, nls)
                : m.pointIsD                ? nls.decimal
                                            : ".";
    std::string core = is + point + fp;
    // Leading blanks go here so the sign and currency sit next to the digits; finish pads back to
    // the width.
    const size_t b = core.find_first_not_of(' ');
    core = b == std::string::npos ? "" : core.substr(b);
    return finish(m, v.negative(), core, nls);
}

// The significant digits of |v| rounded to `keep` digits and the power of ten of the first.
std::string mantissa(const Decimal& v, int keep, int& e) {
    if (v.isZero()) {
        e = 0;
        return std::string(size_t(keep), '0');
    }
    e = v.exponent() + v.digits() - 1;
    Decimal r = (v.abs() * tenTo(-e)).rounded(keep - 1);
    if (r >= Decimal::fromInt(10)) {
        ++e;
        r = (v.abs() * tenTo(-e)).rounded(keep - 1);
    }
    std::string s = r.toPlain(keep - 1);
    // Dropping the point leaves exactly keep digits.
    s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
    return s;
}

// The exponent has at least two digits: 5 gives "E+05", -123 gives "E-123".
std::string exponentText(int e) {
    std::string d = std::to_string(e < 0 ? -e : e);
    if (d.size() < 2) d.insert(0, "0");
    return std::string("E") + (e < 0 ? '-' : '+') + d;
}

std::string sciNumber(const Model& m, const Decimal& v, const NumberNls& nls) {
    int e = 0;
    const std::string ds = mantissa(v, 1 + int(m.frac.size()), e);
    std::string core = ds.substr(0, 1);
    if (m.point) core += (m.pointIsD ? nls.decimal : ".") + ds.substr(1);
    return finish(m, v.negative(), core + exponentText(e), nls);
}

std::string romanNumber(const Model& m, const Decimal& v) {
    std::int64_t n = 0;
    // Values are rounded to an integer; anything outside 1..3999 gives '#' of width 15.
    if (!v.rounded(0).toInt(n) || n < 1 || n > 3999) return overflow(m);
    static const std::pair<int, const char*> kParts[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},   {4, "IV"},  {1, "I"}};
    std::string s;
    // Greedy subtraction from the largest value, so 1994 takes M, CM, XC, IV.
    for (const auto& [value, text] : kParts)
        for (; n >= value; n -= value)
            s += text;
    if (m.lower)
        for (auto& c : s)
            c = char(c - 'A' + 'a');
    return m.fm ? s : std::string(size_t(m.width) - s.size(), ' ') + s;
}

// Negative values, or values needing more digits than the model has, give '#' one longer than the
// width.
std::string hexNumber(const Model& m, const Decimal& v) {
    const std::string wide(size_t(m.width) + 1, '#');
    if (v.negative()) return wide;
    // decimal digits to base 16 by repeated division
    std::string dec = v.rounded(0).toPlain(0), hex;
    // Each pass long-divides the decimal digit string by 16; the remainder is the next hex digit
    // from the right. 255 gives quotient "15" and remainder 15 (F), then remainder 15 again: "FF".
    while (!(dec.size() == 1 && dec[0] == '0')) {
        std::string q;
        int rem = 0;
        for (char c : dec) {
            rem = rem * 10 + (c - '0');
            if (!q.empty() || rem / 16) q += char('0' + rem / 16);
            rem %= 16;
        }
        hex.insert(hex.begin(), (m.lower ? "0123456789abcdef" : "0123456789ABCDEF")[rem]);
        dec = q.empty() ? "0" : q;
    }
    if (hex.empty()) hex = "0";
    if (hex.size() > size_t(m.width)) return wide;
    const size_t pad = size_t(m.width) - hex.size();
    // A leading 0 in the model pads with zeros, even in fill mode.
    if (m.intPart[0] == '0') return std::string(pad, '0') + hex;
    return m.fm ? hex : std::string(pad, ' ') + hex;
}

std::string textMin(const Model& m, const Decimal& v) {
    // TM and TM9 return the value's own text. TME rounds to the significant digits of that text
    // and drops trailing zeros from the mantissa.
    if (!m.tmSci) return v.toText();
    const std::string t = v.abs().toText();
    int digits = 0; // significant digits: those of the plain text without leading zeros
    bool seen = false;
    for (char c : t) {
        if (c == 'E') break;
        if (c >= '1' && c <= '9') seen = true;
        if (seen && c >= '0' && c <= '9') ++digits;
    }
    int e = 0;
    std::string ds = mantissa(v, digits ? digits : 1, e);
    while (ds.size() > 1 && ds.back() == '0')
        ds.pop_back();
    std::string s = ds.substr(0, 1);
    if (ds.size() > 1) s += "." + ds.substr(1);
    return (v.negative() ? "-" : "") + s + exponentText(e);
}

// Removes `w` from the front (or back) of s when it is there.
bool strip(std::string& s, const std::string& w, bool front) {
    // An empty w never matches, so an empty currency text leaves s as it is.
    if (w.empty() || s.size() < w.size()) return false;
    if (front ? s.compare(0, w.size(), w) != 0 : s.compare(s.size() - w.size(), w.size(), w) != 0)
        return false;
    s = front ? s.substr(w.size()) : s.substr(0, s.size() - w.size());
    return true;
}

Decimal readHex(const Model& m, const std::string& t) {
    // Reads either case of hex digit; text longer than the model's positions, or any non-hex
    // character, is error 1722.
    if (t.empty() || t.size() > m.intPart.size()) invalidNumber();
    Decimal acc;
    for (char c : t) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                    : -1;
        if (d < 0) invalidNumber();
        acc = acc * Decimal::fromInt(16) + Decimal::fromInt(d);
    }
    return acc;
}

} // namespace

// Reads blank-separated name = value pairs. A value is either single-quoted or a bare word up to
// the next blank. A later pair overwrites an earlier one with the same name. An unknown name, a
// missing '=' or an unterminated quote throws error 12702.
NumberNls numberNls(const std::string& params) {
    NumberNls nls;
    auto bad = [] { throw OraError(12702, "invalid NLS parameter string used in SQL function"); };
    size_t i = 0;
    auto blanks = [&] {
        while (i < params.size() && (params[i] == ' ' || params[i] == '\t' || params[i] == '\n'))
            ++i;
    };
    for (;;) {
        blanks();
        if (i >= params.size()) break;
        size_t b = i;
        while (i < params.size() && params[i] != '=' && params[i] != ' ')
            ++i;
        const std::string name = upperAscii(params.substr(b, i - b));
        blanks();
        if (i >= params.size() || params[i] != '=') bad();
        ++i;
        blanks();
        std::string value;
        if (i < params.size() && params[i] == '\'') {
            const size_t e = params.find('\'', i + 1);
            if (e == std::string::npos) bad();
            value = params.substr(i + 1, e - i - 1);
            i = e + 1;
        } else {
            b = i;
            while (i < params.size() && params[i] != ' ')
                ++i;
            value = params.substr(b, i - b);
        }
        if (name == "NLS_NUMERIC_CHARACTERS") {
            // Exactly two different bytes: the first is the decimal character, the second the
            // group separator.
            if (value.size() != 2 || value[0] == value[1]) bad();
            nls.decimal = value.substr(0, 1);
            nls.group = value.substr(1, 1);
        } else if (name == "NLS_CURRENCY") {
            // The 10-character limit matches the room currencyWidth reserves.
            if (value.empty() || charCount(value) > 10) bad();
            nls.currency = value;
        } else if (name == "NLS_DUAL_CURRENCY") {
            if (value.empty() || charCount(value) > 10) bad();
            nls.dualCurrency = value;
        } else if (name == "NLS_ISO_CURRENCY") {
            // The territory name, upper-cased, is looked up to its currency code; names not in the
            // table are rejected.
            static const std::pair<const char*, const char*> kTerritories[] = {
                {"AMERICA", "USD"},       {"UNITED KINGDOM", "GBP"}, {"GERMANY", "EUR"},
                {"FRANCE", "EUR"},        {"ITALY", "EUR"},          {"SPAIN", "EUR"},
                {"NETHERLANDS", "EUR"},   {"JAPAN", "JPY"},          {"CANADA", "CAD"},
                {"AUSTRALIA", "AUD"},     {"SWITZERLAND", "CHF"},    {"SWEDEN", "SEK"},
                {"CHINA", "CNY"},         {"INDIA", "INR"},          {"BRAZIL", "BRL"}};
            const std::string t = upperAscii(value);
            bool found = false;
            for (const auto& [territory, code] : kTerritories)
                if (t == territory) {
                    nls.isoCurrency = code;
                    found = true;
                }
            if (!found) bad();
        } else {
            bad();
        }
    }
    return nls;
}

std::string formatNumber(const Decimal& v, const std::string& model, const NumberNls& nls) {
    // The model is parsed again on every call; Fixed falls through to fixedNumber.
    const Model m = parseModel(model);
    switch (m.kind) {
    case Kind::TextMin:
        return textMin(m, v);
    case Kind::Roman:
        return romanNumber(m, v);
    case Kind::Hex:
        return hexNumber(m, v);
    case Kind::Sci:
        return sciNumber(m, v, nls);
    case Kind::Fixed:
        break;
    }
    return fixedNumber(m, v, nls);
}

Decimal parseNumber(const std::string& text, const std::string& model, const NumberNls& nls) {
    const Model m = parseModel(model);
    std::string t = trimBlanks(text);
    // RN cannot be read back and counts as an invalid model; hex and TM text take their own
    // readers.
    if (m.kind == Kind::Roman) invalidModel();
    if (m.kind == Kind::Hex) return readHex(m, t);
    if (m.kind == Kind::TextMin) {
        auto d = Decimal::parse(t);
        if (!d) invalidNumber();
        return *d;
    }
    bool neg = false, signed_ = false;
    // Strips a '-' or '+' at the front or back of the text and records whether a sign was seen.
    auto sign = [&](bool front) {
        if (strip(t, "-", front)) neg = signed_ = true;
        else if (strip(t, "+", front)) signed_ = true;
    };
    switch (m.sign) {
    case Sign::Brackets:
        // Text without '<' reads as positive; a '<' without a closing '>' is error 1722.
        if (strip(t, "<", true)) {
            if (!strip(t, ">", false)) invalidNumber();
            neg = signed_ = true;
        }
        break;
    case Sign::Minus:
    case Sign::Trailing:
        sign(false);
        break;
    default:
        sign(true);
    }
    const std::string cur = currencyText(m.currency, nls);
    if (m.curPos == CurPos::Leading) strip(t, cur, true);
    if (m.curPos == CurPos::Trailing) strip(t, cur, false);
    if (m.sign == Sign::Default && !signed_) sign(true); // $-12 as well as -$12
    // the digits, group separators only before the decimal character
    const std::string point = m.curPos == CurPos::Decimal ? cur : m.pointIsD ? nls.decimal : ".";
    // Group separators are accepted only when the model has one.
    const std::string group = m.intPart.find(',') != std::string::npos ? nls.group : "";
    std::string plain = neg ? "-" : "";
    int intDigits = 0, fracDigits = 0;
    bool inFrac = false;
    size_t i = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            ++(inFrac ? fracDigits : intDigits);
        } else if (!inFrac && m.point && t.compare(i, point.size(), point) == 0) {
            plain += '.';
            inFrac = true;
            i += point.size() - 1;
        } else if (!inFrac && intDigits && !group.empty() && t.compare(i, group.size(), group) == 0) {
            i += group.size() - 1;
        } else {
            // Reading stops at the first other character; for EEEE models that remainder is taken
            // as the exponent.
            break;
        }
    }
    if (intDigits + fracDigits == 0) invalidNumber();
    int slots = 0;
    for (char c : m.intPart)
        if (c != ',') ++slots;
    if (m.kind == Kind::Sci) {
        // Scientific text may have at most one digit before the decimal character.
        if (intDigits > 1 || fracDigits > int(m.frac.size())) invalidNumber();
        plain += t.substr(i); // the exponent, checked by the parse below
    } else if (i != t.size() || intDigits > slots || fracDigits > int(m.frac.size())) {
        invalidNumber();
    }
    auto d = Decimal::parse(plain);
    if (!d) invalidNumber();
    // The inverse of fixedNumber's scaling: with 99V99 the text "123" reads as 1.23.
    return m.vDigits ? *d / tenTo(m.vDigits) : *d;
}

} // namespace orv::engine

/*
 * Spells integers as upper-case English words and forms ordinals. spelledNumber splits the value
 * into groups of three digits and spells each group through belowThousand, adding its scale word.
 * spelledOrdinal changes only the last word of an already spelled number. ordinalSuffix picks the
 * two-letter suffix from the last two digits of a number.
 */
#include "runtime/spelling.h"

namespace orv::engine {

namespace {

const char* const kOnes[] = {"ZERO",    "ONE",     "TWO",       "THREE",    "FOUR",
                             "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                             "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                             "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* const kTens[] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                             "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// n is 0..999: the hundreds word, then a word below twenty or a tens word joined by a hyphen. 342
// gives "THREE HUNDRED FORTY-TWO".
std::string belowThousand(long long n) {
    std::string s;
    if (n >= 100) {
        s = std::string(kOnes[n / 100]) + " HUNDRED";
        n %= 100;
        if (n == 0) return s;
        s += " ";
    }
    if (n < 20) return s + kOnes[n];
    s += kTens[n / 10];
    if (n % 10) s += std::string("-") + kOnes[n % 10];
    return s;
}

} // namespace

std::string spelledNumber(long long n) {
    if (n < 0) return "MINUS " + spelledNumber(-n);
    if (n < 1000) return belowThousand(n);
    static const char* const kScales[] = {"", " THOUSAND", " MILLION", " BILLION", " TRILLION"};
    std::string s;
    int scale = 0;
    while (n > 0 && scale < 5) {
        const long long part = n % 1000;
        // Groups that are zero are skipped: 1000005 gives "ONE MILLION FIVE". scale < 5 stops
        // after the trillions group.
        if (part) s = belowThousand(part) + kScales[scale] + (s.empty() ? "" : " " + s);
        n /= 1000;
        ++scale;
    }
    return s;
}

std::string spelledOrdinal(const std::string& spelled) {
    static const struct {
        const char* word;
        const char* ordinal;
    } kIrregular[] = {{"ONE", "FIRST"},     {"TWO", "SECOND"},   {"THREE", "THIRD"},
                      {"FIVE", "FIFTH"},    {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"},
                      {"TWELVE", "TWELFTH"}};
    // Only the part after the last blank or hyphen changes: TWENTY-ONE becomes TWENTY-FIRST, and a
    // final Y becomes IETH, so TWENTY becomes TWENTIETH.
    const size_t cut = spelled.find_last_of(" -");
    const std::string head = cut == std::string::npos ? "" : spelled.substr(0, cut + 1);
    const std::string last = cut == std::string::npos ? spelled : spelled.substr(cut + 1);
    for (const auto& w : kIrregular)
        if (last == w.word) return head + w.ordinal;
    if (last.size() > 1 && last.back() == 'Y')
        return head + last.substr(0, last.size() - 1) + "IETH";
    return head + last + "TH";
}

const char* ordinalSuffix(long long n) {
    if (n < 0) n = -n;
    // 11, 12 and 13 (and 111 and the like) take TH despite their last digit.
    if (n % 100 >= 11 && n % 100 <= 13) return "TH";
    switch (n % 10) {
    case 1:
        return "ST";
    case 2:
        return "ND";
    case 3:
        return "RD";
    default:
        return "TH";
    }
}

} // namespace orv::engine

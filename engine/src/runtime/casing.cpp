/*
 * Changes the letter case of UTF-8 text in three modes that share one pass. Text made only of
 * ASCII bytes takes a byte-wise path. Other text is walked one code point at a time with ICU, and
 * each code point is mapped to a single code point and re-encoded. In Initcap mode a character is
 * upper-cased only at the start or right after a character that is not a letter or digit, so
 * 'hello world2x' becomes 'Hello World2x'. Bytes that are not valid UTF-8 are copied unchanged and
 * also end a word.
 */
#include "runtime/casing.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orv::engine {

namespace {

enum class Mode { Upper, Lower, Initcap };

bool isAscii(const std::string& s) {
    for (unsigned char ch : s)
        if (ch >= 0x80) return false;
    return true;
}

std::string asciiCase(std::string s, Mode mode) {
    bool start = true;
    for (auto& ch : s) {
        const bool upper = ch >= 'A' && ch <= 'Z', lower = ch >= 'a' && ch <= 'z';
        const bool alnum = upper || lower || (ch >= '0' && ch <= '9');
        const bool wantUpper = mode == Mode::Upper || (mode == Mode::Initcap && start);
        if (wantUpper && lower) ch = char(ch - 'a' + 'A');
        if (!wantUpper && upper) ch = char(ch - 'A' + 'a');
        // Any byte outside A-Z, a-z and 0-9 (space, punctuation) starts a new word for Initcap.
        start = !alnum;
    }
    return s;
}

std::string recase(const std::string& s, Mode mode) {
    // The byte-wise path gives the same result as the ICU path for ASCII and skips the decoding.
    if (isAscii(s)) return asciiCase(s, mode);
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t len = int32_t(s.size());
    bool start = true;
    for (int32_t i = 0; i < len;) {
        const int32_t from = i;
        UChar32 cp;
        U8_NEXT(p, i, len, cp);
        if (cp < 0) { // not UTF-8: kept byte for byte
            out.append(s, size_t(from), size_t(i - from));
            start = true;
            continue;
        }
        const bool alnum = u_isalnum(cp);
        const bool wantUpper = mode == Mode::Upper || (mode == Mode::Initcap && start);
        // The choice between upper and lower is made for every code point, so Initcap lowers the
        // letters after the first in each word.
        const UChar32 mapped = wantUpper ? u_toupper(cp) : u_tolower(cp);
        uint8_t buf[U8_MAX_LENGTH];
        int32_t n = 0;
        UBool error = false;
        U8_APPEND(buf, n, U8_MAX_LENGTH, mapped, error);
        (void)error; // a mapped code point always fits the buffer
        out.append(reinterpret_cast<const char*>(buf), size_t(n));
        start = !alnum;
    }
    return out;
}

} // namespace

std::string upperText(const std::string& s) {
    return recase(s, Mode::Upper);
}

std::string lowerText(const std::string& s) {
    return recase(s, Mode::Lower);
}

std::string initcapText(const std::string& s) {
    return recase(s, Mode::Initcap);
}

} // namespace orv::engine

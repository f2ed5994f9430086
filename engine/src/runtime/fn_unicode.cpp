// SQL functions on Unicode text: UNISTR, ASCIISTR, COMPOSE, DECOMPOSE, NCHR and the
// full-width forms of TO_MULTI_BYTE / TO_SINGLE_BYTE. Normalization is ICU's.
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <cstdio>

namespace orv::engine::fn {

namespace {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The code points of UTF-8 text (the lexer and the storage only hold valid UTF-8).
std::u32string codePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < len && i + size_t(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out += cp;
        i += size_t(len);
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text through one of ICU's normalizers.
std::string normalized(const std::string& s, const UNormalizer2* norm) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t n16 = 0;
    u_strFromUTF8(nullptr, 0, &n16, s.data(), int32_t(s.size()), &err);
    err = U_ZERO_ERROR;
    std::u16string in(size_t(n16), u'\0');
    u_strFromUTF8(in.data(), n16, nullptr, s.data(), int32_t(s.size()), &err);
    std::u16string out(in.size() * 4 + 16, u'\0');
    const int32_t len = unorm2_normalize(norm, in.data(), n16, out.data(), int32_t(out.size()), &err);
    if (U_FAILURE(err)) throw OraError(600, "internal error code, arguments: [normalize]");
    std::string r(size_t(len) * 3 + 1, '\0');
    int32_t n8 = 0;
    u_strToUTF8(r.data(), int32_t(r.size()), &n8, out.data(), len, &err);
    r.resize(size_t(n8));
    return r;
}

const UNormalizer2* normalizer(const char* name, UNormalization2Mode mode) {
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getInstance(nullptr, name, mode, &err);
    if (U_FAILURE(err)) throw OraError(600, "internal error code, arguments: [normalizer]");
    return n;
}

} // namespace

// '\XXXX' is a UTF-16 code unit (pairs make a supplementary character), '\\' a backslash
ORV_FN(f_unistr) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    const std::string s = str(a[0]);
    std::string out;
    char32_t high = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        char32_t unit = 0;
        for (size_t k = 1; k <= 4; ++k) {
            const int d = i + k < s.size() ? hexDigit(s[i + k]) : -1;
            if (d < 0)
                throw OraError(30186, "'\\' must be followed by four hexadecimal characters or "
                                      "another '\\'");
            unit = unit * 16 + char32_t(d);
        }
        i += 4;
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000 && high) {
            appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
            continue;
        }
        appendUtf8(out, unit);
    }
    setText(c, out);
    GUARD_END
}

// ASCII stays (but the backslash); everything else as '\XXXX' UTF-16 code units
ORV_FN(f_asciistr) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string out;
    char buf[8];
    auto unit = [&](unsigned u) {
        std::snprintf(buf, sizeof buf, "\\%04X", u);
        out += buf;
    };
    for (char32_t cp : codePoints(str(a[0]))) {
        if (cp < 0x80 && cp != '\\') {
            out += char(cp);
        } else if (cp < 0x10000) {
            unit(unsigned(cp));
        } else {
            unit(unsigned(0xD800 + ((cp - 0x10000) >> 10)));
            unit(unsigned(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    setText(c, out);
    GUARD_END
}

ORV_FN(f_compose) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    setText(c, normalized(str(a[0]), normalizer("nfc", UNORM2_COMPOSE)));
    GUARD_END
}

// DECOMPOSE(text [, 'CANONICAL' | 'COMPATIBILITY'])
ORV_FN(f_decompose) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    bool compat = false;
    if (n > 1 && !isNull(a[1])) {
        const std::string how = upperAscii(str(a[1]));
        if (how != "CANONICAL" && how != "COMPATIBILITY")
            throw OraError(12702, "invalid NLS parameter string used in SQL function");
        compat = how == "COMPATIBILITY";
    }
    setText(c, normalized(str(a[0]), normalizer(compat ? "nfkc" : "nfc", UNORM2_DECOMPOSE)));
    GUARD_END
}

// NCHR(n), CHR(n USING NCHAR_CS): the character of UTF-16 code unit n
ORV_FN(f_nchr) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    const Num v = num(a[0]);
    if (v.d < 0 || v.d >= 4294967296.0) throw OraError(1722, "invalid number");
    const char32_t cp = char32_t(v.d) & 0xFFFF;
    if (cp >= 0xD800 && cp < 0xE000) return sqlite3_result_null(c); // half a pair
    std::string out;
    appendUtf8(out, cp);
    sqlite3_result_text(c, out.data(), int(out.size()), SQLITE_TRANSIENT);
    GUARD_END
}

// ASCII graphic characters and the blank to their full-width forms
ORV_FN(f_to_multi_byte) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string out;
    for (char32_t cp : codePoints(str(a[0])))
        appendUtf8(out, cp == ' ' ? 0x3000 : cp > 0x20 && cp < 0x7F ? cp - 0x21 + 0xFF01 : cp);
    setText(c, out);
    GUARD_END
}

ORV_FN(f_to_single_byte) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string out;
    for (char32_t cp : codePoints(str(a[0])))
        appendUtf8(out, cp == 0x3000                     ? U' '
                        : cp >= 0xFF01 && cp <= 0xFF5E ? cp - 0xFF01 + 0x21
                                                       : cp);
    setText(c, out);
    GUARD_END
}

// CONVERT(text, to [, from]): text is Unicode here, so only a narrower target changes it: accents
// come off for US7ASCII, and what the target cannot hold becomes '?'
ORV_FN(f_convert) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    const std::string to = upperAscii(str(a[1]));
    char32_t limit = 0;
    if (to == "US7ASCII")
        limit = 0x80;
    else if (to == "WE8ISO8859P1" || to == "WE8MSWIN1252" || to == "WE8ISO8859P15")
        limit = 0x100;
    else if (to != "AL32UTF8" && to != "UTF8" && to != "AL16UTF16")
        throw OraError(1482, "unsupported character set");
    std::string s = str(a[0]);
    if (!limit) return setText(c, s);
    if (limit == 0x80) s = normalized(s, normalizer("nfkc", UNORM2_DECOMPOSE));
    std::string out;
    for (char32_t cp : codePoints(s)) {
        if (limit == 0x80 && cp >= 0x300 && cp < 0x370) continue; // a combining accent
        appendUtf8(out, cp < limit ? cp : U'?');
    }
    setText(c, out);
    GUARD_END
}

} // namespace orv::engine::fn

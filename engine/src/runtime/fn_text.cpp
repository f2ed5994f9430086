// SQL functions on text and raw values: SUBSTR, INSTR, TRIM, PAD, REPLACE ..., the || operator,
// and the checks of values stored into character and RAW columns.
#include "runtime/fn_common.h"
#include "runtime/casing.h"
#include "runtime/fn_impl.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orv::engine::fn {

// a || b || ...: NULLs are skipped
ORV_FN(f_concat) {
    std::string r;
    for (int k = 0; k < n; ++k)
        if (!isNull(a[k])) r += str(a[k]);
    setText(c, r);
}

// SUBSTR counted in characters. charStarts is used as the byte offset where each character begins,
// followed by the end offset, so its size less one is the character count and cs[k] is where
// character k+1 starts.
ORV_FN(f_substr) {
    GUARD_BEGIN
    if (isNull(a[0]) || isNull(a[1]) || (n > 2 && isNull(a[2]))) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    auto cs = charStarts(s);
    long long len = (long long)cs.size() - 1;
    long long pos = (long long)std::trunc(num(a[1]).d);
    // Position 0 is taken as 1. A negative position counts back from the end: for "hello" (len 5),
    // position -2 becomes 5-2+1 = 4, which gives "lo".
    if (pos == 0) pos = 1;
    if (pos < 0) pos = len + pos + 1;
    if (pos < 1 || pos > len) return sqlite3_result_null(c);
    long long cnt = len - pos + 1;
    if (n > 2) {
        double l = num(a[2]).d;
        // A length below 1 gives NULL. A fractional length is truncated, so 2.9 takes 2
        // characters, and no more than the characters left after pos are taken.
        if (l < 1) return sqlite3_result_null(c);
        cnt = std::min<long long>(cnt, (long long)std::trunc(l));
    }
    // The cut runs from the byte start of character pos to the byte start of the character just
    // past the last one taken. For "héllo" with pos 2 and cnt 2, the result is "él", three bytes.
    setText(c, s.substr(cs[pos - 1], cs[pos - 1 + cnt] - cs[pos - 1]));
    GUARD_END
}

ORV_FN(f_instr) {
    GUARD_BEGIN
    for (int k = 0; k < n; ++k)
        if (isNull(a[k])) return sqlite3_result_null(c);
    std::string s = str(a[0]), sub = str(a[1]);
    long long pos = n > 2 ? (long long)num(a[2]).d : 1;
    long long occ = n > 3 ? (long long)num(a[3]).d : 1;
    // An occurrence below 1 raises ORA-01428 before the position is looked at. A position of 0 is
    // not an error; it simply finds nothing.
    if (occ < 1) throw OraError(1428, "argument '" + std::to_string(occ) + "' is out of range");
    if (pos == 0) return sqlite3_result_int64(c, 0);
    auto cs = charStarts(s);
    long long len = (long long)cs.size() - 1;
    long long found = 0;
    if (pos > 0) {
        for (long long p = pos; p <= len; ++p) {
            // The substring is compared at the byte offset of character p, and p moves one
            // character at a time, so matches may overlap: INSTR('aaa','aa',1,2) returns 2.
            if (s.compare(cs[p - 1], sub.size(), sub) == 0 && ++found == occ)
                return sqlite3_result_int64(c, p);
        }
    } else {
        // A negative position searches backwards from character len+pos+1. With len 5 and pos -1
        // it starts at 5, and occurrences are counted from the right.
        for (long long p = len + pos + 1; p >= 1; --p) {
            if (s.compare(cs[p - 1], sub.size(), sub) == 0 && ++found == occ)
                return sqlite3_result_int64(c, p);
        }
    }
    sqlite3_result_int64(c, 0);
    GUARD_END
}

ORV_FN(f_length) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    // The count is in characters; LENGTHB below counts bytes.
    sqlite3_result_int64(c, (long long)charStarts(str(a[0])).size() - 1);
}

ORV_FN(f_lengthb) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    sqlite3_result_int64(c, (long long)str(a[0]).size());
}

ORV_FN(f_upper) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    setText(c, upperText(str(a[0])));
}

ORV_FN(f_lower) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    setText(c, lowerText(str(a[0])));
}

ORV_FN(f_initcap) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    setText(c, initcapText(str(a[0])));
}

// NLS_INITCAP(text, 'NLS_SORT = XDUTCH'): the Dutch sort takes "ij" as one letter
ORV_FN(f_nls_initcap) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = initcapText(str(a[0]));
    // The option is upper-cased and its blanks removed, so 'nls_sort = xdutch' matches as well.
    std::string sort = n > 1 && !isNull(a[1]) ? upperAscii(str(a[1])) : "";
    std::erase(sort, ' ');
    // After INITCAP, an "Ij" at a word start becomes "IJ", so "ijssel" turns into "Ijssel" and
    // then "IJssel". A word start is judged by the previous byte not being an ASCII letter or
    // digit.
    if (sort == "NLS_SORT=XDUTCH" || sort == "NLS_SORT=DUTCH")
        for (size_t i = 0; i + 1 < s.size(); ++i)
            if (s[i] == 'I' && s[i + 1] == 'j' &&
                (i == 0 || !std::isalnum(static_cast<unsigned char>(s[i - 1]))))
                s[i + 1] = 'J';
    setText(c, s);
    GUARD_END
}

namespace {
// The trim set is a set of single bytes, a blank by default. Trimming stops when the two ends
// meet, so text made only of set bytes comes back empty.
void trimImpl(sqlite3_context* c, int n, Args a, bool left, bool right) {
    if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    std::string set = n > 1 ? str(a[1]) : " ";
    size_t b = 0, e = s.size();
    if (left)
        while (b < e && set.find(s[b]) != std::string::npos)
            ++b;
    if (right)
        while (e > b && set.find(s[e - 1]) != std::string::npos)
            --e;
    setText(c, s.substr(b, e - b));
}
} // namespace

ORV_FN(f_trim) {
    trimImpl(c, n, a, true, true);
}

ORV_FN(f_ltrim) {
    trimImpl(c, n, a, true, false);
}

ORV_FN(f_rtrim) {
    trimImpl(c, n, a, false, true);
}

namespace {
// The width is in characters and is capped at 32767. Text already as wide or wider is cut to
// exactly width characters and gets no padding.
void padImpl(sqlite3_context* c, int n, Args a, bool left) {
    GUARD_BEGIN
    for (int k = 0; k < n; ++k)
        if (isNull(a[k])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    long long width = (long long)num(a[1]).d;
    std::string pad = n > 2 ? str(a[2]) : " ";
    if (width < 1) return sqlite3_result_null(c);
    if (width > 32767) width = 32767;
    auto cs = charStarts(s);
    long long len = (long long)cs.size() - 1;
    if (len >= width) return setText(c, s.substr(0, cs[width]));
    auto ps = charStarts(pad);
    long long plen = (long long)ps.size() - 1;
    std::string fill;
    // The pad text repeats one character at a time until the width is reached: LPAD('ab',5,'xy')
    // gives 'xyxab'.
    for (long long k = 0; k < width - len; ++k) {
        long long idx = k % plen;
        fill += pad.substr(ps[idx], ps[idx + 1] - ps[idx]);
    }
    setText(c, left ? fill + s : s + fill);
    GUARD_END
}
} // namespace

ORV_FN(f_lpad) {
    padImpl(c, n, a, true);
}

ORV_FN(f_rpad) {
    padImpl(c, n, a, false);
}

ORV_FN(f_replace) {
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    // A NULL search string returns the source unchanged. A NULL or absent replacement deletes each
    // match.
    if (isNull(a[1])) return setText(c, s);
    std::string from = str(a[1]), to = n > 2 && !isNull(a[2]) ? str(a[2]) : "";
    std::string out;
    size_t p = 0;
    for (;;) {
        size_t q = s.find(from, p);
        if (q == std::string::npos) break;
        out += s.substr(p, q - p) + to;
        // The scan resumes past each match, so matches never overlap: REPLACE('aaa','aa','b')
        // gives 'ba'.
        p = q + from.size();
    }
    out += s.substr(p);
    setText(c, out);
}

ORV_FN(f_translate) {
    (void)n;
    for (int k = 0; k < 3; ++k)
        if (isNull(a[k])) return sqlite3_result_null(c);
    std::string s = str(a[0]), from = str(a[1]), to = str(a[2]), out;
    // TRANSLATE works byte by byte, and the first occurrence in `from` decides. Bytes whose place
    // in `from` lies past the end of `to` are dropped: TRANSLATE('abc','ab','x') gives 'xc'.
    for (char ch : s) {
        size_t p = from.find(ch);
        if (p == std::string::npos)
            out += ch;
        else if (p < to.size())
            out += to[p];
    }
    setText(c, out);
}

ORV_FN(f_chr) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    long long v = (long long)num(a[0]).d;
    std::string s;
    if (v < 0) throw OraError(1722, "invalid number");
    // Values below 256 become a single byte. Larger values are written as their bytes, high byte
    // first, without leading zeros: 0xC3A9 gives the two bytes C3 A9.
    if (v < 256)
        s += char(v);
    else {
        while (v > 0) {
            s.insert(s.begin(), char(v & 0xff));
            v >>= 8;
        }
    }
    sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
    GUARD_END
}

ORV_FN(f_ascii) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    // Only the first byte is read, not the first character.
    sqlite3_result_int64(c, static_cast<unsigned char>(s[0]));
}

// Text as a CHAR(n) column stores it: blank-padded.
ORV_FN(f_charpad) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    long long width = sqlite3_value_int64(a[1]);
    long long len = (long long)charStarts(s).size() - 1;
    // The width is in characters. Text that is already as wide or wider is left as it is, never
    // cut.
    if (len < width) s.append(size_t(width - len), ' ');
    setText(c, s);
}

// Checks a value against a column's declared length in bytes; returns it unchanged.
ORV_FN(f_check_len) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    long long max = sqlite3_value_int64(a[1]);
    std::string s = str(a[0]);
    // The limit is checked in bytes, and a[2] names the column in the message. A value that fits
    // is returned with its original type.
    if ((long long)s.size() > max) {
        std::string msg = "ORA-12899: value too large for column " + str(a[2]) +
                          " (actual: " + std::to_string(s.size()) +
                          ", maximum: " + std::to_string(max) + ")";
        return sqlite3_result_error(c, msg.c_str(), -1);
    }
    sqlite3_result_value(c, a[0]);
}

// A value for a RAW or BLOB column: text is read as hexadecimal digits, as HEXTORAW does;
// a maximum length above 0 is checked in bytes.
ORV_FN(f_check_raw) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::vector<unsigned char> bytes;
    // A BLOB is taken byte for byte. Any other value is read as hexadecimal text.
    if (sqlite3_value_type(a[0]) == SQLITE_BLOB) {
        auto p = static_cast<const unsigned char*>(sqlite3_value_blob(a[0]));
        bytes.assign(p, p + sqlite3_value_bytes(a[0]));
    } else {
        std::string h = str(a[0]);
        auto hex = [](char ch) {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        // An odd count of digits gets a leading zero, so 'ABC' becomes the bytes 0A BC.
        if (h.size() % 2) h.insert(h.begin(), '0');
        for (size_t k = 0; k < h.size(); k += 2) {
            int hi = hex(h[k]), lo = hex(h[k + 1]);
            if (hi < 0 || lo < 0)
                return sqlite3_result_error(c, "ORA-01465: invalid hex number", -1);
            bytes.push_back((unsigned char)(hi * 16 + lo));
        }
    }
    // A maximum of 0 or below means the length is not checked.
    long long max = sqlite3_value_int64(a[1]);
    if (max > 0 && (long long)bytes.size() > max) {
        std::string msg = "ORA-12899: value too large for column " + str(a[2]) +
                          " (actual: " + std::to_string(bytes.size()) +
                          ", maximum: " + std::to_string(max) + ")";
        return sqlite3_result_error(c, msg.c_str(), -1);
    }
    sqlite3_result_blob(c, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

ORV_FN(f_hextoraw) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    // A BLOB passes unchanged, and only text is decoded.
    if (sqlite3_value_type(a[0]) == SQLITE_BLOB) return sqlite3_result_value(c, a[0]);
    std::string h = str(a[0]);
    std::vector<unsigned char> bytes;
    if (h.size() % 2) h.insert(h.begin(), '0');
    for (size_t k = 0; k < h.size(); k += 2) {
        auto hex = [](char ch) {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        int hi = hex(h[k]), lo = hex(h[k + 1]);
        if (hi < 0 || lo < 0) return sqlite3_result_error(c, "ORA-01465: invalid hex number", -1);
        bytes.push_back((unsigned char)(hi * 16 + lo));
    }
    sqlite3_result_blob(c, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

ORV_FN(f_rawtohex) {
    (void)n;
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    if (sqlite3_value_type(a[0]) == SQLITE_BLOB) {
        auto p = static_cast<const unsigned char*>(sqlite3_value_blob(a[0]));
        for (int k = 0; k < sqlite3_value_bytes(a[0]); ++k) {
            out += digits[p[k] >> 4];
            out += digits[p[k] & 15];
        }
    } else {
        // Text is only upper-cased. Its digits are not checked.
        out = upperAscii(str(a[0])); // text is taken as hexadecimal already
    }
    setText(c, out);
}

// SUBSTRB: by bytes; a character cut in two becomes blanks
ORV_FN(f_substrb) {
    GUARD_BEGIN
    if (isNull(a[0]) || isNull(a[1]) || (n > 2 && isNull(a[2]))) return sqlite3_result_null(c);
    const std::string s = str(a[0]);
    const long long len = (long long)s.size();
    // The position rules are those of SUBSTR, counted in bytes.
    long long pos = (long long)std::trunc(num(a[1]).d);
    if (pos == 0) pos = 1;
    if (pos < 0) pos = len + pos + 1;
    if (pos < 1 || pos > len) return sqlite3_result_null(c);
    long long cnt = len - pos + 1;
    if (n > 2) {
        const double l = num(a[2]).d;
        if (l < 1) return sqlite3_result_null(c);
        cnt = std::min<long long>(cnt, (long long)std::trunc(l));
    }
    std::string r = s.substr(size_t(pos - 1), size_t(cnt));
    // A continuation byte of UTF-8 has the form 10xxxxxx.
    auto cont = [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; };
    // Continuation bytes at the start belong to a character cut off at the front, so each becomes
    // a blank.
    for (size_t i = 0; i < r.size() && cont(r[i]); ++i)
        r[i] = ' ';
    // an incomplete last character
    size_t lead = r.size();
    while (lead > 0 && cont(r[lead - 1]))
        --lead;
    // The byte count a character needs is read from its lead byte: below E0 two bytes, below F0
    // three, otherwise four. If fewer bytes remain, the lead byte and what follows it are blanked,
    // keeping the byte count. For SUBSTRB('aé',1,2) the kept C3 of é is blanked, which gives "a ".
    if (lead > 0 && static_cast<unsigned char>(r[lead - 1]) >= 0xC0) {
        const unsigned char b = static_cast<unsigned char>(r[lead - 1]);
        const size_t need = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (r.size() - (lead - 1) < need) r.replace(lead - 1, std::string::npos, r.size() - lead + 1, ' ');
    }
    setText(c, r);
    GUARD_END
}

// INSTRB: INSTR counting bytes
ORV_FN(f_instrb) {
    GUARD_BEGIN
    for (int k = 0; k < n; ++k)
        if (isNull(a[k])) return sqlite3_result_null(c);
    const std::string s = str(a[0]), sub = str(a[1]);
    const long long pos = n > 2 ? (long long)num(a[2]).d : 1;
    const long long occ = n > 3 ? (long long)num(a[3]).d : 1;
    if (occ < 1) throw OraError(1428, "argument '" + std::to_string(occ) + "' is out of range");
    const long long len = (long long)s.size();
    long long found = 0;
    // A position of 0 matches neither branch and returns 0. Positions here are byte offsets, so a
    // match may start inside a character.
    if (pos > 0) {
        for (long long p = pos; p <= len; ++p)
            if (s.compare(size_t(p - 1), sub.size(), sub) == 0 && ++found == occ)
                return sqlite3_result_int64(c, p);
    } else if (pos < 0) {
        for (long long p = len + pos + 1; p >= 1; --p)
            if (s.compare(size_t(p - 1), sub.size(), sub) == 0 && ++found == occ)
                return sqlite3_result_int64(c, p);
    }
    sqlite3_result_int64(c, 0);
    GUARD_END
}

// NLSSORT: the sort key of the binary sort, the text's bytes and a zero byte
ORV_FN(f_nlssort) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    // The zero byte ends the key, so "ab" sorts before "abc".
    s += '\0';
    sqlite3_result_blob(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

} // namespace orv::engine::fn

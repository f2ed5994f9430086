// REGEXP_LIKE, REGEXP_SUBSTR, REGEXP_INSTR and REGEXP_REPLACE on ICU's regular expressions,
// which read Oracle's (POSIX ERE with the Perl-style \d \w \s and non-greedy additions) as
// written. The text is read as UTF-8 in place: match positions are byte offsets, counted back
// to characters for the positions SQL sees.
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"

#include <unicode/uregex.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace orv::engine::fn {

namespace {

struct Pattern {
    std::string text;
    uint32_t flags = 0;
    URegularExpression* re = nullptr;
    ~Pattern() {
        if (re) uregex_close(re);
    }
};

// Oracle's match parameter: i c (case), n (. matches a newline), m (^ $ at each line), x
// (blanks in the pattern ignored); the last of i and c wins.
uint32_t matchFlags(sqlite3_value* v) {
    uint32_t flags = 0;
    if (!v || isNull(v)) return flags;
    for (char ch : str(v)) {
        switch (ch) {
        case 'i':
            flags |= UREGEX_CASE_INSENSITIVE;
            break;
        case 'c':
            flags &= ~uint32_t(UREGEX_CASE_INSENSITIVE);
            break;
        case 'n':
            flags |= UREGEX_DOTALL;
            break;
        case 'm':
            flags |= UREGEX_MULTILINE;
            break;
        case 'x':
            flags |= UREGEX_COMMENTS;
            break;
        default:
            throw OraError(1760, "illegal argument for function");
        }
    }
    return flags;
}

[[noreturn]] void patternError(UErrorCode st) {
    switch (st) {
    case U_REGEX_MISMATCHED_PAREN:
        throw OraError(12725, "unmatched parentheses in regular expression");
    case U_REGEX_MISSING_CLOSE_BRACKET:
        throw OraError(12726, "unmatched bracket in regular expression");
    case U_REGEX_INVALID_BACK_REF:
        throw OraError(12727, "invalid back reference in regular expression");
    case U_REGEX_BAD_INTERVAL:
    case U_REGEX_MAX_LT_MIN:
    case U_REGEX_INVALID_RANGE:
        throw OraError(12728, "invalid range in regular expression");
    default:
        throw OraError(12722, "regular expression internal error");
    }
}

// The compiled pattern of argument `arg`, or nullptr for a NULL pattern. The last few patterns
// of the thread are kept compiled: a statement applies the same ones row after row.
URegularExpression* compiled(sqlite3_value** a, int arg, sqlite3_value* match) {
    if (isNull(a[arg])) return nullptr;
    constexpr size_t kKept = 8;
    thread_local std::vector<std::unique_ptr<Pattern>> kept;
    const std::string text = str(a[arg]);
    const uint32_t flags = matchFlags(match);
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i]->text == text && kept[i]->flags == flags) {
            if (i) std::swap(kept[i], kept[0]);
            return kept[0]->re;
        }
    auto p = std::make_unique<Pattern>();
    p->text = text;
    p->flags = flags;
    UErrorCode st = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &st);
    UParseError pe;
    if (U_SUCCESS(st)) p->re = uregex_openUText(ut, flags, &pe, &st);
    utext_close(ut);
    if (U_FAILURE(st) || !p->re) patternError(st);
    if (kept.size() == kKept) kept.pop_back();
    kept.insert(kept.begin(), std::move(p));
    return kept[0]->re;
}

long long whole(sqlite3_value* v, long long dflt) {
    if (!v) return dflt;
    return (long long)std::trunc(num(v).d);
}

// The pattern searched in one subject: matches found one after another from a character
// position, reported as byte offsets.
class Search {
public:
    Search(URegularExpression* re, const std::string& s) : re_(re) {
        UErrorCode st = U_ZERO_ERROR;
        ut_ = utext_openUTF8(nullptr, s.data(), int64_t(s.size()), &st);
        uregex_setUText(re_, ut_, &st);
        if (U_FAILURE(st)) throw OraError(12722, "regular expression internal error");
        starts_ = charStarts(s);
    }
    ~Search() {
        // the pattern outlives the subject: it is left reading an empty text
        UErrorCode st = U_ZERO_ERROR;
        static const UChar none[1] = {0};
        uregex_setText(re_, none, 0, &st);
        utext_close(ut_);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // the n-th match (1-based) at or after character position pos (1-based)
    bool find(long long pos, long long n) {
        if (pos > (long long)starts_.size() - 1) return false;
        UErrorCode st = U_ZERO_ERROR;
        bool hit = uregex_find64(re_, int64_t(starts_[size_t(pos - 1)]), &st);
        for (long long k = 1; hit && k < n; ++k)
            hit = uregex_findNext(re_, &st);
        if (U_FAILURE(st)) throw OraError(12722, "regular expression internal error");
        return hit;
    }
    bool next() {
        UErrorCode st = U_ZERO_ERROR;
        const bool hit = uregex_findNext(re_, &st);
        if (U_FAILURE(st)) throw OraError(12722, "regular expression internal error");
        return hit;
    }
    size_t start(int group = 0) const { return offset(uregex_start64(re_, group, &st_)); }
    size_t end(int group = 0) const { return offset(uregex_end64(re_, group, &st_)); }
    int groups() const { return uregex_groupCount(re_, &st_); }
    // 1-based character position of a byte offset
    long long position(size_t byte) const {
        return (long long)(std::lower_bound(starts_.begin(), starts_.end(), byte) -
                           starts_.begin()) +
               1;
    }

private:
    size_t offset(int64_t v) const { return v < 0 ? std::string::npos : size_t(v); }
    URegularExpression* re_;
    UText* ut_ = nullptr;
    std::vector<size_t> starts_;
    mutable UErrorCode st_ = U_ZERO_ERROR;
};

void checkPosition(long long v, long long min) {
    if (v < min) throw OraError(1428, "argument '" + std::to_string(v) + "' is out of range");
}

// Oracle's replacement text: \1 .. \9 the groups, \\ a backslash, anything else as written.
std::string replacement(const std::string& rep, const Search& m, const std::string& s) {
    std::string out;
    for (size_t i = 0; i < rep.size(); ++i) {
        if (rep[i] == '\\' && i + 1 < rep.size()) {
            const char d = rep[i + 1];
            if (d >= '1' && d <= '9') {
                const int g = d - '0';
                if (g <= m.groups() && m.start(g) != std::string::npos)
                    out += s.substr(m.start(g), m.end(g) - m.start(g));
                ++i;
                continue;
            }
            if (d == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += rep[i];
    }
    return out;
}

} // namespace

// REGEXP_LIKE(source, pattern [, match])
ORV_FN(f_regexp_like) {
    GUARD_BEGIN
    URegularExpression* re = compiled(a, 1, n > 2 ? a[2] : nullptr);
    if (isNull(a[0]) || !re) return sqlite3_result_null(c);
    const std::string s = str(a[0]);
    Search m(re, s);
    sqlite3_result_int(c, m.find(1, 1) ? 1 : 0);
    GUARD_END
}

// REGEXP_SUBSTR(source, pattern [, position [, occurrence [, match]]])
ORV_FN(f_regexp_substr) {
    GUARD_BEGIN
    const long long pos = whole(n > 2 ? a[2] : nullptr, 1), occ = whole(n > 3 ? a[3] : nullptr, 1);
    checkPosition(pos, 1);
    checkPosition(occ, 1);
    URegularExpression* re = compiled(a, 1, n > 4 ? a[4] : nullptr);
    if (isNull(a[0]) || !re) return sqlite3_result_null(c);
    const std::string s = str(a[0]);
    Search m(re, s);
    if (!m.find(pos, occ)) return sqlite3_result_null(c);
    setText(c, s.substr(m.start(), m.end() - m.start()));
    GUARD_END
}

// REGEXP_INSTR(source, pattern [, position [, occurrence [, return_option [, match]]]])
ORV_FN(f_regexp_instr) {
    GUARD_BEGIN
    const long long pos = whole(n > 2 ? a[2] : nullptr, 1), occ = whole(n > 3 ? a[3] : nullptr, 1);
    const long long after = whole(n > 4 ? a[4] : nullptr, 0);
    checkPosition(pos, 1);
    checkPosition(occ, 1);
    checkPosition(after, 0);
    URegularExpression* re = compiled(a, 1, n > 5 ? a[5] : nullptr);
    if (isNull(a[0]) || !re) return sqlite3_result_null(c);
    const std::string s = str(a[0]);
    Search m(re, s);
    if (!m.find(pos, occ)) return sqlite3_result_int(c, 0);
    sqlite3_result_int64(c, m.position(after ? m.end() : m.start()));
    GUARD_END
}

// REGEXP_REPLACE(source, pattern [, replacement [, position [, occurrence [, match]]]]):
// occurrence 0 replaces every match
ORV_FN(f_regexp_replace) {
    GUARD_BEGIN
    const long long pos = whole(n > 3 ? a[3] : nullptr, 1), occ = whole(n > 4 ? a[4] : nullptr, 0);
    checkPosition(pos, 1);
    checkPosition(occ, 0);
    if (isNull(a[0])) return sqlite3_result_null(c);
    URegularExpression* re = compiled(a, 1, n > 5 ? a[5] : nullptr);
    const std::string s = str(a[0]);
    if (!re) return setText(c, s);
    const std::string rep = n > 2 && !isNull(a[2]) ? str(a[2]) : std::string();
    Search m(re, s);
    std::string out;
    size_t last = 0;
    for (bool hit = m.find(pos, occ ? occ : 1); hit; hit = occ ? false : m.next()) {
        out += s.substr(last, m.start() - last);
        out += replacement(rep, m, s);
        last = m.end();
    }
    out += s.substr(last);
    setText(c, out);
    GUARD_END
}

} // namespace orv::engine::fn

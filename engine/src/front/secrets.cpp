#include "orv/engine/secrets.h"

#include "front/lexer.h"
#include "orv/engine/engine.h"

#include <algorithm>
#include <cstring>

namespace orv::engine {

namespace {

// String literals are read as statements in turn (dynamic SQL holding dynamic SQL) down to this
// depth; deeper, a literal that mentions IDENTIFIED is masked whole.
constexpr int kMaxDepth = 3;

// Stands for a character the lexer refuses; the lexer reads bytes from 0x80 up as part of a name.
constexpr char kNameByte = char(0x80);

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Where the upper-case word occurs in the text, ignoring case; npos when nowhere.
size_t findWord(std::string_view text, std::string_view word, size_t from = 0) {
    for (size_t i = from; i + word.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < word.size() && upper(text[i + k]) == word[k])
            ++k;
        if (k == word.size()) return i;
    }
    return std::string_view::npos;
}

// The text with each character the lexer refuses outside literals (substitution variables such as
// &pw, stray punctuation in a password) turned into a name byte, so that reading goes on past it.
// One byte for one byte: every offset stays that of the original text. The brackets of q'[...]'
// and q'{...}' stay, or the literal would lose its end.
std::string lexable(std::string_view text) {
    std::string s(text);
    const size_t n = s.size();
    size_t keepAt = std::string::npos;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = (unsigned char)s[i];
        const unsigned char next = i + 1 < n ? (unsigned char)s[i + 1] : 0;
        if (i == keepAt) continue;
        if ((c == 'q' || c == 'Q') && next == '\'' && i + 2 < n &&
            (s[i + 2] == '[' || s[i + 2] == '{')) {
            const char close[] = {s[i + 2] == '[' ? ']' : '}', '\'', 0};
            const size_t e = s.find(close, i + 3);
            if (e != std::string::npos) {
                keepAt = e;
                i += 2;
                continue;
            }
        }
        bool refused = false;
        switch (c) {
        case '|':
        case '!':
        case '^':
            if (next == (c == '|' ? '|' : '=')) {
                ++i;
                continue;
            }
            refused = true;
            break;
        case '#':
        case '$':
        case '_':
        case '&':
        case '?':
        case '[':
        case ']':
        case '\\':
        case '`':
        case '{':
        case '}':
        case '~':
            refused = true;
            break;
        default:
            refused = c < 0x20 && !isBlank(c);
        }
        if (refused) s[i] = kNameByte;
    }
    return s;
}

// A token, or the rest of a text the lexer could not read (an unterminated literal or name).
struct Piece {
    Tok kind = Tok::End;
    std::string text;
    int begin = 0;
    int end = 0;
    bool rest = false;
};

// The tokens of a lexable() text; what cannot be read becomes one last piece marked rest.
std::vector<Piece> pieces(const std::string& s) {
    std::vector<Token> tokens;
    int restFrom = -1;
    try {
        tokens = tokenize(s);
    } catch (const OraError& e) {
        restFrom = std::clamp(e.offset(), 0, int(s.size()));
        try {
            // Reading is left to right: the tokens before the failure are read the same alone.
            tokens = tokenize(s.substr(0, size_t(restFrom)));
        } catch (const OraError&) {
            tokens.clear();
            restFrom = 0;
        }
    }
    std::vector<Piece> out;
    out.reserve(tokens.size() + 1);
    for (auto& t : tokens) {
        if (t.kind == Tok::End) break;
        out.push_back({t.kind, std::move(t.text), t.offset, t.offset + t.length, false});
    }
    if (restFrom >= 0 && restFrom < int(s.size()))
        out.push_back({Tok::End, std::string(), restFrom, int(s.size()), true});
    return out;
}

// A byte of a string literal's value, the source bytes it was written as (two for a doubled
// quote) and where the literal's text begins and ends in the source; begin < 0 for the bytes
// put between literals.
struct Source {
    int begin = -1;
    int end = -1;
    int textBegin = -1;
    int textEnd = -1;
};

class Scanner {
public:
    Scanner(std::string_view text, int depth) : text_(lexable(text)), depth_(depth) {
        p_ = pieces(text_);
        n_ = p_.size();
    }

    SecretScan run() {
        for (size_t k = 0; k < n_;) {
            size_t next = 0;
            if (word(k, "IDENTIFIED"))
                next = identified(k);
            else if (connectWord(k))
                next = logon(k + 1, false);
            else if (runStart(k))
                next = logon(k, true);
            k = std::max(next, k + 1);
        }
        literals();
        comments();
        rest();
        return finish();
    }

private:
    bool word(size_t k, std::string_view w) const {
        if (k >= n_ || p_[k].kind != Tok::Ident || p_[k].text.size() != w.size()) return false;
        for (size_t i = 0; i < w.size(); ++i)
            if (upper(p_[k].text[i]) != w[i]) return false;
        return true;
    }
    bool op(size_t k, std::string_view o) const {
        return k < n_ && p_[k].kind == Tok::Op && p_[k].text == o;
    }
    // CONNECT and its abbreviations down to CONN, as a command word.
    bool connectWord(size_t k) const {
        return word(k, "CONN") || word(k, "CONNE") || word(k, "CONNEC") || word(k, "CONNECT");
    }
    // Nothing (no blank, no comment) between the piece and the one before it.
    bool joined(size_t k) const { return k > 0 && k < n_ && p_[k].begin == p_[k - 1].end; }
    bool runStart(size_t k) const { return k < n_ && (!joined(k) || op(k - 1, ";")); }
    // The end of the word that begins at piece k: pieces written without a gap, up to a ";" or
    // ",".
    size_t runEnd(size_t k) const {
        size_t e = k + 1;
        while (e < n_ && joined(e) && !op(e, ";") && !op(e, ","))
            ++e;
        return e;
    }
    void mask(int begin, int end) {
        if (begin < end) out_.spans.push_back({begin, end});
    }
    void maskPieces(size_t from, size_t to) {
        if (from < to) mask(p_[from].begin, p_[to - 1].end);
    }

    // The password word at piece k, masked; the index after it. A bind variable keeps the
    // password out of the text.
    size_t secret(size_t k) {
        if (k >= n_) {
            out_.pending = true;
            return k;
        }
        if (p_[k].kind == Tok::Bind || op(k, ";")) return k;
        const size_t e = runEnd(k);
        maskPieces(k, e);
        return e;
    }

    // IDENTIFIED BY [VALUES] pw [, pw ...] [REPLACE old], at the IDENTIFIED of piece k.
    size_t identified(size_t k) {
        size_t i = k + 1;
        if (!word(i, "BY")) return i;
        ++i;
        for (;;) {
            if (word(i, "VALUES") && i + 1 < n_ &&
                (p_[i + 1].kind == Tok::String || p_[i + 1].rest))
                ++i;
            i = secret(i);
            // GRANT CONNECT TO a, b IDENTIFIED BY pa, pb
            if (!op(i, ",")) break;
            ++i;
        }
        if (word(i, "REPLACE")) i = secret(i + 1);
        return i;
    }

    // user/password[@server] starting at piece k; without a CONNECT before it (bare) only with
    // a server. The password runs to the last "@" of the word, so it may hold "/" and "@".
    size_t logon(size_t k, bool bare) {
        if (k + 2 >= n_ || p_[k].kind != Tok::Ident || !op(k + 1, "/") || !joined(k + 1) ||
            !joined(k + 2) || op(k + 2, ";"))
            return 0;
        const size_t e = runEnd(k);
        size_t at = e;
        for (size_t j = e - 1; j >= k + 2; --j) {
            if (op(j, "@") && j + 1 < e) {
                at = j;
                break;
            }
        }
        if (bare && at == e) return 0;
        maskPieces(k + 2, at);
        return e;
    }

    static bool buildsSecret(std::string_view value) {
        if (findWord(value, "IDENTIFIED") != std::string::npos) return true;
        const size_t slash = value.find('/');
        return slash != std::string::npos && value.find('@', slash) != std::string::npos;
    }

    // The source bytes of each byte of the literal's value; empty when they do not match up.
    std::vector<Source> literalSource(const Piece& p) const {
        std::vector<Source> out;
        int i = p.begin;
        const int e = p.end;
        auto at = [&](int k) { return k < e ? text_[size_t(k)] : '\0'; };
        if ((at(i) == 'n' || at(i) == 'N') &&
            (at(i + 1) == '\'' || at(i + 1) == 'q' || at(i + 1) == 'Q'))
            ++i;
        if ((at(i) == 'q' || at(i) == 'Q') && at(i + 1) == '\'') {
            for (int k = i + 3; k < e - 2; ++k)
                out.push_back({k, k + 1, i + 3, e - 2});
        } else if (at(i) == '\'') {
            for (int k = i + 1; k < e - 1; ++k) {
                const bool doubled = at(k) == '\'' && at(k + 1) == '\'';
                out.push_back({k, doubled ? k + 2 : k + 1, i + 1, e - 1});
                if (doubled) ++k;
            }
        }
        if (out.size() != p.text.size()) out.clear();
        return out;
    }

    // The string literals, read one after another as the statement they may build: glued where
    // || joins them (whatever else the chain holds), a blank between otherwise. A password found
    // there is masked in the literals it came from.
    void literals() {
        std::vector<size_t> strings;
        bool worth = false;
        for (size_t k = 0; k < n_; ++k) {
            if (p_[k].kind != Tok::String) continue;
            strings.push_back(k);
            worth = worth || buildsSecret(p_[k].text);
        }
        if (!worth) return;
        if (depth_ >= kMaxDepth) {
            for (size_t k : strings)
                if (buildsSecret(p_[k].text)) maskPieces(k, k + 1);
            out_.doubtful = true;
            return;
        }
        std::string combined;
        std::vector<Source> source;
        for (size_t s = 0; s < strings.size(); ++s) {
            const size_t k = strings[s];
            if (s > 0 && !chained(strings[s - 1], k)) {
                combined += ' ';
                source.push_back({});
            }
            std::vector<Source> bytes = literalSource(p_[k]);
            if (bytes.empty() && !p_[k].text.empty()) {
                // Not mapped back byte by byte: the literal is masked whole when it matters.
                if (buildsSecret(p_[k].text)) maskPieces(k, k + 1);
                bytes.assign(p_[k].text.size(), Source{});
            }
            combined += p_[k].text;
            source.insert(source.end(), bytes.begin(), bytes.end());
        }
        const SecretScan inner = Scanner(combined, depth_ + 1).run();
        if (inner.holdsSecret()) out_.doubtful = true;
        for (const SecretSpan& span : inner.spans) {
            Source run;
            for (int i = span.begin; i < span.end && i < int(source.size()); ++i) {
                const Source& b = source[size_t(i)];
                if (b.begin >= 0 && b.begin == run.end) {
                    run.end = b.end;
                    continue;
                }
                maskInLiteral(run);
                run = b;
            }
            maskInLiteral(run);
        }
    }

    // A password found in the literals, as a range of one literal's source. When the password
    // opens the literal ('...IDENTIFIED BY ' || chr(34) || 'p w' || chr(34)), what quotes it may
    // lie outside, so the rest of the literal goes with it.
    void maskInLiteral(Source run) {
        if (run.begin < 0) return;
        int i = run.textBegin;
        while (i < run.begin && isBlank((unsigned char)text_[size_t(i)]))
            ++i;
        if (i == run.begin) run.end = std::max(run.end, run.textEnd);
        mask(run.begin, run.end);
    }

    // Everything between the two literals belongs to one || chain.
    bool chained(size_t a, size_t b) const {
        if (!op(a + 1, "||") || !op(b - 1, "||")) return false;
        for (size_t k = a + 1; k < b; ++k)
            if (op(k, ";")) return false;
        return true;
    }

    // Comments are gaps between the tokens; one may hold a statement set aside ("-- alter user x
    // identified by pw"), read as a text of its own.
    void comments() {
        int from = 0;
        for (size_t k = 0; k <= n_; ++k) {
            const int to = k < n_ ? p_[k].begin : int(text_.size());
            commentsIn(from, to);
            if (k < n_) from = p_[k].end;
        }
    }
    void commentsIn(int from, int to) {
        const std::string_view gap =
            std::string_view(text_).substr(size_t(from), size_t(to - from));
        for (size_t i = 0; i + 1 < gap.size(); ++i) {
            size_t begin = i + 2, end = 0;
            if (gap[i] == '-' && gap[i + 1] == '-')
                end = std::min(gap.find('\n', begin), gap.size());
            else if (gap[i] == '/' && gap[i + 1] == '*')
                end = std::min(gap.find("*/", begin), gap.size());
            else
                continue;
            comment(from + int(begin), gap.substr(begin, end - begin));
            i = gap[i] == '/' ? end + 1 : end;
        }
    }
    void comment(int at, std::string_view body) {
        if (!buildsSecret(body) && findWord(body, "CONN") == std::string_view::npos) return;
        if (depth_ >= kMaxDepth) {
            mask(at, at + int(body.size()));
            out_.doubtful = true;
            return;
        }
        const SecretScan inner = Scanner(body, depth_ + 1).run();
        if (inner.holdsSecret()) out_.doubtful = true;
        for (const SecretSpan& span : inner.spans)
            mask(at + span.begin, at + span.end);
    }

    // An unreadable rest: masked from a word IDENTIFIED in it to the end; a text that cannot be
    // read and holds IDENTIFIED anywhere is not to be kept.
    void rest() {
        if (n_ == 0 || !p_.back().rest) return;
        out_.readable = false;
        if (findWord(text_, "IDENTIFIED") != std::string::npos) out_.doubtful = true;
        const size_t from = size_t(p_.back().begin);
        size_t at = findWord(text_, "IDENTIFIED", from);
        if (at == std::string::npos) return;
        at += std::strlen("IDENTIFIED");
        while (at < text_.size() && isBlank((unsigned char)text_[at]))
            ++at;
        mask(int(at), int(text_.size()));
    }

    SecretScan finish() {
        auto& spans = out_.spans;
        std::sort(spans.begin(), spans.end(),
                  [](const SecretSpan& a, const SecretSpan& b) { return a.begin < b.begin; });
        std::vector<SecretSpan> merged;
        for (const SecretSpan& s : spans) {
            if (!merged.empty() && s.begin <= merged.back().end)
                merged.back().end = std::max(merged.back().end, s.end);
            else
                merged.push_back(s);
        }
        spans = std::move(merged);
        return std::move(out_);
    }

    std::string text_;
    int depth_;
    std::vector<Piece> p_;
    size_t n_ = 0;
    SecretScan out_;
};

} // namespace

SecretScan findSecrets(std::string_view text) {
    return Scanner(text, 0).run();
}

std::string applySecretMask(std::string_view text, const SecretScan& scan) {
    std::string out;
    out.reserve(text.size());
    size_t last = 0;
    for (const SecretSpan& s : scan.spans) {
        const size_t b = std::clamp(size_t(std::max(s.begin, 0)), last, text.size());
        const size_t e = std::clamp(size_t(std::max(s.end, 0)), b, text.size());
        out.append(text.substr(last, b - last));
        out.append(kSecretMask);
        last = e;
    }
    out.append(text.substr(last));
    return out;
}

std::string maskSecrets(std::string_view text) {
    return applySecretMask(text, findSecrets(text));
}

} // namespace orv::engine

#include "front/lexer.h"

#include "orv/engine/engine.h"

namespace orv::engine {

namespace {

bool identStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}
bool identPart(unsigned char c) {
    return identStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}
std::string upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Offset of the first byte that does not belong to a well-formed UTF-8 sequence, or npos.
size_t badUtf8(const std::string& s) {
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return i;
        }
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (d & 0x3F);
        }
        // overlong forms, surrogates and values past U+10FFFF are no characters
        if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return i;
        i += len;
    }
    return std::string::npos;
}

} // namespace

void checkUtf8(const std::string& text) {
    if (const size_t bad = badUtf8(text); bad != std::string::npos)
        throw OraError(911, "invalid character", int(bad));
}

std::vector<Token> tokenize(const std::string& sql) {
    std::vector<Token> out;
    const size_t n = sql.size();
    size_t i = 0;
    auto at = [&](size_t k) -> unsigned char { return k < n ? (unsigned char)sql[k] : 0; };
    while (i < n) {
        unsigned char c = at(i);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '-' && at(i + 1) == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && at(i + 1) == '*') {
            size_t e = sql.find("*/", i + 2);
            i = (e == std::string::npos) ? n : e + 2;
            continue;
        }
        Token t;
        t.offset = int(i);
        if ((c == 'n' || c == 'N') && at(i + 1) == '\'') {
            ++i; // national literal: same text
            c = '\'';
        }
        if ((c == 'n' || c == 'N') && (at(i + 1) == 'q' || at(i + 1) == 'Q') && at(i + 2) == '\'')
            c = sql[++i];
        if ((c == 'q' || c == 'Q') && at(i + 1) == '\'' && i + 2 < n) {
            // q'[...]': the text runs to the closing delimiter followed by a quote
            char open = sql[i + 2];
            if (open == ' ' || open == '\t' || open == '\n' || open == '\r')
                throw OraError(911, "invalid character", t.offset);
            char close = open == '['   ? ']'
                         : open == '(' ? ')'
                         : open == '{' ? '}'
                         : open == '<' ? '>'
                                       : open;
            size_t j = i + 3;
            while (j + 1 < n && !(sql[j] == close && sql[j + 1] == '\''))
                ++j;
            if (j + 1 >= n) throw OraError(1756, "quoted string not properly terminated", t.offset);
            t.kind = Tok::String;
            t.text = sql.substr(i + 3, j - (i + 3));
            i = j + 2;
            t.length = int(i) - t.offset;
            out.push_back(std::move(t));
            continue;
        }
        if (c == '\'') {
            size_t j = i + 1;
            std::string v;
            bool closed = false;
            while (j < n) {
                if (sql[j] == '\'') {
                    if (at(j + 1) == '\'') {
                        v += '\'';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                v += sql[j++];
            }
            if (!closed) throw OraError(1756, "quoted string not properly terminated", t.offset);
            t.kind = Tok::String;
            t.text = std::move(v);
            i = j;
        } else if (c == '"') {
            size_t e = sql.find('"', i + 1);
            if (e == std::string::npos)
                throw OraError(1740, "missing double quote in identifier", t.offset);
            if (e == i + 1) throw OraError(1741, "illegal zero-length identifier", t.offset);
            t.kind = Tok::Ident;
            t.quoted = true;
            t.text = sql.substr(i + 1, e - i - 1);
            if (t.text.find('\0') != std::string::npos)
                throw OraError(911, "invalid character", t.offset);
            i = e + 1;
        } else if (identStart(c)) {
            size_t j = i;
            while (j < n && identPart(at(j)))
                ++j;
            t.kind = Tok::Ident;
            t.text = upper(sql.substr(i, j - i));
            t.kw = keywordOf(t.text);
            i = j;
        } else if ((c >= '0' && c <= '9') || (c == '.' && at(i + 1) >= '0' && at(i + 1) <= '9')) {
            size_t j = i;
            while (j < n && at(j) >= '0' && at(j) <= '9')
                ++j;
            if (at(j) == '.' && at(j + 1) != '.') {
                ++j;
                while (j < n && at(j) >= '0' && at(j) <= '9')
                    ++j;
            }
            if ((at(j) == 'e' || at(j) == 'E') && ((at(j + 1) >= '0' && at(j + 1) <= '9') ||
                                                   ((at(j + 1) == '+' || at(j + 1) == '-') &&
                                                    at(j + 2) >= '0' && at(j + 2) <= '9'))) {
                j += 2;
                while (j < n && at(j) >= '0' && at(j) <= '9')
                    ++j;
            }
            t.kind = Tok::Number;
            t.text = sql.substr(i, j - i);
            i = j;
        } else if (c == ':' && (identStart(at(i + 1)) || (at(i + 1) >= '0' && at(i + 1) <= '9') ||
                                at(i + 1) == '"')) {
            size_t j = i + 1;
            if (at(j) == '"') {
                size_t e = sql.find('"', j + 1);
                if (e == std::string::npos || e == j + 1)
                    throw OraError(1036, "illegal variable name/number", t.offset);
                t.text = sql.substr(j + 1, e - j - 1);
                j = e + 1;
            } else {
                while (j < n && identPart(at(j)))
                    ++j;
                t.text = upper(sql.substr(i + 1, j - i - 1));
            }
            t.kind = Tok::Bind;
            i = j;
        } else {
            t.kind = Tok::Op;
            auto two = sql.substr(i, 2);
            if (sql.compare(i, 3, "(+)") == 0) {
                t.text = "(+)";
            } else if (two == "||" || two == "<>" || two == "!=" || two == "^=" || two == "<=" ||
                       two == ">=" || two == ":=" || two == "=>" || two == "..") {
                t.text = two;
            } else if (std::string("(),.;+-*/=<>@%:|!^?[]{}&~").find(char(c)) !=
                       std::string::npos) {
                if (c == '|' || c == '!' || c == '^' || c == '?' || c == '[' || c == ']' ||
                    c == '{' || c == '}' || c == '&' || c == '~')
                    throw OraError(911, "invalid character", t.offset);
                t.text = std::string(1, char(c));
            } else {
                throw OraError(911, "invalid character", t.offset);
            }
            i += t.text.size();
        }
        t.length = int(i) - t.offset;
        out.push_back(std::move(t));
    }
    Token end;
    end.kind = Tok::End;
    end.offset = int(n);
    out.push_back(end);
    return out;
}

} // namespace orv::engine

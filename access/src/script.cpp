/*
 * Splits a script into SQL statements, PL/SQL blocks and client directives, then runs them through
 * a session. Splitter makes one pass over the text: it skips the gap between pieces, then takes
 * either a lone "/" line, a directive line, or a statement scanned with comments, quotes and
 * q-quotes honoured. A statement ends at ";" unless its leading words mark a PL/SQL block; a block
 * ends only at a lone "/" or at the end of the text. Script::execute splits the stored text, turns
 * EXEC directives into anonymous blocks, hands other directives to the directive handler, and runs
 * each statement in a fresh Query, reporting to the callbacks set beforehand.
 */
#include "orv/access/script.h"

#include "orv/access/query.h"
#include "orv/access/session.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace orv::access {

// SQL*Plus commands as they may be abbreviated: the full word and the shortest accepted prefix.
namespace {
// minLength is the fewest letters that still select the command; sqlPlusCommand checks the entries
// in table order and returns the first one that matches.
struct CommandWord {
    const char* full;
    int minLength;
};

// Examples: "DESC" gives DESCRIBE and "R" gives RUN, but "CON" gives nothing, because CONNECT
// needs four letters and "CON" is not a prefix of COLUMN or COMPUTE.
const CommandWord kCommands[] = {
    {"REMARK", 3},   {"PROMPT", 3},   {"SET", 3},     {"SPOOL", 3},      {"DEFINE", 3},
    {"UNDEFINE", 5}, {"COLUMN", 3},   {"TTITLE", 3},  {"BTITLE", 3},     {"BREAK", 3},
    {"COMPUTE", 4},  {"WHENEVER", 8}, {"ACCEPT", 3},  {"PAUSE", 3},      {"SHOW", 3},
    {"EXIT", 4},     {"QUIT", 4},     {"CONNECT", 4}, {"DISCONNECT", 4}, {"DESCRIBE", 4},
    {"EXECUTE", 4},  {"VARIABLE", 3}, {"PRINT", 3},   {"CLEAR", 2},      {"HOST", 2},
    {"START", 3},    {"TIMING", 4},   {"RUN", 1},
};
} // namespace

// Returns the first offset at or after from that is neither whitespace nor inside a comment. A
// line comment stops at its newline, which the next pass skips as space. An unclosed block comment
// runs to the end, so the result is text.size().
int skipBlanksAndComments(const QString& text, int from) {
    const int n = int(text.size());
    int i = from;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const int close = int(text.indexOf(QLatin1String("*/"), i + 2));
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    return i;
}

// Stops at the first token that does not begin with a letter, so "CREATE OR REPLACE (x" yields
// three words; words may contain digits, "_", "$" and "#", and comments between them are skipped.
QStringList leadingWords(const QString& text, int max) {
    QStringList words;
    const int n = int(text.size());
    int i = skipBlanksAndComments(text, 0);
    while (i < n && words.size() < max && text[i].isLetter()) {
        int k = i;
        while (k < n && (text[k].isLetterOrNumber() || text[k] == u'_' || text[k] == u'$' ||
                         text[k] == u'#'))
            ++k;
        words << text.mid(i, k - i).toUpper();
        i = skipBlanksAndComments(text, k);
    }
    return words;
}

// OR REPLACE and EDITIONABLE or NONEDITIONABLE are skipped before the object kind is read. "CREATE
// OR REPLACE TYPE BODY T" is a block under either rule, while "CREATE TYPE T" is one only under
// SqlPlus; the splitter uses Editor, so that statement ends at ";".
bool startsPlSql(const QStringList& w, PlSqlEnd rule) {
    if (w.isEmpty()) return false;
    if (w[0] == u"BEGIN" || w[0] == u"DECLARE") return true;
    if (w[0] != u"CREATE") return false;
    int k = 1;
    if (k + 1 < w.size() && w[k] == u"OR" && w[k + 1] == u"REPLACE") k += 2;
    if (k < w.size() && (w[k] == u"EDITIONABLE" || w[k] == u"NONEDITIONABLE")) ++k;
    if (k >= w.size()) return false;
    if (w[k] == u"FUNCTION" || w[k] == u"PACKAGE" || w[k] == u"PROCEDURE" || w[k] == u"TRIGGER")
        return true;
    // SQL*Plus waits for "/" after any CREATE TYPE and CREATE LIBRARY
    if (rule == PlSqlEnd::SqlPlus && (w[k] == u"TYPE" || w[k] == u"LIBRARY")) return true;
    return w[k] == u"TYPE" && k + 1 < w.size() && w[k + 1] == u"BODY";
}

// Case-insensitive; the word must have at least minLength letters and be no longer than the full
// name, and the full upper-case name or an empty string is returned.
QString sqlPlusCommand(const QString& word) {
    const QString up = word.toUpper();
    for (const auto& c : kCommands) {
        const QLatin1StringView full(c.full);
        if (up.size() >= c.minLength && up.size() <= full.size() && full.startsWith(up))
            return QString(full);
    }
    return {};
}

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool isCommandWord(const QString& upperWord) {
    return !sqlPlusCommand(upperWord).isEmpty();
}

// Holds a reference to the text, so the text must outlive the splitter; newline offsets are
// gathered once so that lineOf is a binary search.
class Splitter {
public:
    explicit Splitter(const QString& text) : t_(text), n_(int(text.size())) {
        for (int i = 0; i < n_; ++i)
            if (t_[i] == u'\n') newlines_.push_back(i);
    }

    // The lone-slash test comes before the directive test, so a "/" line outside any statement
    // becomes a Directive with the text "/"; a directive takes the rest of its line.
    QList<ScriptStatement> run() {
        QList<ScriptStatement> out;
        int i = 0;
        while (true) {
            i = skipGap(i);
            if (i >= n_) break;
            if (isLoneSlashLine(i)) {
                add(out, ScriptStatement::Kind::Directive, i, i + 1);
                i = endOfLine(i);
                continue;
            }
            if (startsDirective(i)) {
                const int end = endOfLine(i);
                add(out, ScriptStatement::Kind::Directive, i, end);
                i = end;
                continue;
            }
            i = statement(out, i);
        }
        return out;
    }

private:
    const QString& t_;
    const int n_;
    std::vector<int> newlines_;

    int lineOf(int offset) const {
        return 1 + int(std::lower_bound(newlines_.begin(), newlines_.end(), offset) -
                       newlines_.begin());
    }

    int endOfLine(int i) const {
        while (i < n_ && t_[i] != u'\n')
            ++i;
        return i;
    }

    // Blanks, line breaks and comments between statements.
    int skipGap(int i) const {
        while (i < n_) {
            const QChar c = t_[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == u'-' && i + 1 < n_ && t_[i + 1] == u'-') {
                i = endOfLine(i);
            } else if (c == u'/' && i + 1 < n_ && t_[i + 1] == u'*') {
                i = skipBlockComment(i);
            } else {
                break;
            }
        }
        return i;
    }

    int skipBlockComment(int i) const {
        const int close = int(t_.indexOf(QLatin1String("*/"), i + 2));
        return close < 0 ? n_ : close + 2;
    }

    // "/" with nothing but blanks before it on its line and nothing but blanks after it.
    bool isLoneSlashLine(int i) const {
        // isBlank excludes '\n', so both scans stop at the line's edges: "  /  " qualifies, but "a
        // /" and "/ x" do not.
        if (t_[i] != u'/') return false;
        for (int k = i - 1; k >= 0 && t_[k] != u'\n'; --k)
            if (!isBlank(t_[k])) return false;
        for (int k = i + 1; k < n_ && t_[k] != u'\n'; ++k)
            if (!isBlank(t_[k])) return false;
        return true;
    }

    // Reads letters only, so "SET1" yields "SET" with end on the '1'; startsDirective then rejects
    // it because a word character follows.
    QString wordAt(int i, int* end = nullptr) const {
        int k = i;
        while (k < n_ && t_[k].isLetter())
            ++k;
        if (end) *end = k;
        return t_.mid(i, k - i).toUpper();
    }

    bool startsDirective(int i) const {
        // '@' starts a script-call line. A command word must be a whole word: "SET1" and "SETX"
        // are not directives.
        if (t_[i] == u'@') return true;
        int end = 0;
        const QString word = wordAt(i, &end);
        if (word.isEmpty() || (end < n_ && isWordChar(t_[end]))) return false;
        if (!isCommandWord(word)) return false;
        if (word == u"SET") {
            // SET TRANSACTION, SET ROLE and SET CONSTRAINTS are SQL.
            int k = end;
            // The next word is read after any whitespace, line breaks included, so "SET\nROLE r"
            // is still treated as SQL.
            while (k < n_ && t_[k].isSpace())
                ++k;
            const QString next = wordAt(k);
            if (next == u"TRANSACTION" || next == u"ROLE" || next == u"CONSTRAINT" ||
                next == u"CONSTRAINTS")
                return false;
        }
        return true;
    }


    // A quoted literal or identifier starting at i (the quote); returns the position after it.
    int skipQuoted(int i, QChar quote) const {
        // Only a doubled single quote counts as an escape inside the literal; an unclosed quote
        // runs to the end of the text.
        int k = i + 1;
        while (k < n_) {
            if (t_[k] == quote) {
                if (quote == u'\'' && k + 1 < n_ && t_[k + 1] == u'\'') {
                    k += 2;
                    continue;
                }
                return k + 1;
            }
            ++k;
        }
        return n_;
    }

    // q'[...]' and its kin; i is at the opening quote.
    int skipAlternativeQuote(int i) const {
        // Bracket openers close with their partner and any other character closes with itself; the
        // literal ends at that character followed by a quote, so "q'[it's]'" ends just after "]'",
        // and an unclosed one runs to the end.
        if (i + 1 >= n_) return n_;
        const QChar open = t_[i + 1];
        QChar close = open;
        if (open == u'[')
            close = u']';
        else if (open == u'(')
            close = u')';
        else if (open == u'{')
            close = u'}';
        else if (open == u'<')
            close = u'>';
        for (int k = i + 2; k + 1 < n_; ++k)
            if (t_[k] == close && t_[k + 1] == u'\'') return k + 2;
        return n_;
    }

    // A ";" ends plain SQL and is left out of the text; once plsql is set, only a lone "/" or the
    // end of the text ends the statement. Six words cover the longest prefix, CREATE OR REPLACE
    // NONEDITIONABLE TYPE BODY.
    int statement(QList<ScriptStatement>& out, int start) {
        QStringList words;
        bool plsql = false;
        int i = start;
        while (i < n_) {
            const QChar c = t_[i];
            if (c == u'/' && isLoneSlashLine(i)) {
                add(out, plsql ? ScriptStatement::Kind::PlSql : ScriptStatement::Kind::Sql, start,
                    i);
                return endOfLine(i);
            }
            if (c == u'-' && i + 1 < n_ && t_[i + 1] == u'-') {
                i = endOfLine(i);
            } else if (c == u'/' && i + 1 < n_ && t_[i + 1] == u'*') {
                i = skipBlockComment(i);
            } else if (c == u'\'' || c == u'"') {
                i = skipQuoted(i, c);
            } else if (c.isLetter()) {
                int k = i;
                while (k < n_ && isWordChar(t_[k]))
                    ++k;
                const QString word = t_.mid(i, k - i).toUpper();
                // Q or NQ immediately followed by a quote starts a q-quote literal; k is at that
                // quote, so it is skipped whole and is not counted as a leading word.
                if ((word == u"Q" || word == u"NQ") && k < n_ && t_[k] == u'\'') {
                    i = skipAlternativeQuote(k);
                    continue;
                }
                if (!plsql && words.size() < 6) {
                    words << word;
                    plsql = startsPlSql(words, PlSqlEnd::Editor);
                }
                i = k;
            } else if (c == u';' && !plsql) {
                add(out, ScriptStatement::Kind::Sql, start, i);
                return i + 1;
            } else {
                ++i;
            }
        }
        // Text that ends without a terminator becomes the last statement.
        add(out, plsql ? ScriptStatement::Kind::PlSql : ScriptStatement::Kind::Sql, start, n_);
        return n_;
    }

    void add(QList<ScriptStatement>& out, ScriptStatement::Kind kind, int start, int end) const {
        // Empty pieces are dropped, such as the second ";" of ";;". offset and line come from the
        // untrimmed start, which for statements already lies past the gap.
        const QString text = t_.mid(start, end - start).trimmed();
        if (text.isEmpty()) return;
        ScriptStatement s;
        s.kind = kind;
        s.text = text;
        s.offset = start;
        s.line = lineOf(start);
        out << s;
    }
};

} // namespace

QList<ScriptStatement> splitScript(const QString& text) {
    return Splitter(text).run();
}

Script::Script(Session* session) : session_(session) {}

void Script::setText(const QString& text) {
    text_ = text;
}
void Script::setErrorHandler(ErrorHandler handler) {
    onError_ = std::move(handler);
}
void Script::setDirectiveHandler(DirectiveHandler h) {
    onDirective_ = std::move(h);
}
void Script::setStatementDone(StatementDone h) {
    onDone_ = std::move(h);
}

// Splits the text again on every call, so setText may be called between runs.
void Script::execute() {
    const auto statements = splitScript(text_);
    // st is a copy, so rewriting an EXEC directive leaves the split list unchanged.
    for (ScriptStatement st : statements) {
        if (st.kind == ScriptStatement::Kind::Directive) {
            // EXEC[UTE] call is a block in disguise: run it rather than drop it.
            static const QRegularExpression exec(
                QStringLiteral("^EXEC(?:U(?:T(?:E)?)?)?\\s+(.*?)[\\s;]*$"),
                QRegularExpression::CaseInsensitiveOption |
                    QRegularExpression::DotMatchesEverythingOption);
            // EXEC through EXECUTE followed by whitespace matches; trailing blanks and semicolons
            // are dropped, so "exec p(1);" runs as "BEGIN p(1); END;". "EXE p" does not match and
            // goes to the directive handler.
            const auto m = exec.match(st.text);
            if (!m.hasMatch()) {
                if (onDirective_) onDirective_(st);
                continue;
            }
            st.kind = ScriptStatement::Kind::PlSql;
            st.text = QStringLiteral("BEGIN ") + m.captured(1) + QStringLiteral("; END;");
        }
        // Each statement gets its own Query on the session. With no error handler, or one that
        // returns Stop, the error propagates and later statements are not run; otherwise the loop
        // goes on.
        try {
            Query q(session_);
            q.setSql(st.text);
            q.execute();
            if (onDone_) onDone_(st, q.rowsAffected());
        } catch (const DatabaseError& e) {
            if (!onError_ || onError_(e, st.text) == ErrorAction::Stop) throw;
        }
    }
}

} // namespace orv::access

/*
 * Splits a script's text into units the way SQL*Plus reads it: commands, SQL statements, PL/SQL
 * blocks, "/" lines and unrecognized lines. ScriptReader::next classifies the first non-blank line
 * of each unit, then hands over to readCommand or readStatement, which pull further lines through
 * takeLine. When a ";" ends a statement mid-line, the rest of that line is kept in pending_, and
 * takeLine returns it before the next stored line. scanLine carries a ScanState across lines, so
 * literals and comments that span lines do not end a statement early, and the first words decide
 * whether the statement is PL/SQL.
 */
#include "reader.h"

#include "orv/access/script.h"
#include "outcome.h"

namespace orv::tools {

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Only letters are taken and upper-cased, and *end is left at the first non-letter. For "spool
// out.lst" from 0 this gives "SPOOL" with *end 5; at a non-letter it gives an empty string.
QString leadingLetters(const QString& text, int from, int* end) {
    int k = from;
    while (k < text.size() && text[k].isLetter())
        ++k;
    *end = k;
    return text.mid(from, k - from).toUpper();
}

// Whether a line (blanks skipped) starts a SQL*Plus command rather than SQL.
bool isCommandLine(const QString& t) {
    if (t.startsWith(u'@')) return true;
    int end = 0;
    const QString word = leadingLetters(t, 0, &end);
    // A word glued to digits, "_", "$" or "#" is an identifier, not a command; for "REM_X",
    // leadingLetters stops at "_".
    if (word.isEmpty() || (end < t.size() && isWordChar(t[end]))) return false;
    // An empty result from sqlPlusCommand counts as an unknown word, so the line is left to the
    // SQL checks.
    if (access::sqlPlusCommand(word).isEmpty()) return false;
    if (word == u"SET") {
        // SET TRANSACTION, SET ROLE and SET CONSTRAINT[S] are SQL.
        int k = end;
        while (k < t.size() && t[k].isSpace())
            ++k;
        int e = 0;
        const QString next = leadingLetters(t, k, &e);
        if (next == u"TRANSACTION" || next == u"ROLE" || next == u"CONSTRAINT" ||
            next == u"CONSTRAINTS")
            return false;
    }
    return true;
}

bool startsStatement(const QString& t) {
    if (t.startsWith(u'(')) return true;
    int end = 0;
    return isSqlVerb(leadingLetters(t, 0, &end));
}

// Bracket-like delimiters close with their partner and any other character closes with itself:
// q'[...]' ends at "]'", q'!...!' at "!'".
QChar closingQuote(QChar open) {
    if (open == u'[') return u']';
    if (open == u'(') return u')';
    if (open == u'{') return u'}';
    if (open == u'<') return u'>';
    return open;
}

// Where a statement's scan stands at the end of a line.
struct ScanState {
    QChar quote;  // inside '...' or "..."
    QChar qClose; // inside q'x...x'
    bool comment = false;
    // The first words of the statement, upper-cased, at most six, as fed to startsPlSql.
    QStringList words;
    // Once set it stays set for the statement, and ";" no longer ends it.
    bool plsql = false;
    // True when the line ended inside a literal or comment, so a blank line there does not end the
    // statement.
    bool open() const { return !quote.isNull() || !qClose.isNull() || comment; }
};

// Scans one line of a statement; returns the position of a ";" that ends it, or -1.
int scanLine(const QString& l, ScanState& s) {
    const int n = int(l.size());
    int i = 0;
    while (i < n) {
        const QChar c = l[i];
        const QChar next = i + 1 < n ? l[i + 1] : QChar();
        if (s.comment) {
            const int close = int(l.indexOf(QLatin1String("*/"), i));
            if (close < 0) return -1;
            s.comment = false;
            i = close + 2;
        } else if (!s.qClose.isNull()) {
            if (c == s.qClose && next == u'\'') {
                s.qClose = QChar();
                i += 2;
            } else {
                ++i;
            }
        } else if (!s.quote.isNull()) {
            // In a '...' literal a doubled apostrophe is an escaped one, and the literal stays
            // open.
            if (c == s.quote && s.quote == u'\'' && next == u'\'')
                i += 2;
            else {
                if (c == s.quote) s.quote = QChar();
                ++i;
            }
        } else if (c == u'-' && next == u'-') {
            // "--" makes the rest of the line a comment, so a ";" after it does not end the
            // statement.
            return -1;
        } else if (c == u'/' && next == u'*') {
            s.comment = true;
            i += 2;
        } else if (c == u'\'' || c == u'"') {
            s.quote = c;
            ++i;
        } else if (c.isLetter()) {
            int k = i;
            while (k < n && isWordChar(l[k]))
                ++k;
            const QString word = l.mid(i, k - i).toUpper();
            // Q or NQ directly followed by an apostrophe opens a q-quoted literal. For q'[it's]'
            // the delimiter "[" gives qClose "]", and scanning resumes after "['".
            if ((word == u"Q" || word == u"NQ") && k + 1 < n && l[k] == u'\'') {
                s.qClose = closingQuote(l[k + 1]);
                i = k + 2;
                continue;
            }
            if (!s.plsql && s.words.size() < 6) {
                s.words << word;
                s.plsql = access::startsPlSql(s.words, access::PlSqlEnd::SqlPlus);
            }
            i = k;
        } else if (c == u';' && !s.plsql) {
            return i;
        } else {
            ++i;
        }
    }
    return -1;
}

} // namespace

ScriptReader::ScriptReader(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines_ = t.split(u'\n');
}

bool ScriptReader::takeLine(QString* line) {
    if (hasPending_) {
        hasPending_ = false;
        *line = pending_;
        return true;
    }
    if (pos_ >= lines_.size()) return false;
    *line = lines_[pos_++];
    return true;
}

bool ScriptReader::next(ScriptUnit* unit, const ReaderSettings& settings) {
    QString line;
    while (takeLine(&line)) {
        *unit = ScriptUnit();
        // After takeLine, pos_ is the 1-based number of the line just taken; a pushed-back
        // remainder keeps the number of the line it came from.
        unit->line = pos_;
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--"))) continue;
        if (t.startsWith(QLatin1String("/*"))) {
            // a comment between statements, possibly over several lines
            int close = int(t.indexOf(QLatin1String("*/"), 2));
            QString rest = t;
            while (close < 0 && takeLine(&rest))
                close = int(rest.indexOf(QLatin1String("*/")));
            if (close >= 0 && !rest.mid(close + 2).trimmed().isEmpty()) {
                pending_ = rest.mid(close + 2);
                hasPending_ = true;
            }
            continue;
        }
        if (t == u"/") {
            unit->kind = ScriptUnit::Kind::RunBuffer;
            unit->lines << line;
            return true;
        }
        if (t.size() == 1 && t[0] == settings.blockTerminator) continue;
        if (isCommandLine(t)) {
            readCommand(unit, line);
            return true;
        }
        if (startsStatement(t)) {
            readStatement(unit, line, settings);
            return true;
        }
        unit->kind = ScriptUnit::Kind::Unknown;
        unit->text = t;
        unit->lines << line;
        return true;
    }
    return false;
}

void ScriptReader::readCommand(ScriptUnit* unit, QString line) {
    unit->kind = ScriptUnit::Kind::Command;
    unit->lines << line;
    QString text = line.trimmed();
    int end = 0;
    // REMARK lines are never continued, since a trailing "-" in a remark is text.
    const bool remark = access::sqlPlusCommand(leadingLetters(text, 0, &end)) == u"REMARK";
    // "-" at the end continues the command on the next line
    while (!remark && text.endsWith(u'-') && takeLine(&line)) {
        unit->lines << line;
        // "SET PAGESIZE -" followed by "  100" gives "SET PAGESIZE 100".
        text.chop(1);
        text = text.trimmed() + u' ' + line.trimmed();
    }
    unit->text = text.trimmed();
}

void ScriptReader::readStatement(ScriptUnit* unit, QString line, const ReaderSettings& settings) {
    ScanState s;
    QString text;
    bool first = true;
    unit->run = true;
    do {
        if (!first) {
            const QString t = line.trimmed();
            // "/" ends the statement and leaves run true; the "/" line is consumed but not added
            // to lines.
            if (t == u"/") break;
            if ((t.size() == 1 && t[0] == settings.blockTerminator) ||
                (t.isEmpty() && !s.plsql && !settings.sqlBlankLines && !s.open())) {
                unit->run = false;
                break;
            }
        }
        first = false;
        const int semicolon = scanLine(line, s);
        if (semicolon >= 0) {
            // lines keeps the ";" for echoing while text stops before it. Pushing back the rest
            // makes "select 1 from dual; select 2 from dual;" two statements.
            unit->lines << line.left(semicolon + 1);
            text += line.left(semicolon);
            const QString rest = line.mid(semicolon + 1);
            if (!rest.trimmed().isEmpty()) {
                pending_ = rest;
                hasPending_ = true;
            }
            break;
        }
        unit->lines << line;
        text += line + u'\n';
    } while (takeLine(&line));
    unit->kind = s.plsql ? ScriptUnit::Kind::PlSql : ScriptUnit::Kind::Sql;
    unit->text = text.trimmed();
}

} // namespace orv::tools

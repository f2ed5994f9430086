/*
 * Runs the units a ScriptReader yields against a Session in the manner of SQL*Plus, and parses the
 * logon argument. run reads units one by one, and unit dispatches them: commands go to command,
 * SQL and PL/SQL go through buffer_ to statement, and "/" goes to runBuffer. A statement is
 * substituted, shown by verify and executed, and then its output, rows or feedback is printed; a
 * database error goes through printError and failSql to the WHENEVER action in onError. The Runner
 * holds the shared state: defines_ and hidden_ for substitution variables, the SET flags, and
 * failures_, explicitExit_ and exitRollback_, which exitCode and rollbackAtExit read at the end.
 * include reads a file and calls run again with depth + 1.
 */
#include "runner.h"

#include "orv/access/monitor.h"
#include "orv/access/query.h"
#include "orv/access/script.h"
#include "outcome.h"
#include "words.h"

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace orv::tools {

using namespace orv::access;

namespace {

// include refuses a script when depth + 1 reaches this value, so with the top level at depth 0 the
// deepest nested script runs at depth 19.
constexpr int kMaxNesting = 20;

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// A field is quoted only when it holds a comma, a quote, CR or LF, and inner quotes are doubled:
// a"b becomes "a""b".
QString csvField(const QString& v) {
    if (!v.contains(u',') && !v.contains(u'"') && !v.contains(u'\n') && !v.contains(u'\r'))
        return v;
    QString q = v;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

// ACCEPT ... HIDE: a terminal does not echo what is typed.
QString readHidden(QTextStream& in) {
#ifdef Q_OS_UNIX
    termios saved{};
    // Echo is turned off only when stdin is a terminal whose settings could be read; otherwise the
    // line is read as typed.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const QString line = in.readLine();
    // The saved settings are restored right after the read, so echo comes back for later input.
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return line;
#else
    return in.readLine();
#endif
}

} // namespace

Logon parseLogon(const QStringList& args, int* used) {
    Logon l;
    if (used) *used = 0;
    if (args.isEmpty() || args[0].isEmpty()) {
        l.error = QStringLiteral("missing user/password@database");
        return l;
    }
    const QString text = args[0];
    // The last "@" splits off the database and the first "/" splits the user from the password. So
    // "scott/ti/ger@x@db" gives user "scott", password "ti/ger@x" and database "db".
    const int at = int(text.lastIndexOf(u'@'));
    const QString logon = at >= 0 ? text.left(at) : text;
    l.server = at >= 0 ? text.mid(at + 1).trimmed() : QString();
    const int slash = int(logon.indexOf(u'/'));
    if (slash >= 0) {
        l.user = logon.left(slash).trimmed();
        l.password = logon.mid(slash + 1);
    } else {
        l.user = logon.trimmed();
        // Without a "/" the password comes from ORV_PASSWORD. Every error returns early with *used
        // left at 0.
        if (!qEnvironmentVariableIsSet("ORV_PASSWORD")) {
            l.error = QStringLiteral("no password given: write user/password@database or set "
                                     "ORV_PASSWORD");
            return l;
        }
        l.password = qEnvironmentVariable("ORV_PASSWORD");
    }
    if (l.user.isEmpty()) {
        l.error = QStringLiteral("missing user name before \"/\"");
        return l;
    }
    if (l.server.isEmpty()) {
        l.error = QStringLiteral("missing database after \"@\"");
        return l;
    }
    // n counts the arguments consumed: 1 for the logon alone, 2 for "as sysdba" in one argument,
    // and 3 for "as" and "sysdba" given separately.
    int n = 1;
    QString as;
    if (args.size() > 1 && args[1].compare(QLatin1String("as"), Qt::CaseInsensitive) == 0) {
        if (args.size() < 3) {
            l.error = QStringLiteral("\"as\" must be followed by sysdba or sysoper");
            return l;
        }
        as = args[2];
        n = 3;
    } else if (args.size() > 1 &&
               args[1].simplified().startsWith(QLatin1String("as "), Qt::CaseInsensitive)) {
        as = args[1].simplified().mid(3);
        n = 2;
    }
    if (!as.isEmpty()) {
        if (as.compare(QLatin1String("sysdba"), Qt::CaseInsensitive) == 0) {
            l.mode = ConnectMode::SysDba;
        } else if (as.compare(QLatin1String("sysoper"), Qt::CaseInsensitive) == 0) {
            l.mode = ConnectMode::SysOper;
        } else {
            l.error = QStringLiteral("\"as\" must be followed by sysdba or sysoper");
            return l;
        }
    }
    if (used) *used = n;
    return l;
}

Runner::Runner(Session& session, RunnerOptions options, QTextStream& out, QTextStream& err)
    : session_(session), options_(options), console_(out, err, options.csv) {
    defines_.insert(QStringLiteral("_USER"), session.userName().toUpper());
    defines_.insert(QStringLiteral("_CONNECT_IDENTIFIER"), session.server());
}

Runner::~Runner() {
    console_.spoolOff();
}

int Runner::exitCode() const {
    // An EXIT code wins. Otherwise any counted failure makes the code 1; explicitExit_ stays below
    // 0 when EXIT named no code.
    if (explicitExit_ >= 0) return explicitExit_;
    return failures_ > 0 ? 1 : 0;
}

bool Runner::rollbackAtExit() const {
    // An EXIT COMMIT or ROLLBACK word decides first; without one, the session rolls back unless
    // exitCommit_ is set.
    return exitRollback_ >= 0 ? exitRollback_ == 1 : !exitCommit_;
}

void Runner::message(const QString& text) {
    console_.write(Console::Channel::Message, text);
}

void Runner::note(const QString& text) {
    console_.write(Console::Channel::Note, text);
}

bool Runner::run(const QString& text, const QString& baseDir, int depth) {
    ScriptReader reader(text);
    ScriptUnit u;
    // reader_ is passed on every call, so a SET that changes the block terminator or SQLBLANKLINES
    // applies from the next unit read.
    while (reader.next(&u, reader_)) {
        // Units are echoed only for nested scripts or for a top-level script read from a file.
        if (echo_ && (depth > 0 || options_.scriptFromFile)) echo(u);
        const bool goOn = unit(u, baseDir, depth);
        console_.flush();
        // A false result stops this script and, through include, every script above it.
        if (!goOn) return false;
    }
    return true;
}

bool Runner::unit(const ScriptUnit& u, const QString& baseDir, int depth) {
    switch (u.kind) {
    case ScriptUnit::Kind::Command:
        return command(u.text, baseDir, depth);
    case ScriptUnit::Kind::Sql:
    case ScriptUnit::Kind::PlSql:
        // the statement stays in the buffer for "/" and RUN, also when "." ended it unrun
        buffer_ = u.text;
        bufferIsPlSql_ = u.kind == ScriptUnit::Kind::PlSql;
        // An unrun statement still replaces the buffer, so a later "/" runs it.
        return u.run ? statement(buffer_) : true;
    case ScriptUnit::Kind::RunBuffer:
        return runBuffer(false);
    case ScriptUnit::Kind::Unknown: {
        // Only the first ten characters of the masked line are quoted, followed by "..." when
        // there are more.
        const QString line = StatementMonitor::maskSecrets(u.text);
        note(QStringLiteral("SP2-0734: unknown command beginning \"%1%2\" - rest of line ignored.\n")
                 .arg(line.left(10), line.size() > 10 ? QStringLiteral("...") : QString()));
        return failCommand();
    }
    }
    return true;
}

// SET ECHO ON: the lines as read, the first after the prompt, the next ones numbered.
void Runner::echo(const ScriptUnit& u) {
    QString text;
    for (int i = 0; i < u.lines.size(); ++i) {
        const QString line = StatementMonitor::maskSecrets(u.lines[i]);
        // Continuation lines of a command get "> ". Later statement lines are numbered from 2,
        // right-justified to three places, as in "  2  from dual".
        if (i == 0 || u.kind == ScriptUnit::Kind::Command)
            text += (i == 0 ? QStringLiteral("SQL> ") : QStringLiteral("> ")) + line + u'\n';
        else
            text += QString::number(i + 1).rightJustified(3) + QStringLiteral("  ") + line + u'\n';
    }
    message(text);
}

bool Runner::runBuffer(bool list) {
    // An empty buffer gives a note but does not count as a failure.
    if (buffer_.isEmpty()) {
        note(QStringLiteral("SP2-0103: Nothing in SQL buffer to run.\n"));
        return true;
    }
    if (list) {
        const QStringList lines = StatementMonitor::maskSecrets(buffer_).split(u'\n');
        QString text;
        // Each buffer line is numbered and the last is marked with "*": "  1  select 1", then "
        // 2* from dual".
        for (int i = 0; i < lines.size(); ++i)
            text += QString::number(i + 1).rightJustified(3) +
                    (i + 1 == lines.size() ? QStringLiteral("* ") : QStringLiteral("  ")) +
                    lines[i] + u'\n';
        message(text);
    }
    return statement(buffer_);
}

void Runner::feedback(const QString& text) {
    if (!feedback_) return;
    message(text + QStringLiteral("\n\n"));
}

bool Runner::onError(const ErrorAction& action) {
    // An EXIT action ends the run through exitWith; the false result makes the caller stop.
    if (action.exit) {
        exitWith(action.words, true);
        return false;
    }
    // COMMIT and ROLLBACK words are carried out only while connected, and a database error from
    // them is ignored.
    for (const QString& w : action.words) {
        const QString up = w.toUpper();
        try {
            if (up == u"COMMIT" && session_.isConnected()) session_.commit();
            if (up == u"ROLLBACK" && session_.isConnected()) session_.rollback();
        } catch (const DatabaseError&) {
        }
    }
    return !options_.stopOnError;
}

bool Runner::failSql() {
    ++failures_;
    return onError(sqlError_);
}

bool Runner::failOs() {
    ++failures_;
    return onError(osError_);
}

bool Runner::failCommand() {
    // A command failure counts toward the exit code but does not trigger the WHENEVER actions.
    ++failures_;
    return !options_.stopOnError;
}

bool Runner::statement(const QString& original) {
    QString text = original;
    // Substitution works on a copy, so the buffer keeps its "&" references and a rerun with "/"
    // substitutes again.
    if (!substitute(text)) return failCommand();
    verify(original, text);
    if (!session_.isConnected()) {
        message(QStringLiteral("SP2-0640: Not connected\n"));
        return failCommand();
    }
    QElapsedTimer clock;
    clock.start();
    try {
        Query q(&session_);
        q.setSql(text);
        // Rows are fetched 500 at a time rather than all at once; printRows walks them with eof
        // and next.
        q.setFetchAll(false);
        q.setFetchRows(500);
        q.execute();
        // DBMS_OUTPUT lines come before the outcome, as in SQL*Plus.
        if (serverOutput_) {
            for (const QString& line : q.output())
                console_.write(Console::Channel::Result, line + u'\n');
        }
        const StatementType t = q.statementType();
        if (t == StatementType::Select)
            printRows(q);
        else
            feedback(outcomeText(text, t, q.rowsAffected()));
        // "Commit complete." follows DML and PL/SQL only while autocommit is on; DDL and queries
        // get none.
        if (autoCommit_ &&
            (t == StatementType::Insert || t == StatementType::Update ||
             t == StatementType::Delete || t == StatementType::Merge || t == StatementType::PlSql))
            feedback(QStringLiteral("Commit complete."));
    } catch (const DatabaseError& e) {
        constexpr int kCompiledWithErrors = 24344;
        if (e.code() == kCompiledWithErrors) {
            // the unit is stored, INVALID: a warning, as SQL*Plus gives, not a failed statement
            QString done = outcomeText(text, StatementType::Ddl, 0);
            // The trailing period of the outcome text is dropped so that it fits inside the
            // warning sentence.
            if (done.endsWith(u'.')) done.chop(1);
            message(QStringLiteral("\nWarning: %1 with compilation errors.\n\n").arg(done));
            return true;
        }
        printError(e, text);
        return failSql();
    }
    // 3723456 ms prints "Elapsed: 01:02:03.45". /3600000 gives 1 hour. /60000 gives 62, and mod 60
    // leaves 2 minutes. /1000 gives 3723, and mod 60 leaves 3 seconds. /10 mod 100 leaves 45
    // hundredths.
    if (timing_) {
        const qint64 ms = clock.elapsed();
        message(QStringLiteral("Elapsed: %1:%2:%3.%4\n")
                    .arg(ms / 3600000, 2, 10, QChar(u'0'))
                    .arg(ms / 60000 % 60, 2, 10, QChar(u'0'))
                    .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
                    .arg(ms / 10 % 100, 2, 10, QChar(u'0')));
    }
    return true;
}

void Runner::printRows(Query& q) {
    const int n = q.fieldCount();
    // the columns shown (NOPRINT hides one), their headings and the variables they feed
    QList<int> shown;
    QStringList header;
    QList<QPair<int, QString>> newValues;
    // setting is indexed by field number and holds null for columns without a COLUMN setting.
    // NOPRINT columns are left out of shown but can still feed NEW_VALUE.
    QList<const ColumnSetting*> setting;
    for (int i = 0; i < n; ++i) {
        const ColumnSetting* s = columns_.find(q.fieldName(i));
        setting << s;
        if (s && !s->newValue.isEmpty()) newValues << qMakePair(i, s->newValue);
        if (s && s->noPrint) continue;
        shown << i;
        header << (s && !s->heading.isEmpty() ? s->heading : q.fieldName(i));
    }
    auto cell = [&](int i) {
        // A null shows the column's own NULL text when it has one, and the SET NULL text
        // otherwise. Memo values are cut to longLimit_ characters unless that is negative.
        if (q.isNull(i))
            return setting[i] && setting[i]->hasNullText ? setting[i]->nullText : nullText_;
        QString v = q.asString(i);
        if (longLimit_ >= 0 && q.fieldType(i) == FieldType::Memo) v.truncate(longLimit_);
        return v;
    };
    QStringList lastRow(n);
    // This runs after each row, so once the loop ends lastRow holds the NEW_VALUE columns of the
    // final row.
    auto keepLast = [&] {
        for (const auto& nv : newValues)
            lastRow[nv.first] = q.isNull(nv.first) ? QString() : q.asString(nv.first);
    };
    qint64 count = 0;
    // Headings are suppressed both by SET HEADING OFF and by a page size of zero.
    const bool showHeading = heading_ && !pageSizeZero_;
    if (options_.csv) {
        QString text;
        // Each result set after the first is preceded by an empty CRLF line.
        if (!firstResult_) text += QStringLiteral("\r\n");
        QStringList fields;
        for (const QString& h : header)
            fields << csvField(h);
        if (showHeading) text += fields.join(u',') + QStringLiteral("\r\n");
        for (; !q.eof(); q.next()) {
            fields.clear();
            for (int i : shown)
                fields << csvField(cell(i));
            text += fields.join(u',') + QStringLiteral("\r\n");
            keepLast();
            // The collected text is written out every 1000 rows, so at most that many rows are
            // held at once.
            if (++count % 1000 == 0) {
                console_.write(Console::Channel::Result, text);
                text.clear();
            }
        }
        console_.write(Console::Channel::Result, text);
    } else {
        // All rows are held before printing, since each column's width is the largest of its
        // heading, its COLUMN width and its cells.
        QList<QStringList> rows;
        QList<int> width;
        QList<bool> right;
        for (int k = 0; k < shown.size(); ++k) {
            const int i = shown[k];
            width << std::max(int(header[k].size()), setting[i] ? setting[i]->width : 0);
            right << (q.fieldType(i) == FieldType::Integer || q.fieldType(i) == FieldType::Float);
        }
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int k = 0; k < shown.size(); ++k) {
                row << cell(shown[k]);
                width[k] = std::max(width[k], int(row.last().size()));
            }
            rows << row;
            keepLast();
        }
        count = rows.size();
        auto line = [&](const QStringList& cells) {
            QString s;
            for (int k = 0; k < cells.size(); ++k) {
                if (k) s += u' ';
                // Numbers and their headings are right-aligned, as SQL*Plus does.
                s +=
                    right[k] ? cells[k].rightJustified(width[k]) : cells[k].leftJustified(width[k]);
            }
            // The padding of the last column is trimmed away.
            while (s.endsWith(u' '))
                s.chop(1);
            return s + u'\n';
        };
        // Nothing is printed when no rows came back or when every column is NOPRINT.
        if (count > 0 && !shown.isEmpty()) {
            QString text;
            if (showHeading) {
                text += line(header);
                QStringList dashes;
                for (int k = 0; k < shown.size(); ++k)
                    dashes << QString(width[k], u'-');
                text += dashes.join(u' ') + u'\n';
            }
            for (const auto& r : rows)
                text += line(r);
            if (feedback_) text += u'\n';
            console_.write(Console::Channel::Result, text);
        }
    }
    firstResult_ = false;
    // COLUMN ... NEW_VALUE: the variable takes the value of the last row fetched
    if (count > 0)
        for (const auto& nv : newValues)
            defines_.insert(nv.second, lastRow[nv.first]);
    // Zero rows always gives "no rows selected" while feedback is on. Otherwise the count is shown
    // only from feedbackMin_ rows up.
    if (count == 0)
        feedback(QStringLiteral("no rows selected"));
    else if (count >= feedbackMin_)
        feedback(QStringLiteral("%1 %2 selected.").arg(count).arg(count == 1 ? "row" : "rows"));
}

void Runner::printError(const DatabaseError& e, const QString& statement) {
    lastErrorCode_ = e.code();
    QString text;
    int line = 1;
    const int offset = e.offset();
    // The caret line is drawn only when the server gave an offset within the statement; line is
    // one plus the number of newlines before that offset.
    if (offset >= 0 && offset <= statement.size()) {
        line = 1 + int(statement.left(offset).count(u'\n'));
        // The whole statement is masked, not the line alone: IDENTIFIED may be on a line before.
        int at = offset;
        const QString shown = masked(statement, &at);
        // (lastIndexOf from -1 would search from the end)
        const int lineStart = at > 0 ? int(shown.lastIndexOf(u'\n', at - 1)) + 1 : 0;
        const int lineEnd = int(shown.indexOf(u'\n', at));
        text += shown.mid(lineStart, (lineEnd < 0 ? shown.size() : lineEnd) - lineStart) + u'\n' +
                QString(at - lineStart, u' ') + QStringLiteral("*\n");
    }
    text += QStringLiteral("ERROR at line %1:\n%2\n\n")
                .arg(line)
                .arg(masked(e.message()));
    message(text);
}

bool Runner::readLine(const QString& prompt, QString* line, bool hide) {
    console_.prompt(prompt);
    // Without an input stream, or at its end, false is returned. A newline follows a non-empty
    // prompt so that later output starts on its own line.
    if (!in_ || in_->atEnd()) {
        if (!prompt.isEmpty()) console_.prompt(QStringLiteral("\n"));
        return false;
    }
    *line = hide ? readHidden(*in_) : in_->readLine();
    return true;
}

bool Runner::substitute(QString& text) {
    // The text is left unchanged when substitution is off or it holds no define character.
    if (!substitution_ || !text.contains(defineChar_)) return true;
    QString out;
    out.reserve(text.size());
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        if (!escapeChar_.isNull() && text[i] == escapeChar_ && i + 1 < n &&
            text[i + 1] == defineChar_) {
            out += defineChar_; // SET ESCAPE: "\&" is a plain "&"
            i += 2;
            continue;
        }
        if (text[i] != defineChar_) {
            out += text[i++];
            continue;
        }
        int k = i + 1;
        const bool keep = k < n && text[k] == defineChar_; // &&name defines the name on first use
        if (keep) ++k;
        const int nameStart = k;
        while (k < n && isNameChar(text[k]))
            ++k;
        if (k == nameStart) { // a lone "&" is just text
            out += text.mid(i, k - i);
            i = k;
            continue;
        }
        const QString shown = text.mid(nameStart, k - nameStart);
        const QString name = shown.toUpper();
        // Names are looked up upper-cased, so &t and &T are one variable. An undefined name is
        // prompted for each time, unless &&name stored the first answer.
        auto it = defines_.constFind(name);
        QString value;
        if (it != defines_.constEnd()) {
            value = it.value();
        } else if (!readLine(QStringLiteral("Enter value for %1: ").arg(shown.toLower()), &value)) {
            message(QStringLiteral("SP2-0546: substitution variable \"%1%2\" is not defined (set "
                                   "it with DEFINE name = value)\n")
                        .arg(defineChar_)
                        .arg(shown));
            // With no input to read, the statement is not run and the caller counts a failure.
            return false;
        } else if (keep) {
            defines_.insert(name, value);
        }
        // With "." as the concatenation character and T defined as EMP, "&t._hist" becomes
        // "EMP_hist": the name stops at ".", which is then dropped.
        out += value;
        if (k < n && text[k] == concatChar_) ++k; // "." ends a variable name and is dropped
        i = k;
    }
    text = out;
    return true;
}

// Passwords in the text masked: IDENTIFIED BY ... and the values of hidden variables.
QString Runner::masked(const QString& text, int* offset) const {
    // maskSecrets handles IDENTIFIED BY and moves *offset. The values of variables read with
    // ACCEPT ... HIDE are then replaced by five stars.
    QString out = StatementMonitor::maskSecrets(text, offset);
    for (const QString& name : hidden_) {
        const QString value = defines_.value(name);
        // Values shorter than two characters are left visible.
        if (value.size() < 2) continue;
        // a caret under a later word keeps its place when the masked text is shorter
        if (offset) {
            // Each occurrence before the caret shortens the text by the value's length minus 5; a
            // nine-character value found once before it moves the offset 4 to the left.
            int shift = 0;
            for (int at = int(out.indexOf(value)); at >= 0 && at < *offset;
                 at = int(out.indexOf(value, at + value.size())))
                shift += int(value.size()) - 5;
            *offset -= shift;
        }
        out.replace(value, QStringLiteral("*****"));
    }
    return out;
}

// SET VERIFY ON: the lines a substitution changed, before and after.
void Runner::verify(const QString& before, const QString& after) {
    if (!verify_ || before == after) return;
    // A substituted password (IDENTIFIED BY &pw) is masked on both sides.
    const QStringList a = masked(before).split(u'\n'), b = masked(after).split(u'\n');
    QString text;
    // Lines are compared by number, and only changed ones are printed, with the number
    // right-justified to four places. Lines beyond the shorter side are not compared.
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        text += QStringLiteral("old%1: %2\nnew%1: %3\n")
                    .arg(QString::number(i + 1).rightJustified(4), a[i], b[i]);
    }
    message(text);
}

// ACCEPT name [NUM[BER]|CHAR|DATE] [FOR[MAT] f] [DEF[AULT] d] [PROMPT text|NOPR[OMPT]] [HIDE]
bool Runner::accept(const QString& rest) {
    QStringList w = quotedWords(rest);
    if (w.isEmpty()) {
        note(QStringLiteral("SP2-0003: Ill-formed ACCEPT command starting as ACCEPT\n"));
        return failCommand();
    }
    const QString name = w[0].toUpper();
    QString prompt, def;
    bool hasDefault = false, isNumber = false, hide = false;
    for (int i = 1; i < w.size(); ++i) {
        const QString o = w[i].toUpper();
        // Options are matched through abbreviates against their full keywords. PROMPT, DEFAULT and
        // FORMAT also take the next word, and a FORMAT value is skipped unused.
        if (abbreviates(o, "PROMPT", 3) && i + 1 < w.size()) {
            prompt = unquoted(w[++i]);
        } else if (abbreviates(o, "DEFAULT", 3) && i + 1 < w.size()) {
            def = unquoted(w[++i]);
            hasDefault = true;
        } else if (abbreviates(o, "FORMAT", 3) && i + 1 < w.size()) {
            ++i;
        } else if (abbreviates(o, "NUMBER", 3)) {
            isNumber = true;
        } else if (abbreviates(o, "HIDE", 4)) {
            hide = true;
        } else if (abbreviates(o, "NOPROMPT", 4) || abbreviates(o, "CHAR", 4) ||
                   abbreviates(o, "DATE", 4) || abbreviates(o, "BINARY_FLOAT", 8) ||
                   abbreviates(o, "BINARY_DOUBLE", 8)) {
            // the type only matters for NUMBER
        } else {
            note(QStringLiteral("SP2-0003: Ill-formed ACCEPT command starting as %1\n").arg(w[i]));
            return failCommand();
        }
    }
    QString value;
    // An empty answer, or no input at all, gives the default, or an empty value when there is no
    // default.
    if (!readLine(prompt, &value, hide) || value.isEmpty()) value = hasDefault ? def : QString();
    if (isNumber && !value.isEmpty()) {
        bool ok = false;
        // Only NUMBER answers are checked, by parsing the trimmed text as a double; the stored
        // value keeps its blanks.
        value.trimmed().toDouble(&ok);
        if (!ok) {
            note(QStringLiteral("SP2-0425: \"%1\" is not a valid NUMBER\n").arg(value));
            return failCommand();
        }
    }
    defines_.insert(name, value);
    // hidden_ follows the latest ACCEPT of a name, so an ACCEPT without HIDE makes the value
    // visible again.
    if (hide)
        hidden_.insert(name);
    else
        hidden_.remove(name);
    return true;
}

// DEFINE name = value; DEFINE name shows one; DEFINE alone lists them all.
bool Runner::define(const QString& body) {
    auto show = [this](const QString& name) {
        return QStringLiteral("DEFINE %1 = \"%2\" (CHAR)\n")
            .arg(name.leftJustified(15),
                 hidden_.contains(name) ? QStringLiteral("*****") : defines_.value(name));
    };
    const int eq = int(body.indexOf(u'='));
    // An "=" after at least one character assigns: the name is trimmed and upper-cased, and the
    // value is unquoted. An "=" in first place falls through to showing one name.
    if (eq > 0) {
        defines_.insert(body.left(eq).trimmed().toUpper(), unquoted(body.mid(eq + 1)));
    } else if (body.isEmpty()) {
        // The listing is sorted by name, and hidden values show as five stars.
        QStringList names = defines_.keys();
        names.sort();
        QString text;
        for (const QString& name : names)
            text += show(name);
        console_.write(Console::Channel::Result, text);
    } else {
        const QString name = body.trimmed().toUpper();
        if (defines_.contains(name))
            console_.write(Console::Channel::Result, show(name));
        else
            message(QStringLiteral("SP2-0135: symbol %1 is UNDEFINED\n").arg(body.trimmed()));
    }
    return true;
}

bool Runner::exitWith(const QStringList& args, bool onError) {
    int code = -1;
    // Every word is examined and the last one that gives a code wins. A word naming a defined
    // variable uses that variable's value as a number.
    for (const QString& a : args) {
        const QString w = withoutSemicolon(a).toUpper();
        bool isNumber = false;
        int n = w.toInt(&isNumber);
        if (!isNumber && defines_.contains(w)) n = defines_.value(w).trimmed().toInt(&isNumber);
        // Codes keep their low 8 bits: 257 becomes 1 and -1 becomes 255. For SQL.SQLCODE, error
        // 942 gives 174, while 1536 has low bits 0 and so yields 1 after a failure.
        if (isNumber)
            code = n & 0xFF;
        else if (w == u"SUCCESS")
            code = 0;
        else if (w == u"FAILURE")
            code = 1;
        else if (w == u"WARNING")
            code = 2;
        else if (w == u"SQL.SQLCODE") // the status keeps 8 bits; an error never reads as 0
            code = (lastErrorCode_ & 0xFF) != 0 ? (lastErrorCode_ & 0xFF) : (failures_ ? 1 : 0);
        else if (w == u"OSCODE")
            code = 1;
        else if (w == u"ROLLBACK")
            exitRollback_ = 1;
        else if (w == u"COMMIT")
            exitRollback_ = 0;
    }
    // A WHENEVER exit with no code word exits with 1. A plain EXIT leaves -1, so exitCode falls
    // back to the failure count.
    if (code < 0 && onError) code = 1;
    explicitExit_ = code;
    return false;
}

bool Runner::include(const QString& spec, const QString& baseDir, int depth) {
    QString text = spec;
    // Substitution applies to the file name and its arguments before they are split into words.
    if (!substitute(text)) return failCommand();
    QStringList args = quotedWords(withoutSemicolon(text));
    if (args.isEmpty()) {
        note(QStringLiteral("SP2-1506: START, @ or @@ command has no arguments\n"));
        return failCommand();
    }
    if (depth + 1 >= kMaxNesting) {
        note(QStringLiteral("SP2-0309: scripts may only be nested to a depth of %1.\n")
                 .arg(kMaxNesting));
        return failCommand();
    }
    const QString name = unquoted(args.takeFirst());
    // The name is resolved against the calling script's directory. ".sql" is added only when the
    // name as given does not exist and has no suffix.
    QString path = QDir(baseDir).filePath(name);
    if (!QFileInfo::exists(path) && QFileInfo(name).suffix().isEmpty())
        path += QStringLiteral(".sql");
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        note(QStringLiteral("SP2-0310: unable to open file \"%1\"\n").arg(name));
        // A file that cannot be opened goes through the OS error action rather than the SQL one.
        return failOs();
    }
    // Arguments after the file name are &1, &2 ... in the called script.
    for (int i = 0; i < args.size(); ++i)
        defines_.insert(QString::number(i + 1), unquoted(args[i]));
    // The called script's own directory becomes its base, so file names inside it resolve relative
    // to it.
    return run(QString::fromUtf8(file.readAll()), QFileInfo(path).absolutePath(), depth + 1);
}

// DESCRIBE [owner.]name: the columns of a table or view from the dictionary.
bool Runner::describe(const QString& object) {
    if (object.isEmpty()) {
        message(QStringLiteral("Usage: DESCRIBE [schema.]object\n"));
        return failCommand();
    }
    if (!session_.isConnected()) {
        message(QStringLiteral("SP2-0640: Not connected\n"));
        return failCommand();
    }
    // Unquoted parts are upper-cased, quoted ones kept, as the server names them.
    auto part = [](QString p) {
        p = p.trimmed();
        if (p.size() >= 2 && p.startsWith(u'"') && p.endsWith(u'"')) return p.mid(1, p.size() - 2);
        return p.toUpper();
    };
    const int dot = int(object.indexOf(u'.'));
    // Without a dot, the session's schema is the owner.
    const QString owner = dot >= 0 ? part(object.left(dot)) : session_.schema();
    const QString name = part(dot >= 0 ? object.mid(dot + 1) : object);
    try {
        Query q(&session_);
        q.setSql(QStringLiteral("select column_name, nullable, data_type, data_length, "
                                "data_precision, data_scale from all_tab_columns "
                                "where owner = :o and table_name = :t order by column_id"));
        q.setParam(QStringLiteral("o"), owner);
        q.setParam(QStringLiteral("t"), name);
        q.open();
        // An object with no columns found counts as a failed SQL statement and goes through the
        // SQL error action.
        if (q.eof()) {
            message(QStringLiteral("ERROR:\nORA-04043: object %1 does not exist\n\n").arg(object));
            return failSql();
        }
        QList<QStringList> rows;
        int width = 4;
        for (; !q.eof(); q.next()) {
            QString type = q.asString(2);
            const QString length = q.asString(3), precision = q.asString(4), scale = q.asString(5);
            // Precision 10 with scale 2 gives NUMBER(10,2), and with scale 0 or empty gives
            // NUMBER(10); scale 0 without precision gives NUMBER(38). Any type containing CHAR,
            // and RAW, gets its length.
            if (type == u"NUMBER" && !precision.isEmpty())
                type += u'(' + precision +
                        (scale.isEmpty() || scale == u"0" ? QString() : u',' + scale) + u')';
            else if (type == u"NUMBER" && scale == u"0")
                type += QStringLiteral("(38)"); // INTEGER, NUMBER(*,0)
            else if (type.contains(QLatin1String("CHAR")) || type == u"RAW")
                type += u'(' + length + u')';
            rows << QStringList{q.asString(0),
                                q.asString(1) == u"N" ? QStringLiteral("NOT NULL") : QString(),
                                type};
            // The Name column is at least four wide, the width of its heading.
            width = std::max(width, int(rows.last()[0].size()));
        }
        QString s = u' ' + QStringLiteral("Name").leftJustified(width) + QStringLiteral(" Null?    Type\n");
        s += u' ' + QString(width, u'-') + QStringLiteral(" -------- ") + QString(28, u'-') + u'\n';
        for (const auto& r : rows)
            s += u' ' + r[0].leftJustified(width) + u' ' + r[1].leftJustified(8) + u' ' + r[2] + u'\n';
        message(s + u'\n');
    } catch (const DatabaseError& e) {
        printError(e, QString());
        return failSql();
    }
    return true;
}

} // namespace orv::tools

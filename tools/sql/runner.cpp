#include "runner.h"

#include "orv/access/monitor.h"
#include "orv/access/query.h"
#include "orv/access/script.h"
#include "outcome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace orv::tools {

using namespace orv::access;

namespace {

constexpr int kMaxNesting = 20;

QStringList words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QString unquoted(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 &&
        ((v.startsWith(u'\'') && v.endsWith(u'\'')) || (v.startsWith(u'"') && v.endsWith(u'"'))))
        v = v.mid(1, v.size() - 2);
    return v;
}

QString withoutSemicolon(QString v) {
    v = v.trimmed();
    while (v.endsWith(u';'))
        v.chop(1);
    return v.trimmed();
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

QString csvField(const QString& v) {
    if (!v.contains(u',') && !v.contains(u'"') && !v.contains(u'\n') && !v.contains(u'\r'))
        return v;
    QString q = v;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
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
    const int at = int(text.lastIndexOf(u'@'));
    const QString logon = at >= 0 ? text.left(at) : text;
    l.server = at >= 0 ? text.mid(at + 1).trimmed() : QString();
    const int slash = int(logon.indexOf(u'/'));
    if (slash >= 0) {
        l.user = logon.left(slash).trimmed();
        l.password = logon.mid(slash + 1);
    } else {
        l.user = logon.trimmed();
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
    : session_(session), options_(options), out_(out), err_(err) {
    defines_.insert(QStringLiteral("_USER"), session.userName().toUpper());
    defines_.insert(QStringLiteral("_CONNECT_IDENTIFIER"), session.server());
}

int Runner::exitCode() const {
    if (explicitExit_ >= 0) return explicitExit_;
    return failures_ > 0 ? 1 : 0;
}

bool Runner::run(const QString& text, const QString& baseDir, int depth) {
    for (const auto& st : splitScript(text)) {
        const bool goOn = st.kind == ScriptStatement::Kind::Directive
                              ? directive(st, baseDir, depth)
                              : statement(st);
        out_.flush();
        err_.flush();
        if (!goOn) return false;
    }
    return true;
}

void Runner::feedback(const QString& text) {
    if (!feedback_) return;
    QTextStream& s = options_.csv ? err_ : out_;
    s << text << "\n\n";
}

bool Runner::fail() {
    ++failures_;
    if (exitOnSqlError_) {
        exitWith(sqlErrorExit_, true);
        return false;
    }
    return !options_.stopOnError;
}

bool Runner::statement(const ScriptStatement& st) {
    QString text = st.text;
    if (!substitute(text)) return fail();
    verify(st.text, text);
    if (st.kind == ScriptStatement::Kind::Sql && !text.startsWith(u'(') &&
        !isSqlVerb(firstWord(text))) {
        const QString line = StatementMonitor::maskSecrets(text).section(u'\n', 0, 0);
        err_ << "SP2-0734: unknown command beginning \"" << line.left(10)
             << (line.size() > 10 ? "..." : "") << "\" - rest of line ignored.\n";
        return fail();
    }
    if (!session_.isConnected()) {
        (options_.csv ? err_ : out_) << "SP2-0640: Not connected\n";
        return fail();
    }
    try {
        Query q(&session_);
        q.setSql(text);
        q.setFetchAll(false);
        q.setFetchRows(500);
        q.execute();
        // DBMS_OUTPUT lines come before the outcome, as in SQL*Plus.
        if (serverOutput_) {
            for (const QString& line : q.output())
                out_ << line << '\n';
        }
        if (q.statementType() == StatementType::Select)
            printRows(q);
        else
            feedback(outcomeText(text, q.statementType(), q.rowsAffected()));
        const StatementType t = q.statementType();
        if (autoCommit_ &&
            (t == StatementType::Insert || t == StatementType::Update ||
             t == StatementType::Delete || t == StatementType::Merge || t == StatementType::PlSql))
            feedback(QStringLiteral("Commit complete."));
    } catch (const DatabaseError& e) {
        constexpr int kCompiledWithErrors = 24344;
        if (e.code() == kCompiledWithErrors) {
            // the unit is stored, INVALID: a warning, as SQL*Plus gives, not a failed statement
            QString done = outcomeText(text, StatementType::Ddl, 0);
            if (done.endsWith(u'.')) done.chop(1);
            (options_.csv ? err_ : out_) << "\nWarning: " << done << " with compilation errors.\n\n";
            return true;
        }
        printError(e, text);
        return fail();
    }
    return true;
}

void Runner::printRows(Query& q) {
    const int n = q.fieldCount();
    QStringList header;
    for (int i = 0; i < n; ++i)
        header << q.fieldName(i);
    qint64 count = 0;
    if (options_.csv) {
        if (!firstResult_) out_ << "\r\n";
        QStringList fields;
        for (const QString& h : header)
            fields << csvField(h);
        if (heading_ && !pageSizeZero_) out_ << fields.join(u',') << "\r\n";
        for (; !q.eof(); q.next()) {
            fields.clear();
            for (int i = 0; i < n; ++i)
                fields << csvField(q.asString(i));
            out_ << fields.join(u',') << "\r\n";
            if (++count % 1000 == 0) out_.flush();
        }
    } else {
        QList<QStringList> rows;
        QList<int> width;
        QList<bool> right;
        for (int i = 0; i < n; ++i) {
            width << int(header[i].size());
            right << (q.fieldType(i) == FieldType::Integer || q.fieldType(i) == FieldType::Float);
        }
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < n; ++i) {
                row << q.asString(i);
                width[i] = std::max(width[i], int(row.last().size()));
            }
            rows << row;
        }
        count = rows.size();
        auto line = [&](const QStringList& cells) {
            QString s;
            for (int i = 0; i < n; ++i) {
                if (i) s += u' ';
                // Numbers and their headings are right-aligned, as SQL*Plus does.
                s +=
                    right[i] ? cells[i].rightJustified(width[i]) : cells[i].leftJustified(width[i]);
            }
            while (s.endsWith(u' '))
                s.chop(1);
            return s;
        };
        if (count > 0) {
            if (heading_ && !pageSizeZero_) {
                out_ << line(header) << '\n';
                QStringList dashes;
                for (int i = 0; i < n; ++i)
                    dashes << QString(width[i], u'-');
                out_ << dashes.join(u' ') << '\n';
            }
            for (const auto& r : rows)
                out_ << line(r) << '\n';
            if (feedback_) out_ << '\n';
        }
    }
    firstResult_ = false;
    if (count == 0)
        feedback(QStringLiteral("no rows selected"));
    else
        feedback(QStringLiteral("%1 %2 selected.").arg(count).arg(count == 1 ? "row" : "rows"));
}

void Runner::printError(const DatabaseError& e, const QString& statement) {
    QTextStream& s = options_.csv ? err_ : out_;
    lastErrorCode_ = e.code();
    int line = 1;
    const int offset = e.offset();
    if (offset >= 0 && offset <= statement.size()) {
        line = 1 + int(statement.left(offset).count(u'\n'));
        // The whole statement is masked, not the line alone: IDENTIFIED may be on a line before.
        int at = offset;
        const QString shown = StatementMonitor::maskSecrets(statement, &at);
        // (lastIndexOf from -1 would search from the end)
        const int lineStart = at > 0 ? int(shown.lastIndexOf(u'\n', at - 1)) + 1 : 0;
        const int lineEnd = int(shown.indexOf(u'\n', at));
        s << shown.mid(lineStart, (lineEnd < 0 ? shown.size() : lineEnd) - lineStart) << '\n'
          << QString(at - lineStart, u' ') << "*\n";
    }
    s << "ERROR at line " << line << ":\n" << StatementMonitor::maskSecrets(e.message()) << "\n\n";
}

bool Runner::readLine(const QString& prompt, QString* line) {
    QTextStream& s = options_.csv ? err_ : out_;
    s << prompt;
    s.flush();
    if (!in_ || in_->atEnd()) {
        if (!prompt.isEmpty()) s << '\n';
        return false;
    }
    *line = in_->readLine();
    return true;
}

bool Runner::substitute(QString& text) {
    if (!substitution_ || !text.contains(defineChar_)) return true;
    QString out;
    out.reserve(text.size());
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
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
        auto it = defines_.constFind(name);
        QString value;
        if (it != defines_.constEnd()) {
            value = it.value();
        } else if (!readLine(QStringLiteral("Enter value for %1: ").arg(shown.toLower()), &value)) {
            (options_.csv ? err_ : out_)
                << "SP2-0546: substitution variable \"" << defineChar_ << shown
                << "\" is not defined (set it with DEFINE name = value)\n";
            return false;
        } else if (keep) {
            defines_.insert(name, value);
        }
        out += value;
        if (k < n && text[k] == u'.') ++k; // "." ends a variable name and is dropped
        i = k;
    }
    text = out;
    return true;
}

// SET VERIFY ON: the lines a substitution changed, before and after.
void Runner::verify(const QString& before, const QString& after) {
    if (!verify_ || before == after) return;
    QTextStream& s = options_.csv ? err_ : out_;
    // A substituted password (IDENTIFIED BY &pw) is masked on both sides.
    const QStringList a = StatementMonitor::maskSecrets(before).split(u'\n'),
                      b = StatementMonitor::maskSecrets(after).split(u'\n');
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        s << "old" << QString::number(i + 1).rightJustified(4) << ": " << a[i] << '\n';
        s << "new" << QString::number(i + 1).rightJustified(4) << ": " << b[i] << '\n';
    }
}

// ACCEPT name [NUM[BER]|CHAR|DATE] [FOR[MAT] f] [DEF[AULT] d] [PROMPT text|NOPR[OMPT]] [HIDE]
bool Runner::accept(const QString& rest) {
    // words, with quoted texts kept whole
    QStringList w;
    for (int i = 0; i < rest.size();) {
        if (rest[i].isSpace()) {
            ++i;
            continue;
        }
        if (rest[i] == u'\'' || rest[i] == u'"') {
            const QChar q = rest[i];
            int e = int(rest.indexOf(q, i + 1));
            if (e < 0) e = int(rest.size());
            w << rest.mid(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        int e = i;
        while (e < rest.size() && !rest[e].isSpace())
            ++e;
        w << rest.mid(i, e - i);
        i = e;
    }
    if (w.isEmpty()) {
        err_ << "SP2-0003: Ill-formed ACCEPT command starting as ACCEPT\n";
        return fail();
    }
    const QString name = w[0].toUpper();
    QString prompt, def;
    bool hasDefault = false, isNumber = false;
    for (int i = 1; i < w.size(); ++i) {
        const QString o = w[i].toUpper();
        auto is = [&](const char* full, int minLength) {
            return o.size() >= minLength && QLatin1String(full).startsWith(o);
        };
        if (is("PROMPT", 3) && i + 1 < w.size()) {
            prompt = w[++i];
        } else if (is("DEFAULT", 3) && i + 1 < w.size()) {
            def = w[++i];
            hasDefault = true;
        } else if (is("FORMAT", 3) && i + 1 < w.size()) {
            ++i;
        } else if (is("NUMBER", 3)) {
            isNumber = true;
        } else if (is("NOPROMPT", 4) || is("HIDE", 4) || is("CHAR", 4) || is("DATE", 4)) {
            // no echo happens here anyway; the type only matters for NUMBER
        } else {
            err_ << "SP2-0003: Ill-formed ACCEPT command starting as " << w[i] << '\n';
            return fail();
        }
    }
    QString value;
    if (!readLine(prompt, &value) || value.isEmpty()) value = hasDefault ? def : QString();
    if (isNumber && !value.isEmpty()) {
        bool ok = false;
        value.trimmed().toDouble(&ok);
        if (!ok) {
            err_ << "SP2-0425: \"" << value << "\" is not a valid NUMBER\n";
            return fail();
        }
    }
    defines_.insert(name, value);
    return true;
}

bool Runner::exitWith(const QStringList& args, bool onError) {
    int code = -1;
    for (const QString& a : args) {
        const QString w = withoutSemicolon(a).toUpper();
        bool isNumber = false;
        const int n = w.toInt(&isNumber);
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
        else if (w == u"ROLLBACK")
            rollbackAtExit_ = true;
        else if (w == u"COMMIT")
            rollbackAtExit_ = false;
    }
    if (code < 0 && onError) code = 1;
    explicitExit_ = code;
    return false;
}

bool Runner::include(const QString& spec, const QString& baseDir, int depth) {
    QStringList args = words(withoutSemicolon(spec));
    if (args.isEmpty()) {
        err_ << "SP2-1506: START, @ or @@ command has no arguments\n";
        return fail();
    }
    if (depth + 1 >= kMaxNesting) {
        err_ << "SP2-0309: scripts may only be nested to a depth of " << kMaxNesting << ".\n";
        return fail();
    }
    QString name = unquoted(args.takeFirst());
    QString path = QDir(baseDir).filePath(name);
    if (!QFileInfo::exists(path) && QFileInfo(name).suffix().isEmpty())
        path += QStringLiteral(".sql");
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        err_ << "SP2-0310: unable to open file \"" << name << "\"\n";
        return fail();
    }
    // Arguments after the file name are &1, &2 ... in the called script.
    for (int i = 0; i < args.size(); ++i)
        defines_.insert(QString::number(i + 1), unquoted(args[i]));
    const QString text = QString::fromUtf8(file.readAll());
    return run(text, QFileInfo(path).absolutePath(), depth + 1);
}

// DESCRIBE [owner.]name: the columns of a table or view from the dictionary.
bool Runner::describe(const QString& object) {
    QTextStream& s = options_.csv ? err_ : out_;
    if (object.isEmpty()) {
        s << "Usage: DESCRIBE [schema.]object\n";
        return fail();
    }
    if (!session_.isConnected()) {
        s << "SP2-0640: Not connected\n";
        return fail();
    }
    // Unquoted parts are upper-cased, quoted ones kept, as the server names them.
    auto part = [](QString p) {
        p = p.trimmed();
        if (p.size() >= 2 && p.startsWith(u'"') && p.endsWith(u'"')) return p.mid(1, p.size() - 2);
        return p.toUpper();
    };
    const int dot = int(object.indexOf(u'.'));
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
        if (q.eof()) {
            s << "ERROR:\nORA-04043: object " << object << " does not exist\n\n";
            return fail();
        }
        QList<QStringList> rows;
        int width = 4;
        for (; !q.eof(); q.next()) {
            QString type = q.asString(2);
            const QString length = q.asString(3), precision = q.asString(4), scale = q.asString(5);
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
            width = std::max(width, int(rows.last()[0].size()));
        }
        s << ' ' << QStringLiteral("Name").leftJustified(width) << " Null?    Type\n";
        s << ' ' << QString(width, u'-') << " -------- " << QString(28, u'-') << '\n';
        for (const auto& r : rows)
            s << ' ' << r[0].leftJustified(width) << ' ' << r[1].leftJustified(8) << ' ' << r[2]
              << '\n';
        s << '\n';
    } catch (const DatabaseError& e) {
        printError(e, QString());
        return fail();
    }
    return true;
}

bool Runner::directive(const ScriptStatement& st, const QString& baseDir, int depth) {
    const QString text = st.text;
    if (text == u"/") return true; // re-running the last statement would repeat it: skipped
    if (text.startsWith(QLatin1String("@@"))) return include(text.mid(2), baseDir, depth);
    if (text.startsWith(u'@')) return include(text.mid(1), baseDir, depth);

    int wordEnd = 0;
    while (wordEnd < text.size() && text[wordEnd].isLetter())
        ++wordEnd;
    const QString command = orv::access::sqlPlusCommand(text.left(wordEnd));
    QString rest = text.mid(wordEnd);
    if (rest.startsWith(u' ') || rest.startsWith(u'\t')) rest.remove(0, 1);
    const QStringList args = words(withoutSemicolon(rest));

    if (command == u"REMARK") return true;
    if (command == u"PROMPT") {
        QString line = rest;
        if (!substitute(line)) return fail();
        out_ << line << '\n';
        return true;
    }
    if (command == u"EXIT" || command == u"QUIT") {
        exitWith(args, false);
        return false;
    }
    if (command == u"START") return include(rest, baseDir, depth);

    QString substituted = rest;
    if (!substitute(substituted)) return fail();
    const QStringList sargs = words(withoutSemicolon(substituted));

    if (command == u"DEFINE") {
        const QString body = withoutSemicolon(substituted);
        const int eq = int(body.indexOf(u'='));
        if (eq > 0) {
            defines_.insert(body.left(eq).trimmed().toUpper(), unquoted(body.mid(eq + 1)));
        } else if (body.isEmpty()) {
            QStringList names = defines_.keys();
            names.sort();
            for (const QString& name : names)
                out_ << "DEFINE " << name << " = \"" << defines_.value(name) << "\" (CHAR)\n";
        } else {
            const QString name = body.trimmed().toUpper();
            if (defines_.contains(name))
                out_ << "DEFINE " << name << " = \"" << defines_.value(name) << "\" (CHAR)\n";
            else
                out_ << "SP2-0135: symbol " << body.trimmed() << " is UNDEFINED\n";
        }
        return true;
    }
    if (command == u"ACCEPT") return accept(substituted);
    if (command == u"UNDEFINE") {
        for (const QString& a : sargs)
            defines_.remove(a.toUpper());
        return true;
    }
    if (command == u"SET") {
        // SET option value [option value ...]; options may be abbreviated as in SQL*Plus.
        auto is = [](const QString& option, const char* full, int minLength) {
            return option.size() >= minLength && QLatin1String(full).startsWith(option);
        };
        for (int i = 0; i + 1 < sargs.size(); i += 2) {
            const QString option = sargs[i].toUpper();
            const QString value = sargs[i + 1].toUpper();
            const bool on = value == u"ON";
            const bool off = value == u"OFF";
            if (is(option, "DEFINE", 3) || is(option, "SCAN", 3)) {
                // SET DEFINE ^ or SET DEFINE '^': another prefix; ON brings "&" back
                const QString prefix = unquoted(sargs[i + 1]);
                if (on || off) {
                    substitution_ = on;
                    if (on && is(option, "DEFINE", 3)) defineChar_ = u'&';
                } else if (prefix.size() == 1 && !prefix[0].isLetterOrNumber() &&
                           !prefix[0].isSpace()) {
                    substitution_ = true;
                    defineChar_ = prefix[0];
                }
            } else if (is(option, "VERIFY", 3)) {
                if (on || off) verify_ = on;
            } else if (is(option, "SERVEROUTPUT", 9)) {
                if (on || off) serverOutput_ = on;
                if (value == u"SIZE") --i; // SET SERVEROUTPUT ON SIZE n: the size is one word on
            } else if (is(option, "FEEDBACK", 4)) {
                feedback_ = !off && value != u"0";
            } else if (is(option, "HEADING", 3)) {
                if (on || off) heading_ = on;
            } else if (is(option, "PAGESIZE", 5)) {
                pageSizeZero_ = value == u"0";
            } else if (is(option, "AUTOCOMMIT", 4)) {
                if (on || off || value.startsWith(QLatin1String("IMM"))) {
                    autoCommit_ = !off;
                    session_.setAutoCommit(autoCommit_);
                }
            }
            // other settings shape interactive output only
        }
        return true;
    }
    if (command == u"WHENEVER") {
        const QString kind = sargs.value(0).toUpper();
        const QString action = sargs.value(1).toUpper();
        if (kind == u"SQLERROR") {
            exitOnSqlError_ = action == u"EXIT";
            sqlErrorExit_ = sargs.mid(2);
        }
        return true;
    }
    if (command == u"CONNECT") {
        int used = 0;
        const Logon l = parseLogon(sargs, &used);
        if (!l.error.isEmpty()) {
            err_ << "SP2-0306: invalid option: " << l.error << '\n';
            return fail();
        }
        try {
            session_.commit();
        } catch (const DatabaseError&) {
        }
        session_.disconnect();
        session_.setUserName(l.user);
        session_.setPassword(l.password);
        session_.setServer(l.server);
        session_.setConnectMode(l.mode);
        try {
            session_.connect();
            defines_.insert(QStringLiteral("_USER"), session_.userName().toUpper());
            defines_.insert(QStringLiteral("_CONNECT_IDENTIFIER"), session_.server());
            feedback(QStringLiteral("Connected."));
        } catch (const DatabaseError& e) {
            (options_.csv ? err_ : out_) << "ERROR:\n"
                                         << StatementMonitor::maskSecrets(e.message()) << "\n\n";
            return fail();
        }
        return true;
    }
    if (command == u"DISCONNECT") {
        try {
            if (session_.isConnected()) session_.commit();
        } catch (const DatabaseError& e) {
            printError(e, QString());
            return fail();
        }
        session_.disconnect();
        return true;
    }
    if (command == u"EXECUTE") {
        ScriptStatement block = st;
        block.kind = ScriptStatement::Kind::PlSql;
        block.text = QStringLiteral("BEGIN ") + withoutSemicolon(rest) + QStringLiteral("; END;");
        return statement(block);
    }
    if (command == u"DESCRIBE") return describe(withoutSemicolon(substituted));
    if (command == u"HOST" || command == u"VARIABLE" || command == u"PRINT") {
        err_ << command << " is not supported by orvistor-sql: command ignored.\n";
        return true;
    }
    // SPOOL, COLUMN, TTITLE, BTITLE, BREAK, COMPUTE, CLEAR, TIMING, SHOW, PAUSE: these
    // shape interactive output only.
    return true;
}

} // namespace orv::tools

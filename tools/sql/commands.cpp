// The SQL*Plus commands of the runner: SET, WHENEVER, CONNECT, SPOOL, HOST and the rest.
#include "orv/access/monitor.h"
#include "orv/access/script.h"
#include "runner.h"
#include "words.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace orv::tools {

using namespace orv::access;

namespace {

// Accepted and Rest options have their words taken but change nothing; every other kind has its
// own case in setOption().
enum class SetKind {
    Accepted, // shapes interactive output only: one value
    Rest,     // takes every word after it (MARKUP, AUTOTRACE ...)
    Define, Scan, Verify, ServerOutput, Feedback, Heading, PageSize, AutoCommit, Echo, Timing,
    Termout, TrimSpool, SqlBlankLines, BlockTerminator, Concat, Escape, Null, Long, ExitCommit,
};

// The option's full name and the fewest letters an abbreviation of it needs.
struct SetOption {
    const char* full;
    int minLength;
    SetKind kind;
};

// First match wins, so a longer abbreviation comes before a shorter one it shares letters with.
const SetOption kSetOptions[] = {
    {"APPINFO", 4, SetKind::Accepted},        {"ARRAYSIZE", 5, SetKind::Accepted},
    {"AUTOCOMMIT", 4, SetKind::AutoCommit},   {"AUTOPRINT", 5, SetKind::Accepted},
    {"AUTORECOVERY", 5, SetKind::Accepted},   {"AUTOTRACE", 5, SetKind::Rest},
    {"BLOCKTERMINATOR", 3, SetKind::BlockTerminator},
    {"BUFFER", 3, SetKind::Accepted},         {"CLOSECURSOR", 5, SetKind::Accepted},
    {"CMDSEP", 4, SetKind::Accepted},         {"COLINVISIBLE", 6, SetKind::Accepted},
    {"COLSEP", 4, SetKind::Accepted},         {"COMPATIBILITY", 3, SetKind::Accepted},
    {"CONCAT", 3, SetKind::Concat},           {"COPYCOMMIT", 5, SetKind::Accepted},
    {"COPYTYPECHECK", 5, SetKind::Accepted},  {"DEFINE", 3, SetKind::Define},
    {"DESCRIBE", 4, SetKind::Rest},           {"DOCUMENT", 3, SetKind::Accepted},
    {"ECHO", 3, SetKind::Echo},               {"EDITFILE", 5, SetKind::Accepted},
    {"EMBEDDED", 3, SetKind::Accepted},       {"ERRORLOGGING", 6, SetKind::Rest},
    {"ESCCHAR", 7, SetKind::Accepted},        {"ESCAPE", 3, SetKind::Escape},
    {"EXITCOMMIT", 5, SetKind::ExitCommit},   {"FEEDBACK", 4, SetKind::Feedback},
    {"FLAGGER", 7, SetKind::Accepted},        {"FLUSH", 3, SetKind::Accepted},
    {"HEADSEP", 5, SetKind::Accepted},        {"HEADING", 3, SetKind::Heading},
    {"HISTORY", 4, SetKind::Accepted},        {"INSTANCE", 8, SetKind::Accepted},
    {"LINESIZE", 3, SetKind::Accepted},       {"LOBOFFSET", 5, SetKind::Accepted},
    {"LOBPREFETCH", 4, SetKind::Accepted},    {"LOGSOURCE", 9, SetKind::Accepted},
    {"LONGCHUNKSIZE", 5, SetKind::Accepted},  {"LONG", 4, SetKind::Long},
    {"MARKUP", 4, SetKind::Rest},             {"MAXDATA", 7, SetKind::Accepted},
    {"NEWPAGE", 4, SetKind::Accepted},        {"NULL", 4, SetKind::Null},
    {"NUMFORMAT", 4, SetKind::Accepted},      {"NUMWIDTH", 3, SetKind::Accepted},
    {"PAGESIZE", 5, SetKind::PageSize},       {"PAUSE", 3, SetKind::Accepted},
    {"RECSEPCHAR", 7, SetKind::Accepted},     {"RECSEP", 6, SetKind::Accepted},
    {"ROWPREFETCH", 4, SetKind::Accepted},    {"SCAN", 3, SetKind::Scan},
    {"SECUREDCOL", 10, SetKind::Accepted},    {"SERVEROUTPUT", 9, SetKind::ServerOutput},
    {"SHIFTINOUT", 5, SetKind::Accepted},     {"SHOWMODE", 4, SetKind::Accepted},
    {"SPACE", 3, SetKind::Accepted},          {"SQLBLANKLINES", 5, SetKind::SqlBlankLines},
    {"SQLCASE", 4, SetKind::Accepted},        {"SQLCONTINUE", 5, SetKind::Accepted},
    {"SQLNUMBER", 4, SetKind::Accepted},      {"SQLPLUSCOMPATIBILITY", 8, SetKind::Accepted},
    {"SQLPREFIX", 6, SetKind::Accepted},      {"SQLPROMPT", 4, SetKind::Accepted},
    {"SQLTERMINATOR", 4, SetKind::Accepted},  {"STATEMENTCACHE", 10, SetKind::Accepted},
    {"SUFFIX", 3, SetKind::Accepted},         {"TAB", 3, SetKind::Accepted},
    {"TERMOUT", 4, SetKind::Termout},         {"TIMING", 4, SetKind::Timing},
    {"TIME", 2, SetKind::Accepted},           {"TRIMSPOOL", 5, SetKind::TrimSpool},
    {"TRIMOUT", 4, SetKind::Accepted},        {"TRUNCATE", 5, SetKind::Accepted},
    {"UNDERLINE", 3, SetKind::Accepted},      {"VERIFY", 3, SetKind::Verify},
    {"WRAP", 3, SetKind::Accepted},           {"XMLOPTIMIZATIONCHECK", 6, SetKind::Accepted},
    {"XQUERY", 6, SetKind::Rest},
};

// The first entry in table order that abbreviates() accepts, or null. SET TIMI ON reaches TIMING,
// and SET TIM ON falls through to TIME.
const SetOption* findSetOption(const QString& upper) {
    for (const auto& o : kSetOptions)
        if (abbreviates(upper, o.full, o.minLength)) return &o;
    return nullptr;
}

// A one-character setting (SET CONCAT #); ON gives the default back, OFF none.
bool charSetting(const QString& value, QChar byDefault, QChar* out) {
    // SET ESCAPE '^' gives ^, SET CONCAT ON gives '.', and SET ESCAPE OFF gives a null QChar.
    // Letters, digits, blanks and longer words are refused.
    const QString v = unquoted(value);
    if (v.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0)
        *out = byDefault;
    else if (v.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        *out = QChar();
    else if (v.size() == 1 && !v[0].isLetterOrNumber() && !v[0].isSpace())
        *out = v[0];
    else
        return false;
    return true;
}

} // namespace

// Dispatches one SQL*Plus command line. The command word is the leading letters, normalised by
// sqlPlusCommand, and one blank after it is dropped. REMARK, START and EXECUTE take their text as
// written. Every other command sees its substitution variables replaced first, and a failed
// substitution fails the command.
bool Runner::command(const QString& text, const QString& baseDir, int depth) {
    // @@ is tested first because it also starts with @.
    if (text.startsWith(QLatin1String("@@"))) return include(text.mid(2), baseDir, depth);
    if (text.startsWith(u'@')) return include(text.mid(1), baseDir, depth);

    int wordEnd = 0;
    // Only letters end the word, so DEF x=1 gives DEF.
    while (wordEnd < text.size() && text[wordEnd].isLetter())
        ++wordEnd;
    const QString command = sqlPlusCommand(text.left(wordEnd));
    QString rest = text.mid(wordEnd);
    // Only one blank is dropped, so PROMPT keeps any further indentation.
    if (rest.startsWith(u' ') || rest.startsWith(u'\t')) rest.remove(0, 1);

    if (command == u"REMARK") return true;
    if (command == u"START") return include(rest, baseDir, depth);
    // substituted (and verified) with the block it becomes
    if (command == u"EXECUTE")
        return statement(QStringLiteral("BEGIN ") + withoutSemicolon(rest) +
                         QStringLiteral("; END;"));
    QString substituted = rest;
    if (!substitute(substituted)) return failCommand();
    const QStringList args = quotedWords(withoutSemicolon(substituted));

    if (command == u"PROMPT") {
        // PROMPT echoes the substituted text itself, not the split words.
        console_.write(Console::Channel::Result, substituted + u'\n');
        return true;
    }
    if (command == u"EXIT" || command == u"QUIT") return exitWith(args, false);
    if (command == u"DEFINE") return define(withoutSemicolon(substituted));
    if (command == u"ACCEPT") return accept(substituted);
    if (command == u"UNDEFINE") {
        // Variables are removed by their upper-case names.
        for (const QString& a : args)
            defines_.remove(a.toUpper());
        return true;
    }
    if (command == u"SET") return setCommand(args);
    if (command == u"WHENEVER") return whenever(args);
    if (command == u"CONNECT") return connect(args);
    if (command == u"SPOOL") return spool(args);
    if (command == u"HOST") return host(withoutSemicolon(substituted));
    if (command == u"RUN") return runBuffer(true);
    if (command == u"COLUMN") {
        QString error;
        // A one-word COLUMN changes nothing in apply() and is listed here. An unknown column gets
        // SP2-0046, but the command still succeeds.
        if (columns_.apply(args, &error)) {
            if (args.size() == 1) {
                const QString shown = columns_.describe(args[0]);
                if (shown.isEmpty())
                    message(QStringLiteral("SP2-0046: COLUMN '%1' not defined\n").arg(args[0]));
                else
                    console_.write(Console::Channel::Result, shown);
            }
            return true;
        }
        note(error + u'\n');
        return failCommand();
    }
    if (command == u"CLEAR") {
        for (const QString& a : args) {
            const QString what = a.toUpper();
            // COLUMNS, BUFFER and SQL act here; other words such as SCREEN are accepted and do
            // nothing.
            if (abbreviates(what, "COLUMNS", 3)) columns_.clear();
            if (abbreviates(what, "BUFFER", 3) || what == u"SQL") buffer_.clear();
        }
        return true;
    }
    if (command == u"DISCONNECT") {
        try {
            // The open work is committed before the session is closed. A failing commit is
            // reported and fails as an SQL error, and the session is left connected.
            if (session_.isConnected()) session_.commit();
        } catch (const DatabaseError& e) {
            printError(e, QString());
            return failSql();
        }
        session_.disconnect();
        return true;
    }
    if (command == u"DESCRIBE") return describe(withoutSemicolon(substituted));
    if (command == u"VARIABLE" || command == u"PRINT") {
        note(QStringLiteral("%1 is not supported by orvistor-sql: command ignored.\n").arg(command));
        return true;
    }
    // TTITLE, BTITLE, BREAK, COMPUTE, TIMING, SHOW, PAUSE: these shape interactive output only.
    return true;
}

bool Runner::setCommand(const QStringList& args) {
    // One SET may carry several options: SET ECHO ON FEEDBACK OFF takes ECHO with one word, then
    // FEEDBACK with one. The first option that fails stops the rest, and the options before it
    // stay set.
    for (int i = 0; i < args.size();) {
        int used = 0;
        if (!setOption(args[i], args.mid(i + 1), &used)) return failCommand();
        i += 1 + used;
    }
    return true;
}

// One SET option and its value(s); *used tells how many words after the option it took.
bool Runner::setOption(const QString& name, const QStringList& values, int* used) {
    const SetOption* option = findSetOption(name.toUpper());
    if (!option) {
        note(QStringLiteral("SP2-0158: unknown SET option \"%1\"\n").arg(name));
        return false;
    }
    // Rest takes every remaining word, so any option after it in the same SET is swallowed.
    if (option->kind == SetKind::Rest) {
        *used = int(values.size());
        return true;
    }
    if (values.isEmpty()) {
        note(QStringLiteral("SP2-0267: %1 option missing a value\n").arg(option->full));
        return false;
    }
    *used = 1;
    // The value is upper-cased for comparisons; the character settings and NULL read values[0] as
    // written.
    const QString value = values[0].toUpper();
    const bool on = value == u"ON", off = value == u"OFF";
    auto onOff = [&](bool* flag) {
        if (!on && !off) {
            note(QStringLiteral("SP2-0265: %1 must be set ON or OFF\n").arg(option->full));
            return false;
        }
        *flag = on;
        return true;
    };
    auto badValue = [&] {
        note(QStringLiteral("SP2-0268: %1 option not a valid value: \"%2\"\n")
                 .arg(option->full, values[0]));
        return false;
    };
    bool flag = false;
    switch (option->kind) {
    case SetKind::Define:
    case SetKind::Scan:
        // SET DEFINE ^ or SET DEFINE '^': another prefix; ON brings "&" back
        if (on || off) {
            substitution_ = on;
            if (on && option->kind == SetKind::Define) defineChar_ = u'&';
        } else if (QChar c; charSetting(values[0], u'&', &c) && !c.isNull()) {
            substitution_ = true;
            defineChar_ = c;
        } else {
            return badValue();
        }
        return true;
    case SetKind::Verify:
        return onOff(&verify_);
    case SetKind::ServerOutput:
        // SET SERVEROUTPUT ON [SIZE n|UNLIMITED] [FOR[MAT] WRA[PPED]|WOR[D_WRAPPED]|TRU[NCATED]]
        if (!onOff(&serverOutput_)) return false;
        // SIZE and FORMAT each take themselves and the next word, so SET SERVEROUTPUT ON SIZE
        // 10000 FOR WRA uses 5 words. A trailing SIZE with no value is left for setCommand(),
        // which then reports it as an unknown option.
        while (*used + 1 < values.size() &&
               (values[*used].toUpper() == u"SIZE" || abbreviates(values[*used].toUpper(), "FORMAT", 3)))
            *used += 2;
        return true;
    case SetKind::Feedback: {
        bool isNumber = false;
        const int n = value.toInt(&isNumber);
        if (!on && !off && !isNumber) return badValue();
        // ON gives feedback with a threshold of 0; OFF or 0 turns it off; SET FEEDBACK 6 turns it
        // on with feedbackMin_ at 6.
        feedback_ = !off && !(isNumber && n == 0);
        feedbackMin_ = isNumber ? n : 0;
        return true;
    }
    case SetKind::Heading:
        return onOff(&heading_);
    case SetKind::PageSize:
        // Only zero is remembered; any other value, numeric or not, is accepted and clears the
        // flag.
        pageSizeZero_ = value == u"0";
        return true;
    case SetKind::AutoCommit:
        // Any word starting with IMM counts as ON; a number such as SET AUTOCOMMIT 10 is refused.
        if (!on && !off && !value.startsWith(QLatin1String("IMM"))) return badValue();
        autoCommit_ = !off;
        session_.setAutoCommit(autoCommit_);
        return true;
    case SetKind::Echo:
        return onOff(&echo_);
    case SetKind::Timing:
        return onOff(&timing_);
    case SetKind::Termout:
        if (!onOff(&flag)) return false;
        console_.setTermout(flag);
        return true;
    case SetKind::TrimSpool:
        if (!onOff(&flag)) return false;
        console_.setTrimSpool(flag);
        return true;
    case SetKind::SqlBlankLines:
        return onOff(&reader_.sqlBlankLines);
    case SetKind::BlockTerminator:
        // When charSetting refuses the value, badValue() reports it and returns false; OFF leaves
        // a null terminator.
        return charSetting(values[0], u'.', &reader_.blockTerminator) || badValue();
    case SetKind::Concat:
        return charSetting(values[0], u'.', &concatChar_) || badValue();
    case SetKind::Escape:
        return charSetting(values[0], u'\\', &escapeChar_) || badValue();
    case SetKind::Null:
        nullText_ = unquoted(values[0]);
        return true;
    case SetKind::Long: {
        bool isNumber = false;
        const int n = value.toInt(&isNumber);
        // Only non-negative whole numbers are accepted.
        if (!isNumber || n < 0) return badValue();
        longLimit_ = n;
        return true;
    }
    case SetKind::ExitCommit:
        return onOff(&exitCommit_);
    case SetKind::Accepted:
    // Accepted options have taken their one word. Rest never gets here because it returned above.
    case SetKind::Rest:
        break;
    }
    return true;
}

// WHENEVER SQLERROR|OSERROR EXIT [code] [COMMIT|ROLLBACK] | CONTINUE [COMMIT|ROLLBACK|NONE]
bool Runner::whenever(const QStringList& args) {
    // With no arguments, value() gives empty strings and the error path is taken.
    const QString kind = args.value(0).toUpper();
    const QString action = args.value(1).toUpper();
    ErrorAction* target = kind == u"SQLERROR"   ? &sqlError_
                          : kind == u"OSERROR" ? &osError_
                                                : nullptr;
    if (!target || (action != u"EXIT" && action != u"CONTINUE")) {
        note(QStringLiteral("SP2-0591: Unable to parse WHENEVER command: expected SQLERROR or "
                            "OSERROR, then EXIT or CONTINUE\n"));
        return failCommand();
    }
    target->exit = action == u"EXIT";
    // The words after the action, such as 3 ROLLBACK, are stored as given without being checked
    // here.
    target->words = args.mid(2);
    return true;
}

bool Runner::connect(const QStringList& args) {
    QStringList logonWords = args;
    if (logonWords.isEmpty()) {
        note(QStringLiteral("SP2-0306: Invalid option: CONNECT needs user/password\n"));
        return failCommand();
    }
    // CONNECT user[/password] without @database stays on the database of the run; without a
    // password it is asked for, as SQL*Plus does.
    QString& logon = logonWords[0];
    const int at = int(logon.lastIndexOf(u'@'));
    const int slash = int(logon.indexOf(u'/'));
    // A password is asked for when the first word has no '/', or has its first '/' after the last
    // '@'. scott@db asks; scott@host/svc asks and becomes scott/pw@host/svc; scott/tiger@db does
    // not ask. If the prompt fails, the word stays as given.
    if (slash < 0 || (at >= 0 && slash > at)) {
        QString password;
        if (readLine(QStringLiteral("Enter password: "), &password, true)) {
            const QString user = at >= 0 ? logon.left(at) : logon;
            logon = user + u'/' + password + (at >= 0 ? logon.mid(at) : QString());
        }
    }
    // With no '@', or nothing after the last one, the current server is appended: scott/tiger
    // becomes scott/tiger@ plus session_.server().
    if (logon.lastIndexOf(u'@') < 0 || logon.endsWith(u'@'))
        logon = logon.section(u'@', 0, 0) + u'@' + session_.server();
    int used = 0;
    const Logon l = parseLogon(logonWords, &used);
    if (!l.error.isEmpty()) {
        note(QStringLiteral("SP2-0306: Invalid option: %1\n").arg(l.error));
        return failCommand();
    }
    try {
        // The old session is committed and closed before the new logon. A commit error is dropped
        // so that the switch goes on.
        if (session_.isConnected()) session_.commit();
    } catch (const DatabaseError&) {
    }
    session_.disconnect();
    session_.setUserName(l.user);
    session_.setPassword(l.password);
    session_.setServer(l.server);
    session_.setConnectMode(l.mode);
    try {
        // After a failed connect the session stays disconnected, with the new user, server and
        // mode already set.
        session_.connect();
        // An AUTOCOMMIT set earlier applies to the new session as well.
        if (autoCommit_) session_.setAutoCommit(true);
        defines_.insert(QStringLiteral("_USER"), session_.userName().toUpper());
        defines_.insert(QStringLiteral("_CONNECT_IDENTIFIER"), session_.server());
        feedback(QStringLiteral("Connected."));
    } catch (const DatabaseError& e) {
        // The error message passes through maskSecrets before it is shown.
        message(QStringLiteral("ERROR:\n%1\n\n").arg(StatementMonitor::maskSecrets(e.message())));
        message(QStringLiteral("Warning: You are no longer connected to ORACLE.\n"));
        return failSql();
    }
    return true;
}

// SPOOL file [CRE[ATE]|REP[LACE]|APP[END]] | SPOOL OFF | SPOOL OUT | SPOOL
bool Runner::spool(const QStringList& args) {
    if (args.isEmpty()) {
        message(console_.spooling()
                    ? QStringLiteral("currently spooling to %1\n").arg(console_.spoolName())
                    : QStringLiteral("not spooling currently\n"));
        return true;
    }
    const QString first = args[0].toUpper();
    // OFF or OUT without an open spool only reports that state.
    if (first == u"OFF" || first == u"OUT") {
        if (!console_.spooling()) {
            message(QStringLiteral("not spooling currently\n"));
            return true;
        }
        console_.spoolOff();
        return true;
    }
    const QString mode = args.value(1).toUpper();
    const bool append = abbreviates(mode, "APPEND", 3);
    if (!mode.isEmpty() && !append && !abbreviates(mode, "CREATE", 3) &&
        !abbreviates(mode, "REPLACE", 3)) {
        note(QStringLiteral("SP2-0768: Illegal SPOOL command\n"));
        return failCommand();
    }
    QString name = unquoted(args[0]);
    // A name without a suffix gets .lst, so SPOOL out writes out.lst. The path is resolved against
    // the process's current folder, not the script's.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".lst");
    const QString path = QDir::current().absoluteFilePath(name);
    // Only CREATE checks whether the file already exists.
    if (abbreviates(mode, "CREATE", 3) && QFileInfo::exists(path)) {
        note(QStringLiteral("SP2-0771: File \"%1\" already exists.\n").arg(name));
        return failOs();
    }
    QString error;
    if (!console_.spool(path, append, &error)) {
        note(QStringLiteral("SP2-0606: Cannot create SPOOL file \"%1\": %2\n").arg(name, error));
        return failOs();
    }
    return true;
}

// HOST runs an operating-system command only when the run was started with --allow-host: a
// script must not reach the shell behind the back of whoever runs it.
bool Runner::host(const QString& commandLine) {
    if (!options_.allowHost) {
        note(QStringLiteral("SP2-0738: Restricted command \"HOST\" not available: orvistor-sql "
                            "runs operating-system commands only with --allow-host\n"));
        return failCommand();
    }
    if (commandLine.isEmpty()) {
        note(QStringLiteral("HOST without a command (an interactive shell) is not supported\n"));
        return failCommand();
    }
    // Earlier output is flushed so that it comes before the command's output.
    console_.flush();
    QProcess p;
    // Standard output and error come back as one text, interleaved.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});
    // waitForFinished(-1) waits without a limit. The command's own exit code is not looked at.
    if (!p.waitForStarted() || !p.waitForFinished(-1)) {
        note(QStringLiteral("SP2-0734: HOST command could not be run: %1\n").arg(p.errorString()));
        return failOs();
    }
    // The output is decoded in the local 8-bit encoding and written all at once after the command
    // has ended.
    console_.write(Console::Channel::Result, QString::fromLocal8Bit(p.readAll()));
    return true;
}

} // namespace orv::tools

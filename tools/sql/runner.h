// Runs scripts the way SQL*Plus does, on one session, printing results and outcomes.
#pragma once

#include "orv/access/error.h"
#include "orv/access/query.h"
#include "orv/access/script.h"
#include "orv/access/session.h"
#include "columns.h"
#include "console.h"
#include "reader.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QTextStream>

namespace orv::tools {

// user/password@database [as sysdba|as sysoper]: the user before the first "/", the database
// after the last "@", so a password may hold either. A logon without "/" takes its password from
// the environment variable ORV_PASSWORD.
struct Logon {
    QString user;
    QString password;
    QString server;
    access::ConnectMode mode = access::ConnectMode::Normal;
    QString error; // why the words are not a logon; never holds the password
};
// words[0] is the logon; "as" and the mode may follow (as two words or one).
// *used tells how many words it took.
Logon parseLogon(const QStringList& words, int* used = nullptr);

struct RunnerOptions {
    bool csv = false;
    bool stopOnError = false;
    bool allowHost = false;      // HOST runs commands only when the caller allowed it
    bool scriptFromFile = false; // SET ECHO shows the lines of scripts read from files
};

// WHENEVER SQLERROR / OSERROR: go on (possibly after COMMIT or ROLLBACK) or exit.
struct ErrorAction {
    bool exit = false;
    QStringList words; // after EXIT or CONTINUE
};

class Runner {
public:
    Runner(access::Session& session, RunnerOptions options, QTextStream& out, QTextStream& err);
    ~Runner();

    // Runs a script; baseDir resolves @file and @@file. Returns false once the run must end
    // (EXIT, QUIT, or an error that stops it).
    bool run(const QString& text, const QString& baseDir, int depth = 0);

    // Where ACCEPT and undefined substitution variables read their values (a line each);
    // without one, an undefined variable is an error and ACCEPT takes its default.
    void setInput(QTextStream* in) { in_ = in; }

    // 0 when everything succeeded, 1 when anything failed, or the code EXIT asked for.
    int exitCode() const;
    // What to do with the open transaction at the end: commit (default) or roll back.
    bool rollbackAtExit() const;

private:
    bool unit(const ScriptUnit& u, const QString& baseDir, int depth);
    bool command(const QString& text, const QString& baseDir, int depth);
    bool setCommand(const QStringList& args);
    bool setOption(const QString& option, const QStringList& values, int* used);
    bool statement(const QString& text);
    bool runBuffer(bool list);
    bool include(const QString& spec, const QString& baseDir, int depth);
    bool substitute(QString& text);
    bool readLine(const QString& prompt, QString* line, bool hide = false);
    bool accept(const QString& rest);
    bool define(const QString& body);
    bool connect(const QStringList& args);
    bool spool(const QStringList& args);
    bool host(const QString& commandLine);
    bool whenever(const QStringList& args);
    void verify(const QString& before, const QString& after);
    QString masked(const QString& text, int* offset = nullptr) const;
    void echo(const ScriptUnit& u);
    bool failSql();     // after a SQL error: whether the run goes on (WHENEVER SQLERROR)
    bool failOs();      // after a file error (WHENEVER OSERROR)
    bool failCommand(); // after a command that could not be done
    bool onError(const ErrorAction& action);
    void printError(const access::DatabaseError& e, const QString& statement);
    void printRows(access::Query& q);
    void feedback(const QString& text);
    void message(const QString& text);
    void note(const QString& text);
    bool describe(const QString& object);
    bool exitWith(const QStringList& words, bool onError);

    access::Session& session_;
    RunnerOptions options_;
    Console console_;
    ColumnSettings columns_;
    ReaderSettings reader_;
    QHash<QString, QString> defines_; // upper-case names
    QSet<QString> hidden_;            // variables ACCEPT ... HIDE read: never shown
    QTextStream* in_ = nullptr;
    QString buffer_; // the last SQL statement or PL/SQL block, for "/" and RUN
    bool bufferIsPlSql_ = false;
    bool substitution_ = true;
    QChar defineChar_ = u'&';
    QChar concatChar_ = u'.';
    QChar escapeChar_; // SET ESCAPE: a prefix that keeps the next "&" as text
    bool verify_ = true;
    bool echo_ = false;
    bool timing_ = false;
    bool serverOutput_ = false;
    bool feedback_ = true;
    int feedbackMin_ = 0; // SET FEEDBACK n: "n rows selected." only from n rows on
    bool heading_ = true;
    bool pageSizeZero_ = false; // SET PAGESIZE 0: rows only
    bool autoCommit_ = false;
    bool exitCommit_ = true;
    int longLimit_ = -1; // SET LONG n: long text values cut to n characters
    QString nullText_;
    ErrorAction sqlError_;
    ErrorAction osError_;
    int failures_ = 0;
    int lastErrorCode_ = 0; // for EXIT SQL.SQLCODE
    int explicitExit_ = -1;
    int exitRollback_ = -1; // EXIT COMMIT (0) or ROLLBACK (1); -1 when not said
    bool firstResult_ = true;
};

} // namespace orv::tools

// Runs scripts the way SQL*Plus does, on one session, printing results and outcomes.
#pragma once

#include "orv/access/error.h"
#include "orv/access/query.h"
#include "orv/access/script.h"
#include "orv/access/session.h"

#include <QHash>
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
};

class Runner {
public:
    Runner(access::Session& session, RunnerOptions options, QTextStream& out, QTextStream& err);

    // Runs a script; baseDir resolves @file and @@file. Returns false once the run must end
    // (EXIT, QUIT, or an error that stops it).
    bool run(const QString& text, const QString& baseDir, int depth = 0);

    // Where ACCEPT and undefined substitution variables read their values (a line each);
    // without one, an undefined variable is an error and ACCEPT takes its default.
    void setInput(QTextStream* in) { in_ = in; }

    // 0 when everything succeeded, 1 when anything failed, or the code EXIT asked for.
    int exitCode() const;
    // What to do with the open transaction at the end: commit (default) or roll back.
    bool rollbackAtExit() const { return rollbackAtExit_; }

private:
    bool statement(const access::ScriptStatement& st);
    bool directive(const access::ScriptStatement& st, const QString& baseDir, int depth);
    bool include(const QString& spec, const QString& baseDir, int depth);
    bool substitute(QString& text);
    bool readLine(const QString& prompt, QString* line);
    bool accept(const QString& rest);
    void verify(const QString& before, const QString& after);
    bool fail(); // after an error: whether the run goes on
    void printError(const access::DatabaseError& e, const QString& statement);
    void printRows(access::Query& q);
    void feedback(const QString& text);
    bool describe(const QString& object);
    bool exitWith(const QStringList& words, bool onError);

    access::Session& session_;
    RunnerOptions options_;
    QTextStream& out_;
    QTextStream& err_;
    QHash<QString, QString> defines_; // upper-case names
    QTextStream* in_ = nullptr;
    bool substitution_ = true;
    QChar defineChar_ = u'&';
    bool verify_ = true;
    bool serverOutput_ = false;
    bool feedback_ = true;
    bool heading_ = true;
    bool pageSizeZero_ = false; // SET PAGESIZE 0: rows only
    bool autoCommit_ = false;
    bool exitOnSqlError_ = false;
    QStringList sqlErrorExit_; // the words after WHENEVER SQLERROR EXIT
    int failures_ = 0;
    int lastErrorCode_ = 0; // for EXIT SQL.SQLCODE
    int explicitExit_ = -1;
    bool rollbackAtExit_ = false;
    bool firstResult_ = true;
};

} // namespace orv::tools

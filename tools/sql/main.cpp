// orvistor-sql: runs SQL scripts against a database, SQL*Plus style, without a display.
#include "extract.h"
#include "orv/access/monitor.h"
#include "orv/access/session.h"
#include "runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

using namespace orv::access;
using namespace orv::tools;

namespace {

// Printed to standard output for --help and to standard error after an argument problem.
const char* const kUsage =
    "Usage: orvistor-sql [--csv] [--create] [--stop-on-error] [--allow-host] "
    "[--extract=SCHEMA [--with-data]] "
    "user/password@database "
    "[as sysdba|as sysoper] [script]\n"
    "  --csv            print query results as CSV (RFC 4180); messages go to standard error\n"
    "  --create         create a missing embedded database (the first logon must be SYS or "
    "SYSTEM)\n"
    "  --stop-on-error  stop at the first failing statement\n"
    "  --allow-host     let the script's HOST commands run (refused without it)\n"
    "  --extract=SCHEMA write the schema's DDL into the file named in place of the script\n"
    "                   (with --with-data its rows too; --no-indexes, --no-constraint-names,\n"
    "                   --with-storage change what is written)\n"
    "Without a script the statements are read from standard input. A logon without \"/\" takes "
    "its password from the environment variable ORV_PASSWORD.\n";

// Returns 2, the bad-argument exit code, so callers can return its result directly.
int usage(QTextStream& err, const QString& problem) {
    if (!problem.isEmpty()) err << "orvistor-sql: " << problem << '\n';
    err << kUsage;
    err.flush();
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zelqor"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvistor"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    RunnerOptions options;
    ExtractArgs extract;
    bool extracting = false;
    bool create = false;
    QStringList positional;
    bool optionsEnded = false;
    // An argument starting with "--" is an option until a bare "--" appears. After that every
    // argument is positional, so a script named "--x" can be given after "--".
    for (const QString& a : app.arguments().mid(1)) {
        if (!optionsEnded && a.startsWith(QLatin1String("--"))) {
            if (a == u"--csv")
                options.csv = true;
            else if (a == u"--create")
                create = true;
            else if (a == u"--stop-on-error")
                options.stopOnError = true;
            else if (a == u"--allow-host")
                options.allowHost = true;
            else if (a.startsWith(QLatin1String("--extract="))) {
                // 10 is the length of "--extract=", so "--extract=HR" gives the schema "HR".
                extract.schema = a.mid(10);
                extracting = true;
                // "--extract=" with nothing after it is rejected at once, before any later
                // arguments are read.
                if (extract.schema.isEmpty()) return usage(err, QStringLiteral("missing schema"));
            } else if (a == u"--with-data")
                extract.withData = true;
            else if (a == u"--no-indexes")
                extract.withIndexes = false;
            else if (a == u"--no-constraint-names")
                extract.constraintNames = false;
            else if (a == u"--with-storage")
                extract.withStorage = true;
            else if (a == u"--help") {
                out << kUsage;
                return 0;
            } else if (a == u"--")
                optionsEnded = true;
            else
                return usage(err, QStringLiteral("unknown option %1").arg(a));
        } else {
            positional << a;
        }
    }
    if (positional.isEmpty()) return usage(err, QStringLiteral("missing user/password@database"));
    int used = 0;
    // used counts the leading positionals parseLogon consumed. They are dropped next, so at most
    // one argument may remain: the script, or the output file when extracting.
    const Logon logon = parseLogon(positional, &used);
    if (!logon.error.isEmpty()) return usage(err, logon.error);
    positional = positional.mid(used);
    if (positional.size() > 1)
        return usage(err, QStringLiteral("unexpected argument %1").arg(positional[1]));

    // Extract mode returns here, so it never reads a script or opens a Session.
    if (extracting) {
        if (positional.isEmpty()) return usage(err, QStringLiteral("missing output file"));
        const int code = runExtract(logon, extract, positional[0], out, err);
        out.flush();
        err.flush();
        return code;
    }

    QString script;
    QString baseDir = QDir::currentPath();
    if (positional.isEmpty()) {
        // Without a script, all of standard input is read up front as UTF-8 and baseDir stays the
        // current directory.
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return usage(err, QStringLiteral("cannot read standard input"));
        script = QString::fromUtf8(in.readAll());
    } else {
        QFile file(positional[0]);
        // The isFile check rejects directories and missing paths, which get the SP2-0310 message
        // and exit code 2.
        if (!QFileInfo(positional[0]).isFile() || !file.open(QIODevice::ReadOnly)) {
            err << "SP2-0310: unable to open file \"" << positional[0] << "\"\n";
            return 2;
        }
        script = QString::fromUtf8(file.readAll());
        // The script's own directory becomes the base passed to run.
        baseDir = QFileInfo(positional[0]).absolutePath();
    }

    Session session;
    session.setUserName(logon.user);
    session.setPassword(logon.password);
    session.setServer(logon.server);
    session.setConnectMode(logon.mode);
    session.setCreateIfMissing(create);
    const QString file = embeddedPathFor(logon.server);
    // When embeddedPathFor gives a path and that file is absent, the run stops with code 2 before
    // connecting, unless --create was given.
    if (!create && !file.isEmpty() && !QFileInfo::exists(file)) {
        err << "ERROR:\nORA-12154: TNS:could not resolve the connect identifier specified\n"
            << "The embedded database " << file << " does not exist; use --create to create it.\n";
        return 2;
    }
    try {
        session.connect();
    } catch (const DatabaseError& e) {
        err << "ERROR:\n" << StatementMonitor::maskSecrets(e.message()) << '\n';
        return 2;
    }

    options.scriptFromFile = !positional.isEmpty();
    Runner runner(session, options, out, err);
    // ACCEPT and undefined &names read standard input when the script came from a file
    QTextStream input(stdin);
    if (!positional.isEmpty()) runner.setInput(&input);
    runner.run(script, baseDir);
    // The runner's code may still be raised below if the final commit or rollback fails.
    int code = runner.exitCode();
    if (session.isConnected()) {
        // Ending the run keeps the work, as SQL*Plus does, unless EXIT ROLLBACK said otherwise; a
        // failing final commit must not be reported as success.
        try {
            if (runner.rollbackAtExit())
                session.rollback();
            else
                session.commit();
        } catch (const DatabaseError& e) {
            err << "ERROR:\n" << e.message() << '\n';
            // A failing commit or rollback turns a 0 into 1 but keeps any nonzero code from the
            // runner.
            if (code == 0) code = 1;
        }
        session.disconnect();
    }
    out.flush();
    err.flush();
    return code;
}

/*
 * Runs the export and import tools from their command words to an exit status. Both Run functions
 * first parse the words into a throwaway Params and reject conflicting modes before anything else
 * is written. They then call start(), which parses again, answers HELP, opens the log file, writes
 * the banner, gets the user name and connects; start() returns null with *status already set when
 * the run stops there. After a connection the parameters become the tool's options, the dump file
 * is opened and handed to the Exporter or Importer, and log.finish() gives the closing line and
 * the status.
 */
#include "toolmain.h"

#include "core/orabase.h"
#include "exporter.h"
#include "importer.h"
#include "logon.h"
#include "params.h"
#include "utillog.h"

#include <QFile>
#include <algorithm>

using orv::access::DatabaseError;

namespace orv::dump {

namespace {

// The dump file both tools use when FILE= is not given.
const QString kDefaultFile = QStringLiteral("expdat.dmp");

// ExitCode as the integer main() returns: Success 0, Failure 1, Warnings 3.
int code(ExitCode c) {
    return static_cast<int>(c);
}

// Parameters, log file, banner and logon: what both tools do before their own work. Null with
// the exit status in *status when the run ends here.
std::unique_ptr<TOrabase> start(Tool tool, std::span<const ParamSpec> specs,
                                const QStringList& words, QTextStream& out, UtilityLog& log,
                                Params& params, int* status) {
    const QString upper = tool == Tool::Export ? QStringLiteral("EXP") : QStringLiteral("IMP");
    // Logs the reason, then EXP-00019 or IMP-00022, then the unsuccessful closing line, and
    // returns null so that callers can write return failParams(...).
    const auto failParams = [&](const QString& why) {
        log.line(why);
        log.line(
            QStringLiteral("%1-000%2: failed to process parameters, type '%1 HELP=Y' for help")
                .arg(upper, tool == Tool::Export ? QStringLiteral("19") : QStringLiteral("22")));
        *status = code(log.finish(true));
        return nullptr;
    };
    // A failed parse leaves its LRM- message in error(), which is logged as the reason.
    if (!params.parse(specs, words)) return failParams(params.error());
    // HELP=Y prints the help screen and ends with status 0 before any log file, banner or logon.
    if (params.flag(QStringLiteral("help"), false)) {
        out << ParamHelp(specs);
        out.flush();
        *status = code(ExitCode::Success);
        return nullptr;
    }
    // LOG= with an empty value is ignored. When the file cannot be created, openFile() has already
    // written LRM-00109 and finish(true) ends the run.
    if (params.has(QStringLiteral("log")) && !params.text(QStringLiteral("log")).isEmpty() &&
        !log.openFile(params.text(QStringLiteral("log")))) {
        *status = code(log.finish(true));
        return nullptr;
    }
    // The banner comes after the log file is opened so the file gets it too.
    log.banner();
    QString text = params.text(QStringLiteral("userid"));
    // Without USERID the name is read as one trimmed line from standard input; a failed read
    // leaves the text empty for ParseUserId to judge.
    if (text.isEmpty()) {
        out << "Username: ";
        out.flush();
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly)) text = QString::fromUtf8(in.readLine()).trimmed();
    }
    UserId id;
    // A user id that ParseUserId refuses ends like any parameter error: LRM-00121, then the tool's
    // parameter failure line.
    if (!ParseUserId(text, &id))
        return failParams(QStringLiteral("LRM-00121: no user name in "
                                         "'userid'"));
    // An unset ORACLE_SID leaves the database name empty.
    if (id.database.isEmpty()) id.database = qEnvironmentVariable("ORACLE_SID");
    CompletePassword(id, out);
    try {
        auto db = Connect(id);
        log.line(QStringLiteral("Connected to: Oracle Database 10g Release %1")
                     .arg(db->serverVersion()));
        return db;
    } catch (const DatabaseError& e) {
        log.line(QStringLiteral("%1-00056: ORACLE error %2 encountered").arg(upper).arg(e.code()));
        log.line(e.message());
        *status = code(log.finish(true));
        return nullptr;
    }
}

} // namespace

int RunExport(const QStringList& words, QTextStream& out) {
    UtilityLog log(Tool::Export, out);
    Params p;
    int status = 0;
    // Modes exclude each other; checked before connecting.
    {
        Params probe;
        if (probe.parse(ExportParams(), words)) {
            const int modes = int(probe.flag(QStringLiteral("full"), false)) +
                              int(!probe.list(QStringLiteral("owner")).isEmpty()) +
                              int(!probe.list(QStringLiteral("tables")).isEmpty());
            if (modes > 1) {
                log.line(QStringLiteral("EXP-00026: conflicting modes specified"));
                log.line(QStringLiteral("EXP-00000: Export terminated unsuccessfully"));
                return code(ExitCode::Failure);
            }
        }
    }
    // p keeps the values parsed in start() for the options below.
    auto db = start(Tool::Export, ExportParams(), words, out, log, p, &status);
    if (!db) return status;

    ExportOptions o;
    // FULL wins over TABLES; with neither, the mode keeps ExportOptions' default, and OWNER is
    // passed in every mode.
    if (p.flag(QStringLiteral("full"), false))
        o.mode = ExportOptions::Mode::Full;
    else if (!p.list(QStringLiteral("tables")).isEmpty())
        o.mode = ExportOptions::Mode::Tables;
    o.owners = p.list(QStringLiteral("owner"));
    o.tables = p.list(QStringLiteral("tables"));
    o.rows = p.flag(QStringLiteral("rows"), true);
    o.grants = p.flag(QStringLiteral("grants"), true);
    o.indexes = p.flag(QStringLiteral("indexes"), true);
    o.constraints = p.flag(QStringLiteral("constraints"), true);
    o.triggers = p.flag(QStringLiteral("triggers"), true);
    o.direct = p.flag(QStringLiteral("direct"), false);
    o.consistent = p.flag(QStringLiteral("consistent"), false);
    o.feedback = p.integer(QStringLiteral("feedback"), 0);
    // BUFFER is divided by 100 and clamped to 1..10000. BUFFER=4096 gives 40, BUFFER=50 gives 1
    // and BUFFER=5000000 gives 10000; without BUFFER, fetchRows keeps its default.
    if (p.has(QStringLiteral("buffer")))
        o.fetchRows =
            int(std::clamp<qint64>(p.integer(QStringLiteral("buffer"), 0) / 100, 1, 10000));

    const QString path = p.text(QStringLiteral("file"), kDefaultFile);
    QFile file(path);
    // Truncate empties an existing file of the same name before the export writes to it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log.line(QStringLiteral("EXP-00028: failed to open %1 for write").arg(path));
        return code(log.finish(true));
    }
    Exporter exporter(*db, log, o);
    const bool ok = exporter.run(file);
    // The file is closed and the session ended before finish() writes the closing line. A failed
    // run gives 1; otherwise the result is 3 when warnings were logged and 0 when none were.
    file.close();
    db->disconnect();
    return code(log.finish(!ok));
}

int RunImport(const QStringList& words, QTextStream& out) {
    UtilityLog log(Tool::Import, out);
    Params p;
    int status = 0;
    {
        // TOUSER without FROMUSER is refused with IMP-00031 and status 1 before the banner and
        // logon. Parse errors are left for start() to report.
        Params probe;
        if (probe.parse(ImportParams(), words) && !probe.list(QStringLiteral("touser")).isEmpty() &&
            probe.list(QStringLiteral("fromuser")).isEmpty()) {
            log.line(QStringLiteral("IMP-00031: Must specify FULL=Y or provide FROMUSER/TOUSER or "
                                    "TABLES arguments"));
            log.line(QStringLiteral("IMP-00000: Import terminated unsuccessfully"));
            return code(ExitCode::Failure);
        }
    }
    auto db = start(Tool::Import, ImportParams(), words, out, log, p, &status);
    if (!db) return status;

    ImportOptions o;
    o.full = p.flag(QStringLiteral("full"), false);
    o.show = p.flag(QStringLiteral("show"), false);
    o.ignore = p.flag(QStringLiteral("ignore"), false);
    o.grants = p.flag(QStringLiteral("grants"), true);
    o.indexes = p.flag(QStringLiteral("indexes"), true);
    o.rows = p.flag(QStringLiteral("rows"), true);
    o.constraints = p.flag(QStringLiteral("constraints"), true);
    o.triggers = p.flag(QStringLiteral("triggers"), true);
    o.commit = p.flag(QStringLiteral("commit"), false);
    o.fromUsers = p.list(QStringLiteral("fromuser"));
    o.toUsers = p.list(QStringLiteral("touser"));
    o.tables = p.list(QStringLiteral("tables"));
    // Unlike export, import passes BUFFER on unchanged.
    o.buffer = p.integer(QStringLiteral("buffer"), 0);
    o.feedback = p.integer(QStringLiteral("feedback"), 0);
    o.indexFile = p.text(QStringLiteral("indexfile"));

    const QString path = p.text(QStringLiteral("file"), kDefaultFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log.line(QStringLiteral("IMP-00002: failed to open %1 for read").arg(path));
        return code(log.finish(true));
    }
    Importer importer(*db, log, o);
    // The dump file is closed by QFile's destructor when the function returns.
    const bool ok = importer.run(file);
    db->disconnect();
    return code(log.finish(!ok));
}

} // namespace orv::dump

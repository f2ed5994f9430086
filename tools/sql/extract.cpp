/*
 * Connects a TOrabase with the logon's user, password, server and mode, then extracts one schema's
 * DDL into a file and reports the counts and elapsed time. It returns 2 when connecting throws or
 * ends unconnected, 1 when the extraction outcome is not ok, and 0 otherwise. The connection is
 * closed before either outcome is reported.
 */
#include "extract.h"

#include "core/orabase.h"
#include "objects/extract/core/extraction.h"
#include "orv/access/monitor.h"

#include <QDir>
#include <QElapsedTimer>

namespace orv::tools {

int runExtract(const Logon& logon, const ExtractArgs& args, const QString& file, QTextStream& out,
               QTextStream& err) {
    TConnectResult params;
    params.userName = logon.user;
    params.password = logon.password;
    params.database = logon.server;
    params.connectMode = logon.mode;
    params.joinConnectString();
    std::unique_ptr<TOrabase> db;
    try {
        db = std::make_unique<TOrabase>(params);
    } catch (const access::DatabaseError& e) {
        // Secrets in the connection error are masked before it reaches standard error.
        err << "ERROR:\n" << access::StatementMonitor::maskSecrets(e.message()) << '\n';
        return 2;
    }
    if (!db->isConnected()) {
        err << "ERROR:\nnot connected\n";
        return 2;
    }

    extract::TExtractOptions options;
    options.schema = args.schema;
    // Relative names resolve against the current directory and are normalised, so "out/../s.sql"
    // run in /tmp becomes /tmp/s.sql.
    options.fileName = QDir::cleanPath(QDir::current().absoluteFilePath(file));
    options.withData = args.withData;
    options.withIndexes = args.withIndexes;
    options.constraintNames = args.constraintNames;
    options.withStorage = args.withStorage;
    options.loadCaches = extract::TCacheLoad::Owner;
    QElapsedTimer clock;
    clock.start();
    const extract::TExtractOutcome outcome = extract::TDdlExtraction(db.get(), options).extractSchema();
    db->disconnect();
    if (!outcome.ok()) {
        err << "orvistor-sql: " << outcome.error << '\n';
        return 1;
    }
    out << outcome.objects << " objects, " << outcome.rows << " rows written to "
        << QDir::toNativeSeparators(outcome.fileName) << " in " << clock.elapsed() / 1000.0
        << " s\n";
    return 0;
}

} // namespace orv::tools

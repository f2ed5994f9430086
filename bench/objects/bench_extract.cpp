// Extracts a schema of many tables (each with a primary key, a unique key, a check, a foreign key
// to the table before and an index of its own) from an embedded database made for the run:
// first the DDL alone, then with the rows. Prints objects, tables and rows per second. Asserts
// nothing.
//   bench_extract [tables] [rows]   (defaults 1000 and 100000, rows spread over the tables)
#include "common/benchschema.h"
#include "common/consoledialogs.h"
#include "core/dialogs.h"
#include "core/orabase.h"
#include "objects/extract/core/extraction.h"
#include "orv/access/error.h"
#include "orv/access/query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

// T plus the index padded to four digits, e.g. 7 gives T0007; indexes past 9999 simply grow
// longer.
QString tableName(int i) {
    return QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least one table, so the spreading below never divides by zero; rows may be 0.
    const int tables = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int rows = argc > 2 ? std::max(0, std::atoi(argv[2])) : 100000;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    // Dialog output goes to the console for the whole run, which also counts the errors reported;
    // the pointer is cleared before console goes out of scope.
    ConsoleDialogs console;
    setDialogs(&console);
    const QString server = QStringLiteral("embedded:") + dir.filePath(QStringLiteral("x.odb"));
    const QString password = QStringLiteral("Bench_pw1");

    try {
        orv::access::Session sys;
        openBenchDatabase(sys, server, password);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < tables; ++i) {
            const QString t = tableName(i);
            // Every table gets a primary key, a unique key and a check, and every table after the
            // first gets a foreign key to the one before it.
            QString sql = QStringLiteral("create table bench.%1 (id number(10) constraint %1_pk "
                                         "primary key, name varchar2(40) constraint %1_u unique, "
                                         "amount number(12,2) constraint %1_ck check (amount >= "
                                         "0), created date, prev number(10)")
                              .arg(t);
            if (i > 0)
                sql += QStringLiteral(", constraint %1_fk foreign key (prev) references bench.%2 "
                                      "(id)")
                           .arg(t, tableName(i - 1));
            // The closing parenthesis is added last, after the optional foreign key.
            run(sys, sql + QLatin1Char(')'));
            run(sys, QStringLiteral("create index bench.%1_ix on bench.%1 (created, amount)").arg(t));
        }
        // The rows spread evenly, each table's in one statement.
        const int each = rows / tables, extra = rows % tables;
        for (int i = 0; i < tables; ++i) {
            const int n = each + (i < extra ? 1 : 0);
            // A table with no rows needs no insert.
            if (n == 0) continue;
            // prev is always null, so the foreign keys never have to match a row of the previous
            // table.
            run(sys, QStringLiteral("insert into bench.%1 select level, 'name ' || level, level * "
                                    "1.25, date '2004-03-17' + level, null from dual connect by "
                                    "level <= %2")
                         .arg(tableName(i))
                         .arg(n));
        }
        sys.commit();
        std::printf("schema: %d tables, %d rows made in %.2f s\n", tables, rows,
                    clock.elapsed() / 1000.0);
    } catch (const orv::access::DatabaseError& e) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(e.message()));
        return 1;
    }

    // Connects as BENCH, the schema being extracted, through the application's own connection
    // class instead of the setup session.
    TConnectResult params;
    params.userName = QStringLiteral("BENCH");
    params.password = QStringLiteral("bench_pw");
    params.database = server;
    params.joinConnectString();
    TOrabase db(params);
    if (!db.SuccessCreated()) return 1;

    // Two passes over the same schema, DDL alone and then DDL with rows, each written to its own
    // file so both sizes can be printed.
    for (const bool withData : {false, true}) {
        orv::extract::TExtractOptions o;
        o.schema = QStringLiteral("BENCH");
        o.fileName = dir.filePath(withData ? QStringLiteral("data.sql") : QStringLiteral("ddl.sql"));
        o.withIndexes = true;
        o.constraintNames = true;
        o.withData = withData;
        o.loadCaches = orv::extract::TCacheLoad::Owner;
        QElapsedTimer clock;
        clock.start();
        const std::clock_t cpuStart = std::clock();
        const auto out = orv::extract::TDdlExtraction(&db, o).extractSchema();
        const double s = clock.nsecsElapsed() / 1e9;
        // Processor time as well: on a loaded machine the elapsed time is mostly waiting.
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        if (!out.ok()) {
            std::fprintf(stderr, "extraction failed: %s\n", qPrintable(out.error));
            return 1;
        }
        // The rows-per-second figure is printed only for the pass that writes data.
        std::printf("%s: %d objects (%d tables), %lld rows, %.1f MB in %.2f s: %.1f objects/s, "
                    "%.1f tables/s%s\n",
                    withData ? "DDL and rows" : "DDL alone", out.objects, tables,
                    static_cast<long long>(out.rows), QFileInfo(o.fileName).size() / 1e6, s,
                    out.objects / s, tables / s,
                    withData ? qPrintable(QStringLiteral(", %1 rows/s").arg(out.rows / s, 0, 'f', 0))
                             : "");
        // Guards the division; a pass too short for the clock's resolution prints no processor
        // line.
        if (cpu > 0)
            std::printf("  processor time %.2f s: %.1f tables per processor second\n", cpu,
                        tables / cpu);
    }
    // Errors reported through the console dialogs during extraction are counted, not fatal, and
    // only shown here.
    if (console.errors) std::printf("dictionary errors: %d\n", console.errors);
    setDialogs(nullptr);
    return 0;
}

// bench_expimp [extra rows]: the demo database in a temporary folder (with an extra table of that
// many rows in HR, default 20,000), its schemas exported by orvistor-exp and imported into new
// users by orvistor-imp, and the same rows inserted by orvistor-sql from an INSERT script into
// tables made beforehand. Prints rows per second of each; asserts nothing.
#include "dumpformat.h"
#include "values.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace orv::dump;

namespace {

// One password for every user made here, handed to each tool through ORV_PASSWORD.
const QString kPassword = QStringLiteral("Bench_pw_1");

struct Timed {
    int code = -1;
    double seconds = 0;
    QString out;
};

// Output and errors are merged into one log. The input is written and the write channel closed, so
// a tool reading its script from stdin sees the end of it. The wait has no timeout, and the
// measured time includes process startup.
Timed run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
          const QString& input = QString()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    p.waitForStarted();
    p.write(input.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    Timed t;
    t.seconds = clock.nsecsElapsed() / 1e9;
    t.code = p.exitCode();
    t.out = QString::fromUtf8(p.readAll());
    return t;
}

// Renders one dump field as an SQL literal by its kind. NULL is checked before the kind. Dates
// keep their first 19 characters ("YYYY-MM-DD HH:MM:SS"). Text has its quotes doubled, so O'Brien
// becomes 'O''Brien'.
QString literal(const Field& f, ValueKind kind) {
    if (f.isNull) return QStringLiteral("NULL");
    switch (kind) {
    case ValueKind::Number:
        return f.text;
    case ValueKind::Date:
        return QStringLiteral("TO_DATE('%1','YYYY-MM-DD HH24:MI:SS')").arg(f.text.left(19));
    case ValueKind::Binary:
        return QStringLiteral("HEXTORAW('%1')").arg(f.text);
    case ValueKind::Text:
        break;
    }
    return u'\'' + QString(f.text).replace(u'\'', QLatin1String("''")) + u'\'';
}

// The rows of the dump as INSERT statements into the schemas named by the map; returns the count.
qint64 insertScript(const QString& dump, const QHash<QString, QString>& to, QString* script) {
    QFile f(dump);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // Records come in order: an Owner record sets the schema for the Table records after it, and a
    // Table record sets the INSERT head and the column kinds for the Row records after it.
    DumpReader in(f);
    QString owner, head;
    QList<ValueKind> kinds;
    qint64 rows = 0;
    QTextStream s(script);
    while (in.next()) {
        if (in.kind() == RecordKind::Owner) owner = in.field(0);
        if (in.kind() == RecordKind::Table) {
            QStringList cols;
            kinds.clear();
            // Field 0 is the table name, followed by pairs of column name and type. Stopping at `i
            // + 1 < size` skips a trailing unpaired field, and a type ValueKindOf does not know is
            // treated as Text.
            for (int i = 1; i + 1 < in.fields().size(); i += 2) {
                cols << u'"' + in.field(i) + u'"';
                kinds << ValueKindOf(in.field(i + 1)).value_or(ValueKind::Text);
            }
            // An owner missing from the map gives an empty schema name, since QHash::value returns
            // a default QString.
            head = QStringLiteral("INSERT INTO \"%1\".\"%2\" (%3) VALUES (")
                       .arg(to.value(owner), in.field(0), cols.join(u','));
        }
        if (in.kind() == RecordKind::Row) {
            QStringList values;
            // Only as many row fields as there are columns are used; a missing field is read as a
            // default-constructed Field.
            for (int i = 0; i < kinds.size(); ++i)
                values << literal(in.fields().value(i), kinds[i]);
            s << head << values.join(u',') << ");\n";
            ++rows;
        }
    }
    // A single COMMIT after all the inserts.
    s << "COMMIT;\n";
    return rows;
}

// Sums every "N rows <verb>" line in the log; for example, "107 rows exported" and "20000 rows
// exported" give 20107.
qint64 rowsIn(const QString& log, const char* verb) {
    qint64 n = 0;
    const QRegularExpression re(QStringLiteral("(\\d+) rows %1").arg(QLatin1String(verb)));
    for (auto it = re.globalMatch(log); it.hasNext();)
        n += it.next().captured(1).toLongLong();
    return n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int extra = argc > 1 ? std::atoi(argv[1]) : 20000;
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_DATA_HOME point into the temporary folder, so the embedded demo database and
    // anything else the tools write stay there.
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("ORV_PASSWORD"), kPassword);
    const QString logon = QStringLiteral("system@embedded:demo");

    // `--create` makes the demo database. The script adds the extra table and then lists every
    // user but SYS and SYSTEM; with feedback and heading off, the output is just the user names,
    // one per line.
    Timed t = run(ORVISTOR_SQL, {QStringLiteral("--create"), logon}, env,
                  QStringLiteral("set feedback off\nset heading off\n"
                                 "create table hr.bench_rows (id number primary key, name "
                                 "varchar2(40), amount number(12,2), made date);\n"
                                 "insert into hr.bench_rows select level, 'row ' || level, level "
                                 "* 1.25, date '2020-01-01' + mod(level, 1000) from dual connect "
                                 "by level <= %1;\ncommit;\n"
                                 "select username from dba_users where username not in "
                                 "('SYS','SYSTEM') order by 1;\n")
                      .arg(extra));
    // Names are trimmed and blank lines dropped, so only user names remain to be used as owners.
    QStringList owners = t.out.split(u'\n', Qt::SkipEmptyParts);
    for (QString& o : owners)
        o = o.trimmed();
    owners.removeAll(QString());
    if (t.code != 0 || owners.isEmpty()) {
        std::fprintf(stderr, "setup failed:\n%s\n", qPrintable(t.out));
        return 1;
    }
    QString users;
    QHash<QString, QString> impTo, sqlTo;
    // Each owner gets two target users, e.g. HR gets IMP_HR and SQL_HR, each with connect and
    // resource.
    for (const QString& o : owners) {
        impTo[o] = QStringLiteral("IMP_") + o;
        sqlTo[o] = QStringLiteral("SQL_") + o;
        for (const QString& u : {impTo[o], sqlTo[o]})
            users += QStringLiteral("create user %1 identified by %2;\ngrant connect, resource to "
                                    "%1;\n")
                         .arg(u, kPassword);
    }
    // The result of this run is not examined.
    run(ORVISTOR_SQL, {logon}, env, users);

    const QString dump = dir.filePath(QStringLiteral("demo.dat"));
    const Timed exp = run(ORVISTOR_EXP,
                          {logon, QStringLiteral("file=") + dump,
                           QStringLiteral("owner=(%1)").arg(owners.join(u','))},
                          env);
    // The row count comes from the exporter's own log, not from the database.
    const qint64 expRows = rowsIn(exp.out, "exported");
    // Both lists follow the order of `owners`, so the fromuser and touser lists pair up position
    // by position.
    QStringList impUsers, sqlUsers;
    for (const QString& o : owners) {
        impUsers << impTo[o];
        sqlUsers << sqlTo[o];
    }
    const Timed imp = run(ORVISTOR_IMP,
                          {logon, QStringLiteral("file=") + dump,
                           QStringLiteral("fromuser=(%1)").arg(owners.join(u',')),
                           QStringLiteral("touser=(%1)").arg(impUsers.join(u','))},
                          env);
    const qint64 impRows = rowsIn(imp.out, "imported");

    // The same tables, empty and without keys, for the INSERT script.
    run(ORVISTOR_IMP,
        {logon, QStringLiteral("file=") + dump, QStringLiteral("rows=n"),
         QStringLiteral("constraints=n"), QStringLiteral("indexes=n"),
         QStringLiteral("fromuser=(%1)").arg(owners.join(u',')),
         QStringLiteral("touser=(%1)").arg(sqlUsers.join(u','))},
        env);
    QString script;
    // The script is built from the same dump, aimed at the SQL_ users, before the timed run, so
    // building it is not part of the measured time.
    const qint64 sqlRows = insertScript(dump, sqlTo, &script);
    const Timed sql =
        run(ORVISTOR_SQL, {logon}, env, QStringLiteral("set feedback off\n") + script);

    std::printf("schemas: %s (HR with %d extra rows)\n", qPrintable(owners.join(u',')), extra);
    std::printf("%-34s %10s %9s %12s %5s\n", "step", "rows", "seconds", "rows/s", "exit");
    // Rows per second is printed as 0 when no time was measured.
    const auto line = [](const char* name, qint64 rows, const Timed& t) {
        std::printf("%-34s %10lld %9.2f %12.0f %5d\n", name, static_cast<long long>(rows),
                    t.seconds, t.seconds > 0 ? rows / t.seconds : 0.0, t.code);
    };
    line("orvistor-exp (owner=...)", expRows, exp);
    line("orvistor-imp (fromuser/touser)", impRows, imp);
    line("orvistor-sql INSERT script", sqlRows, sql);
    // On a failed export or import, only the last 3000 characters of each log are printed.
    if (exp.code != 0 || imp.code != 0)
        std::printf("\nexp:\n%s\nimp:\n%s\n", qPrintable(exp.out.right(3000)),
                    qPrintable(imp.out.right(3000)));
    return 0;
}

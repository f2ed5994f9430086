// How long the object tree takes to show a large schema: an embedded database holding one schema
// with T tables, T indexes, T/4 views and T/4 stored units (functions, procedures, packages) is
// connected through the main window and its schema expanded, until the seven folders show their
// counts. Run at T = 2,000, 20,000 and 200,000 (or the sizes given), it prints the time of each
// step and the time per 1,000 objects, so growth that is not linear shows at once. It asserts
// nothing.
//   bench_tree [--dir FOLDER] [T ...]
//   bench_tree --demo      the first expansions on a freshly made demo database
// With --dir the databases are kept in FOLDER and reused by later runs (for profiling the tree
// alone: valgrind --tool=callgrind bench_tree --dir FOLDER 20000).
#include "common/benchclock.h"
#include "core/appsettings.h"
#include "core/dialogs.h"
#include "core/orabase.h"
#include "core/settings/secretstore.h"
#include "core/settings/settingsstore.h"
#include "orv/engine/engine.h"
#include "workspace/connectform.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"
#include "workspace/reginfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

const char* const kPassword = "Bench_pw1";

// Anything the program would put in a box goes to the terminal instead.
class PrintingDialogs : public Dialogs {
public:
    bool askYesNo(const QString& text, const QString&, Icon) override {
        std::printf("  [question] %s\n", qPrintable(text));
        return true;
    }
    void inform(const QString& text, const QString&) override {
        std::printf("  [message] %s\n", qPrintable(text));
    }
    void showError(const QString& text) override {
        std::printf("  [error] %s\n", qPrintable(text));
        ++errors;
    }
    bool askText(const QString&, const QString&, QString&) override { return false; }
    QString pickOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString pickSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    int errors = 0;
};

struct Sizes {
    int tables, indexes, views, functions, procedures, packages;
    int total() const { return tables + indexes + views + functions + procedures + packages; }
};

// T tables, T indexes, T/4 views and T/4 stored units (two fifths functions, two fifths
// procedures, one fifth packages): 20,000 gives 20,000 + 20,000 + 5,000 + 5,000.
Sizes sizesFor(int t) {
    const int code = t / 4;
    return {t, t, t / 4, code * 2 / 5, code * 2 / 5, code - 2 * (code * 2 / 5)};
}

void exec(orv::engine::Session& s, const std::string& sql) {
    s.prepare(sql)->execute();
}

std::string name(const char* prefix, int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%07d", prefix, i);
    return buf;
}

// Runs one statement on the file directly; false (with the message printed) on failure.
bool sql(sqlite3* db, const std::string& text) {
    char* message = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::printf("  sqlite: %s\n  in: %s\n", message ? message : "?", text.c_str());
    sqlite3_free(message);
    return false;
}

std::vector<std::string> columnsOf(sqlite3* db, const std::string& table) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return out;
}

long long scalar(sqlite3* db, const std::string& text) {
    sqlite3_stmt* st = nullptr;
    long long v = -1;
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

// Copies the catalog rows of one object made through the engine (the template, number 0) as
// objects 1 .. count-1 named prefix + number, with ids base + number; an index's copy i belongs
// to table copy i (tableBase + i). Every catalog table keyed by "obj" is copied with it, so the
// copies look to the dictionary exactly like the template.
bool cloneObject(sqlite3* db, const std::vector<std::string>& childTables, long long templateId,
                 const std::string& prefix, int count, long long base, long long tableBase) {
    if (count <= 1) return true;
    const std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < " +
                                std::to_string(count - 1) + ") ";
    const std::string newId = std::to_string(base) + " + n.i";
    auto copy = [&](const std::string& table, const std::string& key) {
        std::string cols, exprs;
        for (const std::string& c : columnsOf(db, table)) {
            cols += (cols.empty() ? "" : ", ") + c;
            std::string e = "t." + c;
            if (c == key)
                e = newId;
            else if (table == "orv_obj" && c == "name")
                e = "printf('" + prefix + "%07d', n.i)";
            else if (table == "orv_ind" && c == "tab" && tableBase >= 0)
                e = std::to_string(tableBase) + " + n.i";
            exprs += (exprs.empty() ? "" : ", ") + e;
        }
        return sql(db, "INSERT INTO " + table + "(" + cols + ") " + numbers + "SELECT " + exprs +
                           " FROM " + table + " t, n WHERE t." + key + " = " +
                           std::to_string(templateId));
    };
    if (!copy("orv_obj", "id")) return false;
    for (const std::string& table : childTables)
        if (!copy(table, "obj")) return false;
    return true;
}

// The schema: one object of each kind made through the engine, then copied in the catalog in one
// transaction (making tens of thousands of objects statement by statement takes far longer than
// what is measured here).
double buildDatabase(const std::string& path, const Sizes& n) {
    QElapsedTimer t;
    t.start();
    {
        orv::engine::OpenOptions o;
        o.path = path;
        o.createIfMissing = true;
        auto sys =
            orv::engine::Session::open(o, "sys", kPassword, orv::engine::ConnectMode::SysDba);
        exec(*sys, std::string("create user bench identified by ") + kPassword);
        exec(*sys, "grant connect, resource to bench");
        exec(*sys, "create table bench." + name("T", 0) + " (id number, name varchar2(30))");
        exec(*sys, "create index bench." + name("IX", 0) + " on bench." + name("T", 0) + " (id)");
        exec(*sys, "create view bench." + name("V", 0) + " as select id, name from bench." +
                       name("T", 0));
        exec(*sys,
             "create function bench." + name("F", 0) + " return number is begin return 0; end;");
        exec(*sys, "create procedure bench." + name("P", 0) + " is begin null; end;");
        exec(*sys, "create package bench." + name("PK", 0) + " is procedure p; end;");
        sys->commit();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        std::printf("  cannot open %s\n", path.c_str());
        sqlite3_close(db);
        return -1;
    }
    sqlite3_busy_timeout(db, 10000);
    std::vector<std::string> childTables;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE "
                           "'orv\\_%' ESCAPE '\\' ORDER BY name",
                           -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            for (const std::string& c : columnsOf(db, table))
                if (c == "obj") childTables.push_back(table);
        }
        sqlite3_finalize(st);
    }
    auto idOf = [db](const std::string& objectName) {
        return scalar(db, "SELECT o.id FROM orv_obj o JOIN orv_user u ON u.id = o.owner WHERE "
                          "u.name = 'BENCH' AND o.name = '" +
                              objectName + "'");
    };
    const long long step = 1000000;
    const long long first = (scalar(db, "SELECT max(id) FROM orv_obj") / step + 1) * step;
    bool ok = sql(db, "BEGIN");
    ok = ok && cloneObject(db, childTables, idOf(name("T", 0)), "T", n.tables, first, -1);
    ok = ok &&
         cloneObject(db, childTables, idOf(name("IX", 0)), "IX", n.indexes, first + step, first);
    ok = ok && cloneObject(db, childTables, idOf(name("V", 0)), "V", n.views, first + 2 * step, -1);
    ok = ok &&
         cloneObject(db, childTables, idOf(name("F", 0)), "F", n.functions, first + 3 * step, -1);
    ok = ok &&
         cloneObject(db, childTables, idOf(name("P", 0)), "P", n.procedures, first + 4 * step, -1);
    ok = ok &&
         cloneObject(db, childTables, idOf(name("PK", 0)), "PK", n.packages, first + 5 * step, -1);
    sql(db, ok ? "COMMIT" : "ROLLBACK");
    sqlite3_close(db);
    return ok ? t.elapsed() / 1000.0 : -1;
}

QTreeWidgetItem* childStartingWith(QTreeWidgetItem* node, const QString& prefix) {
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0).startsWith(prefix)) return node->child(i);
    return nullptr;
}

struct Result {
    int t = 0;
    int objects = 0;
    double build = 0, connect = 0, expand = 0, shown = 0;
    double shownCpu = 0; // processor time of the same span: what a loaded machine does not hide
    QStringList captions;
    int nodes = 0;
    std::vector<double> expands, shownEach, shownCpuEach; // one per schema expanded
};

// Connects to the database through the main window as the user would (the connect dialog's
// trial connection, the database object, its users and DBA caches, the tree), then expands
// each schema in turn until its folders show and the tree has painted them.
void connectAndExpand(Result& r, const QString& db, const QString& user, int connectIndex,
                      const QStringList& schemas) {
    TConnectResult reg;
    reg.userName = user.toUpper();
    reg.database = db;
    reg.connectMode = connectIndex == 1 ? cmSysDBA : cmNormal;
    reg.joinConnectString();
    SaveRegInfo(reg);

    auto main = std::make_unique<TMainForm>();
    AppSettings().ConfirmExit = false; // the window has just read the settings
    main->resize(1200, 800);
    main->show();
    QApplication::processEvents();
    TDatabaseNode* root = main->RootNamed(db);
    main->tvObjects->setCurrentItem(root);
    TConnectF::setShowHook([user, connectIndex](TConnectF& dlg) {
        dlg.leUserName->setText(user);
        dlg.lePassword->setText(QString::fromLatin1(kPassword));
        dlg.setConnectIndex(connectIndex);
        dlg.sbtOkay->click();
    });

    QElapsedTimer clock;
    clock.start();
    main->aConnect->trigger();
    QApplication::processEvents();
    r.connect = clock.elapsed() / 1000.0;

    for (const QString& name : schemas) {
        root = main->RootNamed(db);
        QTreeWidgetItem* schema = root ? childStartingWith(root->child(0), name) : nullptr;
        if (!schema) {
            std::printf("  the schema %s is not in the tree\n", qPrintable(name));
            break;
        }
        clock.restart();
        const std::clock_t cpu = std::clock();
        schema->setExpanded(true);
        const double expand = clock.elapsed() / 1000.0;
        main->tvObjects->viewport()->repaint();
        QApplication::processEvents();
        r.expands.push_back(expand);
        r.shownEach.push_back(clock.elapsed() / 1000.0);
        r.shownCpuEach.push_back(double(std::clock() - cpu) / CLOCKS_PER_SEC);
        r.captions.clear();
        r.nodes = 0;
        for (int i = 0; i < schema->childCount(); ++i) {
            r.captions << schema->child(i)->text(0);
            r.nodes += schema->child(i)->childCount();
        }
    }
    if (!r.expands.empty()) {
        r.expand = r.expands.front();
        r.shown = r.shownEach.front();
        r.shownCpu = r.shownCpuEach.front();
    }
    main->close();
    main.reset();
    TConnectF::setShowHook({});
    DeleteRegInfo(db);
}

Result measure(const QString& folder, int t, bool keep, PrintingDialogs& dialogs) {
    Result r;
    r.t = t;
    const Sizes n = sizesFor(t);
    r.objects = n.total();
    const QString file = QDir(folder).filePath(QStringLiteral("tree%1.odb").arg(t));
    if (!keep || !QFile::exists(file)) r.build = buildDatabase(file.toStdString(), n);
    const QString db = QStringLiteral("embedded:") + file;
    connectAndExpand(r, db, QStringLiteral("sys"), 1, {QStringLiteral("BENCH")});
    if (!keep)
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
    if (dialogs.errors) std::printf("  %d error(s) shown\n", dialogs.errors);
    return r;
}

// The first expansion on a freshly made demo database: the first connection (SYS as SYSDBA)
// makes the database, then the demo schemas are expanded one after the other, so a cost paid
// once (a cold cache, a first load) shows as the difference between the first and the others.
// (A normal connection, even SYSTEM's, lists only its own schema in the tree.)
void measureDemo(PrintingDialogs& dialogs) {
    const QStringList schemas = {QStringLiteral("HR"), QStringLiteral("OE"),
                                 QStringLiteral("SYSTEM"), QStringLiteral("HR")};
    std::printf("freshly made demo database, connected as SYS AS SYSDBA\n");
    Result r;
    connectAndExpand(r, QStringLiteral("embedded:demo"), QStringLiteral("sys"), 1, schemas);
    std::printf("  connect (the database made)  %8.3f s\n", r.connect);
    for (size_t i = 0; i < r.shownEach.size(); ++i)
        std::printf("  expand %-8s%s  %8.3f s (shown %.3f s, cpu %.3f s)\n",
                    qPrintable(schemas[int(i)]), i == 0 ? " (first)" : "        ", r.expands[i],
                    r.shownEach[i], r.shownCpuEach[i]);
    if (dialogs.errors) std::printf("  %d error(s) shown\n", dialogs.errors);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<int> sizes;
    QString keepDir;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--demo")
            demo = true;
        else if (std::string(argv[i]) == "--dir" && i + 1 < argc)
            keepDir = QString::fromLocal8Bit(argv[++i]);
        else if (const int v = std::atoi(argv[i]); v > 0)
            sizes.push_back(v);
    }
    if (sizes.empty()) sizes = {2000, 20000, 200000};
    const bool keep = !keepDir.isEmpty();
    if (keep && !QDir().mkpath(keepDir)) {
        std::printf("cannot make %s\n", qPrintable(keepDir));
        return 1;
    }

    // Its own settings, secrets and database folder: nothing of the user's is touched. A memory
    // file system where there is one, so that the engine's syncs do not measure the disk.
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir dir(QDir(base).filePath(QStringLiteral("orv-bench-tree-XXXXXX")));
    if (!dir.isValid()) {
        std::printf("cannot make a temporary folder under %s\n", qPrintable(base));
        return 1;
    }
    // The demo database lives in the data folder: here, the temporary one.
    if (demo) qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    if (!demo) QStandardPaths::setTestModeEnabled(true);
    orv::settings::setStoreFile(dir.filePath(QStringLiteral("settings.ini")));
    orv::settings::MemorySecretStore secrets;
    orv::settings::setSecretStore(&secrets);
    AppSettings().ConfirmExit = false;
    PrintingDialogs dialogs;
    setDialogs(&dialogs);

    std::printf("load average %s\n", loadAverage().c_str());
    if (demo) {
        measureDemo(dialogs);
        setDialogs(nullptr);
        orv::settings::setSecretStore(nullptr);
        orv::settings::setStoreFile(QString());
        return 0;
    }
    std::printf("tree of one schema: T tables, T indexes, T/4 views, T/4 stored units\n");
    std::printf("%9s %9s %9s %9s %9s %9s %9s %12s\n", "T", "objects", "build s", "connect s",
                "expand s", "shown s", "cpu s", "ms/1000 obj");
    std::vector<Result> results;
    for (int t : sizes) {
        const Result r = measure(keep ? keepDir : dir.path(), t, keep, dialogs);
        results.push_back(r);
        std::printf("%9d %9d %9.2f %9.3f %9.3f %9.3f %9.3f %12.2f\n", r.t, r.objects, r.build,
                    r.connect, r.expand, r.shown, r.shownCpu,
                    r.objects ? 1e6 * r.shown / r.objects : 0.0);
        std::printf("          folders: %s (%d nodes)\n", qPrintable(r.captions.join(", ")),
                    r.nodes);
        std::fflush(stdout);
    }
    if (results.size() > 1 && results.front().objects > 0 && results.front().shown > 0) {
        const Result& first = results.front();
        for (size_t i = 1; i < results.size(); ++i) {
            const double objects = double(results[i].objects) / first.objects;
            const double time = results[i].shown / first.shown;
            std::printf("x%.0f objects: x%.1f time (linear: x%.0f)\n", objects, time, objects);
        }
    }
    setDialogs(nullptr);
    orv::settings::setSecretStore(nullptr);
    orv::settings::setStoreFile(QString());
    return 0;
}

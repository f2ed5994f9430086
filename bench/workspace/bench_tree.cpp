// How long the object tree takes to show a large schema: an embedded database holding one schema
// with T tables, T indexes, T/4 views and T/4 stored units (functions, procedures, packages) is
// connected through the main window and its schema expanded, until the seven folders show their
// counts. Run at T = 2,000, 20,000 and 200,000 (or the sizes given), it prints the time of each
// step and the time per 1,000 objects, so growth that is not linear shows at once. It asserts
// nothing.
//   bench_tree [T ...]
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
#include <memory>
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

// The schema, made through the engine as any client would make it.
double buildDatabase(const std::string& path, const Sizes& n) {
    QElapsedTimer t;
    t.start();
    orv::engine::OpenOptions o;
    o.path = path;
    o.createIfMissing = true;
    auto sys = orv::engine::Session::open(o, "sys", kPassword, orv::engine::ConnectMode::SysDba);
    exec(*sys, std::string("create user bench identified by ") + kPassword);
    exec(*sys, "grant connect, resource to bench");
    for (int i = 0; i < n.tables; ++i)
        exec(*sys, "create table bench." + name("T", i) + " (id number, name varchar2(30))");
    for (int i = 0; i < n.indexes; ++i)
        exec(*sys, "create index bench." + name("IX", i) + " on bench." + name("T", i) + " (id)");
    for (int i = 0; i < n.views; ++i)
        exec(*sys, "create view bench." + name("V", i) + " as select id, name from bench." +
                       name("T", i));
    for (int i = 0; i < n.functions; ++i)
        exec(*sys, "create function bench." + name("F", i) + " return number is begin return " +
                       std::to_string(i) + "; end;");
    for (int i = 0; i < n.procedures; ++i)
        exec(*sys, "create procedure bench." + name("P", i) + " is begin null; end;");
    for (int i = 0; i < n.packages; ++i)
        exec(*sys, "create package bench." + name("PK", i) + " is procedure p; end;");
    sys->commit();
    return t.elapsed() / 1000.0;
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
    QStringList captions;
    int nodes = 0;
};

Result measure(const QString& folder, int t, PrintingDialogs& dialogs) {
    Result r;
    r.t = t;
    const Sizes n = sizesFor(t);
    r.objects = n.total();
    const QString file = QDir(folder).filePath(QStringLiteral("tree%1.odb").arg(t));
    r.build = buildDatabase(file.toStdString(), n);
    const QString db = QStringLiteral("embedded:") + file;

    TConnectResult reg;
    reg.userName = QStringLiteral("SYS");
    reg.database = db;
    reg.connectMode = cmSysDBA;
    reg.joinConnectString();
    SaveRegInfo(reg);

    auto main = std::make_unique<TMainForm>();
    main->resize(1200, 800);
    main->show();
    QApplication::processEvents();
    TDatabaseNode* root = main->RootNamed(db);
    main->tvObjects->setCurrentItem(root);
    TConnectF::setShowHook([](TConnectF& dlg) {
        dlg.leUserName->setText(QStringLiteral("sys"));
        dlg.lePassword->setText(QString::fromLatin1(kPassword));
        dlg.setConnectIndex(1);
        dlg.sbtOkay->click();
    });

    // Connecting: the trial connection, the database object, its users and DBA caches, the tree.
    QElapsedTimer clock;
    clock.start();
    main->aConnect->trigger();
    QApplication::processEvents();
    r.connect = clock.elapsed() / 1000.0;

    // Expanding the schema loads every kind's cache for all owners and fills the seven folders.
    root = main->RootNamed(db);
    QTreeWidgetItem* schema =
        root ? childStartingWith(root->child(0), QStringLiteral("BENCH")) : nullptr;
    if (!schema) {
        std::printf("  the schema BENCH is not in the tree\n");
        return r;
    }
    clock.restart();
    schema->setExpanded(true);
    r.expand = clock.elapsed() / 1000.0;
    // ... and until the tree has painted them.
    main->tvObjects->viewport()->repaint();
    QApplication::processEvents();
    r.shown = clock.elapsed() / 1000.0;
    for (int i = 0; i < schema->childCount(); ++i) {
        r.captions << schema->child(i)->text(0);
        r.nodes += schema->child(i)->childCount();
    }
    main->close();
    main.reset();
    TConnectF::setShowHook({});
    DeleteRegInfo(db);
    QFile::remove(file);
    if (dialogs.errors) std::printf("  %d error(s) shown\n", dialogs.errors);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int v = std::atoi(argv[i]); v > 0) sizes.push_back(v);
    if (sizes.empty()) sizes = {2000, 20000, 200000};

    // Its own settings, secrets and database folder: nothing of the user's is touched. A memory
    // file system where there is one, so that the engine's syncs do not measure the disk.
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir dir(QDir(base).filePath(QStringLiteral("orv-bench-tree-XXXXXX")));
    if (!dir.isValid()) {
        std::printf("cannot make a temporary folder under %s\n", qPrintable(base));
        return 1;
    }
    orv::settings::setStoreFile(dir.filePath(QStringLiteral("settings.ini")));
    orv::settings::MemorySecretStore secrets;
    orv::settings::setSecretStore(&secrets);
    AppSettings().ConfirmExit = false;
    PrintingDialogs dialogs;
    setDialogs(&dialogs);

    std::printf("tree of one schema: T tables, T indexes, T/4 views, T/4 stored units\n");
    std::printf("%9s %9s %9s %9s %9s %9s %12s\n", "T", "objects", "build s", "connect s",
                "expand s", "shown s", "ms/1000 obj");
    std::vector<Result> results;
    for (int t : sizes) {
        const Result r = measure(dir.path(), t, dialogs);
        results.push_back(r);
        std::printf("%9d %9d %9.2f %9.3f %9.3f %9.3f %12.2f\n", r.t, r.objects, r.build, r.connect,
                    r.expand, r.shown, r.objects ? 1e6 * r.shown / r.objects : 0.0);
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

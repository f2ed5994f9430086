// How quickly the completion list of a large schema is ready, and how long it holds the event
// loop at a stretch. The caches of an embedded database are filled with T tables (default
// 20,000), T/10 views, T/20 functions and procedures and T/100 packages of one schema; then it
// times resolving an alias, the columns of one table, the whole schema's list (argument lists
// from a table in memory, one look-up per routine as the dictionary would be asked) and the list
// box filled and opened in a frame. Each time is printed next to the completion delay (500 ms),
// with the longest stretch between two turns of the event loop: the longest a key typed meanwhile
// waits. It asserts nothing.
//   bench_completion [T]
#include "core/appsettings.h"
#include "core/databaselist.h"
#include "core/dialogs.h"
#include "core/orabase.h"
#include "core/settings/settingsstore.h"
#include "editor/completion.h"
#include "editor/textframes.h"
#include "editor/texttools.h"
#include "orv/access/query.h"
#include "orv/access/session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

class PrintingDialogs : public Dialogs {
public:
    bool askYesNo(const QString&, const QString&, Icon) override { return true; }
    void inform(const QString& text, const QString&) override {
        std::printf("  [message] %s\n", qPrintable(text));
    }
    void showError(const QString& text) override {
        std::printf("  [error] %s\n", qPrintable(text));
    }
    bool askText(const QString&, const QString&, QString&) override { return false; }
    QString pickOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString pickSaveFile(const QString&, const QString&, const QString&) override { return {}; }
};

// Columns from the database; one argument per routine from memory.
class BenchSource : public TDictionaryCompletionSource {
public:
    QList<Argument> arguments(TOrabase*, const QString&, const QString&) override {
        return {{QStringLiteral("X"), QStringLiteral("IN"), QStringLiteral("NUMBER")}};
    }
};

void exec(orv::access::Session& s, const QString& sql) {
    orv::access::Query q(&s);
    q.setSql(sql);
    q.execute();
}

template <typename Record> QList<Record> records(int count, const QString& prefix) {
    QList<Record> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        Record r;
        r.Owner = QStringLiteral("APP");
        if constexpr (requires { r.TableName; })
            r.TableName = prefix + QString::number(i);
        else
            r.Name = prefix + QString::number(i);
        out.append(r);
    }
    return out;
}

// Runs a build with a stop check that turns the event loop as the frames do, and reports the
// total and the longest stretch without a turn.
template <typename Build> void measure(const char* what, Build build) {
    QElapsedTimer total, slice, gap;
    qint64 longest = 0;
    total.start();
    slice.start();
    gap.start();
    const TStopCheck stop = [&] {
        if (slice.elapsed() >= 10) {
            longest = std::max(longest, gap.elapsed());
            QCoreApplication::processEvents();
            slice.restart();
            gap.restart();
        }
        return false;
    };
    const int rows = build(stop);
    longest = std::max(longest, gap.elapsed());
    const qint64 ms = total.elapsed();
    std::printf("%-34s %7d rows %7lld ms  (%.2f x delay)  longest stretch %lld ms\n", what, rows,
                static_cast<long long>(ms), double(ms) / AppSettings().CodeDelay,
                static_cast<long long>(longest));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int tables = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    PrintingDialogs dialogs;
    setDialogs(&dialogs);
    QTemporaryDir dir;
    orv::settings::setStoreFile(dir.filePath("settings.ini"));
    const QString server = "embedded:" + dir.filePath("bench.odb");
    {
        orv::access::Session sys;
        sys.setUserName("SYS");
        sys.setPassword("Sys_pw_1");
        sys.setServer(server);
        sys.setConnectMode(orv::access::ConnectMode::SysDba);
        sys.setCreateIfMissing(true);
        sys.connect();
        exec(sys, "create user app identified by app_pw");
        exec(sys, "grant connect, resource to app");
        sys.commit();
        orv::access::Session a;
        a.setUserName("app");
        a.setPassword("app_pw");
        a.setServer(server);
        a.connect();
        exec(a, "create table t1 (c1 number, c2 number, c3 varchar2(10), c4 date, c5 number, c6 "
                "number, c7 number, c8 number, c9 number, c10 number)");
        a.commit();
    }
    DatabaseList list;
    TConnectResult p;
    p.userName = "app";
    p.password = "app_pw";
    p.database = server;
    p.joinConnectString();
    p.ok = true;
    TOrabase* db = list.openDatabase(p);
    if (!db) {
        std::printf("cannot open the database\n");
        return 1;
    }
    db->Tables()->setCache(records<TOTable>(tables, QStringLiteral("T")));
    db->Views()->setCache(records<TOView>(tables / 10, QStringLiteral("V")));
    db->Functions()->setCache(records<TOSource>(tables / 20, QStringLiteral("F")));
    db->Procedures()->setCache(records<TOSource>(tables / 20, QStringLiteral("P")));
    db->Packages()->setCache(records<TOSource>(tables / 100, QStringLiteral("K")));
    std::printf("schema of %d tables, %d views, %d functions, %d procedures, %d packages; "
                "delay %d ms\n",
                tables, tables / 10, tables / 20, tables / 20, tables / 100,
                AppSettings().CodeDelay);

    BenchSource source;
    QString text = QStringLiteral("select *\nfrom ");
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("t%1 a%1, ").arg(i);
    text += QStringLiteral("t1 x\nwhere x.");
    measure("alias resolved", [&](const TStopCheck&) {
        return ResolveAlias(text, db, int(text.size())).isEmpty() ? 0 : 1;
    });
    measure("columns of one table", [&](const TStopCheck& stop) {
        return int(ProposalItems(db, QStringLiteral("T1"), &source, stop).size());
    });
    measure("schema list (all kinds)", [&](const TStopCheck& stop) {
        return int(ProposalItems(db, QStringLiteral("app"), &source, stop).size());
    });

    // Through a frame: from the end of the delay to the open list box.
    TSourceFrame frame;
    frame.TextTools->setCompletionSource(&source);
    frame.show();
    frame.reSource->setText(QStringLiteral("select app."));
    frame.reSource->setCursorPosition(0, 11);
    QElapsedTimer shown;
    shown.start();
    frame.TextTools->PartyTimeTimer();
    std::printf("%-34s %7lld rows %7lld ms  (%.2f x delay)\n", "list box filled and opened",
                static_cast<long long>(frame.TextTools->Compl()->ItemList.size()),
                static_cast<long long>(shown.elapsed()),
                double(shown.elapsed()) / AppSettings().CodeDelay);
    setDialogs(nullptr);
    return 0;
}

// The rules of the monitoring windows that need no database: row colours, the row kept after a
// refresh, trace levels and statements, the buffer cache ratio, finding a trace file, and the
// traced-session list kept in the settings store.
#include "core/settings/settingsstore.h"
#include "monitoring/sessions/sessionsql.h"
#include "monitoring/sessions/tracedsessions.h"
#include "monitoring/sga/sgasql.h"
#include "monitoring/tracing/tracefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstMonitoringRules : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void rowColours_data() {
        QTest::addColumn<bool>("traced");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        const QColor green(0, 128, 0), red(255, 0, 0), grey(128, 128, 128);
        QTest::newRow("plain") << false << "ACTIVE" << "USER" << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("killed") << false << "KILLED" << "USER" << QColor(Qt::white) << red;
        QTest::newRow("killed and traced") << true << "KILLED" << "USER" << QColor(Qt::white) << green;
        QTest::newRow("background") << false << "ACTIVE" << " BACKGROUND " << grey << QColor(Qt::white);
        QTest::newRow("traced background") << true << "ACTIVE" << "BACKGROUND" << grey << green;
        QTest::newRow("killed, other case") << false << "killed" << "USER" << QColor(Qt::black) << QColor(Qt::white);
    }
    void rowColours() {
        QFETCH(bool, traced);
        QFETCH(QString, status);
        QFETCH(QString, type);
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        const TRowColours c = SessionRowColours(traced, status, type);
        QCOMPARE(c.text, text);
        QCOMPARE(c.background, background);
    }

    void statementsAndLevels() {
        QCOMPARE(KillSessionStatement(12, 345), QStringLiteral("alter system kill session '12,345'"));
        QVERIFY(ProcessIdSql(12, 345).endsWith(" s.sid = 12 and s.serial# = 345"));
        QCOMPARE(ParameterValueSql("user_dump_dest"),
                 QStringLiteral("select value from v$parameter where name='user_dump_dest'"));
        const QList<QPair<int, int>> levels = {{0, 1}, {1, 4}, {2, 8}, {3, 12}, {99, 0}, {4, -1}};
        for (const auto& [choice, level] : levels)
            QCOMPARE(TraceLevelOf(choice), level);
        // the row position is kept, or the last row when fewer remain
        QCOMPARE(RowAfterRefresh(6, 10), 6);
        QCOMPARE(RowAfterRefresh(6, 4), 3);
        QCOMPARE(RowAfterRefresh(0, 0), -1);
    }

    void bufferCacheRatio() {
        QCOMPARE(ShortestDecimal(*BufferCacheRatio(9000, 1000, 500)), QStringLiteral("95"));
        QCOMPARE(ShortestDecimal(*BufferCacheRatio(2, 1, 1)), QStringLiteral("66.67"));
        // 99.125 and 99.375 are halves: to the even neighbour
        QCOMPARE(ShortestDecimal(*BufferCacheRatio(8000, 0, 70)), QStringLiteral("99.12"));
        QCOMPARE(ShortestDecimal(*BufferCacheRatio(8000, 0, 50)), QStringLiteral("99.38"));
        QVERIFY(!BufferCacheRatio(0, 0, 0));
    }

    void findsTraceFileByWholeProcessId() {
        QTemporaryDir dump;
        for (const char* name : {"ora_0123.trc", "ora_1234.trc", "DEMO_ora_123.trc",
                                 "demo_ora_123.trm", "alert.log"}) {
            QFile f(dump.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // 0123 and 1234 hold "123" but not as the whole number; by name without case the
        // .trm comes after the upper-case .trc
        QCOMPARE(QFileInfo(FindTraceFile(dump.path(), 123)).fileName(),
                 QStringLiteral("demo_ora_123.trm"));
        QCOMPARE(QFileInfo(FindTraceFile(dump.path(), 1234)).fileName(), QStringLiteral("ora_1234.trc"));
        QCOMPARE(FindTraceFile(dump.path(), 12), QString());
        QCOMPARE(FindTraceFile(dump.path(), 0), QString());
        // a link to a file outside the folder is not taken
        QTemporaryDir outside;
        QFile secret(outside.filePath("x_ora_777.trc"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(secret.fileName(), dump.filePath("x_ora_777.trc")));
        QCOMPARE(FindTraceFile(dump.path(), 777), QString());
    }

    void tracedListKeptInTheStore() {
        orv::settings::setStoreFile(dir_.filePath("store.ini"));
        TTracedSessions& list = TTracedSessions::instance();
        list.clear();
        list.Add(12, 345);
        list.Add(12, 345);
        list.Add(20, 7);
        list.TracedOff(12, 345); // one of the two goes
        QVERIFY(list.IsTracedSession(12, 345));
        list.SaveHeap();
        list.clear();
        list.LoadHeap();
        QCOMPARE(list.entries(), QStringList({"12*345", "20*7"}));
        auto key = orv::settings::RegKey::open({"Tracing", "1"});
        QVERIFY(key);
        QCOMPARE(key->readInteger("Sid", 0), 20);
        QCOMPARE(key->readInteger("Serial", 0), 7);
        list.clear();
        list.SaveHeap();
        QVERIFY(!orv::settings::RegKey::exists({"Tracing"}));
        orv::settings::setStoreFile(QString());
    }
};

QTEST_MAIN(TstMonitoringRules)
#include "tst_monitoring_rules.moc"

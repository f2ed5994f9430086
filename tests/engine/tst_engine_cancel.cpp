// A break (Session::interrupt from another thread) ends the call under way with ORA-01013,
// whatever runs nested inside it: a block that loops over expressions, queries or DML stops
// every time, and what it did is undone.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orv::engine;
using namespace orv::engine::test;
using namespace std::chrono_literals;

namespace {

struct BreakOutcome {
    int code = 0;
    bool lost = false; // still running 5 s after the break
};

// Executes the block and sends one break `delay` after the call started. A lost break would
// leave the block looping: breaks are then sent again until it ends, so the test cannot hang.
BreakOutcome executeWithBreak(Session& s, const std::string& block,
                              std::chrono::milliseconds delay) {
    auto st = s.prepare(block);
    std::atomic<bool> started{false}, done{false}, lost{false};
    std::thread breaker([&] {
        while (!started)
            std::this_thread::sleep_for(100us);
        std::this_thread::sleep_for(delay);
        s.interrupt();
        const auto sent = std::chrono::steady_clock::now();
        while (!done) {
            std::this_thread::sleep_for(1ms);
            const auto waited = std::chrono::steady_clock::now() - sent;
            if (waited < 5s) continue;
            lost = true;
            s.interrupt();
            if (waited > 60s) qFatal("a block ignores every break");
        }
    });
    BreakOutcome out;
    started = true;
    try {
        st->execute();
    } catch (const OraError& e) {
        out.code = e.code();
    }
    done = true;
    breaker.join();
    out.lost = lost;
    return out;
}

} // namespace

class TstEngineCancel : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        s_ = openDb(dir_.filePath("cancel.db"), "system", "Cancel_pw1", ConnectMode::Normal, true);
        exec(*s_, "create table t (id number primary key, n number)");
        exec(*s_, "insert into t values (1, 0)");
        s_->commit();
    }

    void breakEndsALoopingBlock_data() {
        QTest::addColumn<QString>("block");
        auto row = [](const char* name, const char* block) { QTest::newRow(name) << block; };
        row("null", "begin loop null; end loop; end;");
        row("expressions", "declare n number := 0; begin loop n := n + 1; end loop; end;");
        row("calls", "declare n number := 0; function f(x number) return number is begin "
                     "return x + 1; end; begin loop n := f(n); end loop; end;");
        row("select into",
            "declare n number; begin loop select count(*) into n from t; end loop; end;");
        row("dml", "begin loop update t set n = n + 1 where id = 1; end loop; end;");
        row("insert and delete",
            "begin loop insert into t values (2, 0); delete from t where id = 2; end loop; end;");
        row("execute immediate",
            "declare n number; begin loop execute immediate 'select n from t' into n; "
            "end loop; end;");
        row("cursor loop", "begin loop for r in (select n from t) loop null; end loop; "
                           "end loop; end;");
        row("conversions", "declare s varchar2(10); begin loop s := 12; end loop; end;");
        row("nested block whose handler takes everything",
            "declare n number; begin loop begin select n into n from t where id = 1; "
            "exception when others then null; end; end loop; end;");
    }

    void breakEndsALoopingBlock() {
        QFETCH(QString, block);
        const std::string text = block.toStdString();
        int lost = 0, otherCodes = 0;
        for (int i = 0; i < 50; ++i) {
            const BreakOutcome o =
                executeWithBreak(*s_, text, std::chrono::milliseconds(2 + i % 7));
            if (o.lost) ++lost;
            if (o.code != 1013) ++otherCodes;
        }
        QCOMPARE(lost, 0);
        QCOMPARE(otherCodes, 0);
        // the session goes on, and the blocks' changes were undone
        QCOMPARE(query(*s_, "select id, n from t"), std::string("1|0"));
    }

    void breakDuringAutoCommitBlockUndoesIt() {
        s_->setAutoCommit(true);
        const BreakOutcome o = executeWithBreak(
            *s_, "begin update t set n = 5 where id = 1; loop null; end loop; end;", 20ms);
        s_->setAutoCommit(false);
        QCOMPARE(o.code, 1013);
        QVERIFY(!o.lost);
        QCOMPARE(query(*s_, "select n from t"), std::string("0"));
    }

    void breakBeforeACallIsForgotten() {
        // a break belongs to the call it interrupts: the next call runs normally
        s_->interrupt();
        QCOMPARE(query(*s_, "select count(*) from t"), std::string("1"));
        auto st = s_->prepare("declare n number; begin select count(*) into n from t; "
                              "dbms_output.put_line(n); end;");
        s_->interrupt();
        st->execute();
        QCOMPARE(st->takeOutput(), std::vector<std::string>{"1"});
    }
};

QTEST_GUILESS_MAIN(TstEngineCancel)
#include "tst_engine_cancel.moc"

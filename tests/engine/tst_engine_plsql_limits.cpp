// Deeply nested anonymous blocks end in an error, never in a stack overflow: on the main thread
// and on a thread with a small stack. Every case runs in a child process, so an input that
// crashes fails its row instead of ending the test run.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// `levels` nested BEGIN blocks (the outermost counts), `body` in the innermost.
std::string nestedBlocks(int levels, const std::string& body) {
    return "declare n number; " + repeat("begin ", levels) + body + repeat(" end;", levels);
}
// IFs nested `levels` deep inside one block.
std::string nestedIfs(int levels, const std::string& body) {
    return "declare n number; begin " + repeat("if 1 = 1 then ", levels) + body +
           repeat(" end if;", levels) + " end;";
}
std::string nestedLoops(int levels, const std::string& body) {
    return "declare n number; begin " + repeat("for i in 1 .. 1 loop ", levels) + body +
           repeat(" end loop;", levels) + " end;";
}
// Each level raises and goes one level deeper in its handler.
std::string nestedHandlers(int levels, const std::string& body) {
    std::string s = "declare n number; begin ";
    for (int i = 1; i < levels; ++i)
        s += "begin raise program_error; exception when others then ";
    s += body;
    for (int i = 1; i < levels; ++i)
        s += " end;";
    return s + " end;";
}

// What the block gave: "ok:<output>" or "<code>:<text>".
std::string runIn(Session& s, const std::string& block) {
    try {
        auto st = s.prepare(block);
        st->execute();
        std::string out;
        for (const auto& line : st->takeOutput())
            out += line;
        return "ok:" + out;
    } catch (const OraError& e) {
        return std::to_string(e.code()) + ":" + e.text();
    }
}

// Runs f on a new thread with the given stack size and waits for it.
std::string onSmallStack(size_t stackBytes, const std::function<std::string()>& f) {
    struct Job {
        const std::function<std::string()>* f;
        std::string result;
    } job{&f, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t t;
    const int rc = pthread_create(
        &t, &attr,
        [](void* p) -> void* {
            auto* j = static_cast<Job*>(p);
            j->result = (*j->f)();
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) return "thread not started";
    pthread_join(t, nullptr);
    return job.result;
}

// Runs f in a child process; returns what it wrote, or how it died.
std::string inChild(const std::function<std::string()>& f, int timeoutMs = 120000) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out = f();
        for (size_t done = 0; done < out.size();) {
            ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, size_t(n));
    }
    close(fds[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (timedOut) return "timed out";
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return got;
}

} // namespace

class TstEnginePlsqlLimits : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString db_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("limits.db");
        // no connection stays open here: the children open their own
        openDb(db_, "system", "Limits_pw1", ConnectMode::Normal, true);
    }

    void nesting_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text"); // the output, or a part of the error's text
        auto row = [](const char* name, const std::string& block, int code, const char* text) {
            QTest::newRow(name) << QString::fromStdString(block) << code << QString(text);
        };
        const char* tooDeep = "PLS-00102: parser stack overflow because nesting is too deep";
        const std::string sql = "select count(*) into n from dual; dbms_output.put_line('deep' || n);";
        row("255 blocks run SQL at the bottom", nestedBlocks(255, sql), 0, "deep1");
        row("256 blocks", nestedBlocks(256, "null;"), 6550, tooDeep);
        row("5000 blocks", nestedBlocks(5000, "null;"), 6550, tooDeep);
        row("5000 blocks never closed", repeat("begin ", 5000), 6550, tooDeep);
        row("254 ifs run SQL at the bottom", nestedIfs(254, sql), 0, "deep1");
        row("10000 ifs", nestedIfs(10000, "null;"), 6550, tooDeep);
        row("10000 elses",
            "begin " + repeat("if 1 = 0 then null; else ", 10000) + "null;" +
                repeat(" end if;", 10000) + " end;",
            6550, tooDeep);
        row("254 loops run SQL at the bottom", nestedLoops(254, sql), 0, "deep1");
        row("10000 loops", nestedLoops(10000, "null;"), 6550, tooDeep);
        row("10000 while loops",
            "begin " + repeat("while 1 = 0 loop ", 10000) + "null;" +
                repeat(" end loop;", 10000) + " end;",
            6550, tooDeep);
        row("255 handlers run SQL at the bottom", nestedHandlers(255, sql), 0, "deep1");
        row("5000 handlers", nestedHandlers(5000, "null;"), 6550, tooDeep);
        // a block that runs itself through EXECUTE IMMEDIATE, with no end
        row("blocks running blocks",
            "declare s varchar2(100) := 'begin execute immediate :s using :s; end;'; "
            "begin execute immediate s using s; end;",
            36, "maximum number of recursive SQL levels (50) exceeded");
        row("100000 statements in one block", "begin " + repeat("null; ", 100000) + "end;", 0, "");
        // the error points at the BEGIN of the 256th level: after "declare n number; " and
        // 255 times "begin "
        row("where the error points", nestedBlocks(256, "null;"), 6550,
            "line 1, column 1549:\nPLS-00102");
    }

    void nesting() {
        QFETCH(QString, block);
        QFETCH(int, code);
        QFETCH(QString, text);
        const std::string sql = block.toStdString();
        const std::string path = db_.toStdString();
        const std::string want =
            code == 0 ? "ok:" + text.toStdString() : std::to_string(code) + ":";
        auto check = [&](const std::string& got) {
            QVERIFY2(got.rfind(want, 0) == 0, got.substr(0, 300).c_str());
            if (code == 0)
                QCOMPARE(got, want);
            else
                QVERIFY2(got.find(text.toStdString()) != std::string::npos,
                         got.substr(0, 300).c_str());
        };
        // the main thread of a process
        check(inChild([&] {
            auto s = openDb(QString::fromStdString(path), "system", "Limits_pw1");
            return runIn(*s, sql);
        }));
        // a worker thread with a small stack
        check(inChild([&] {
            auto s = openDb(QString::fromStdString(path), "system", "Limits_pw1");
            return onSmallStack(512 * 1024, [&] { return runIn(*s, sql); });
        }));
    }
};

QTEST_GUILESS_MAIN(TstEnginePlsqlLimits)
#include "tst_engine_plsql_limits.moc"

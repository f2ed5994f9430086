// libFuzzer entry point for anonymous blocks: the block parser and the interpreter, running the
// block's SQL through a session on a scratch database. Any text ends in output or an OraError;
// compile errors must point inside the text. A step budget and a time limit end blocks that
// loop, and a watchdog breaks a single statement that runs too long.
#include "fuzz_session.h"
#include "plsql/plsql.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kStepBudget = 20000;
constexpr auto kTimeBudget = std::chrono::milliseconds(2000);

// Breaks the session when an input outlives its deadline. Never destroyed: libFuzzer ends the
// process with exit(), and the thread must not be joined then.
class Watchdog {
public:
    explicit Watchdog(orv::engine::Session& s) : s_(s) {
        std::thread([this] { loop(); }).detach();
    }
    void arm(Clock::time_point deadline) {
        std::lock_guard l(m_);
        deadline_ = deadline;
        cv_.notify_one();
    }
    void disarm() {
        std::lock_guard l(m_);
        deadline_.reset();
    }

private:
    void loop() {
        std::unique_lock l(m_);
        while (true) {
            if (!deadline_) {
                cv_.wait(l);
                continue;
            }
            const auto d = *deadline_;
            if (cv_.wait_until(l, d) == std::cv_status::timeout && deadline_ == d) {
                s_.interrupt();
                deadline_.reset();
            }
        }
    }
    orv::engine::Session& s_;
    std::mutex m_;
    std::condition_variable cv_;
    std::optional<Clock::time_point> deadline_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv::engine;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Session& s = fuzz::scratchSession();
    static Watchdog* watchdog = new Watchdog(s);

    const auto deadline = Clock::now() + kTimeBudget;
    long steps = 0;
    BlockHost host;
    host.prepare = [&s](const std::string& sql) { return s.prepare(sql); };
    host.cancelled = [&] { return ++steps > kStepBudget || Clock::now() > deadline; };
    std::vector<std::string> output;
    watchdog->arm(deadline + std::chrono::milliseconds(500));
    try {
        std::map<std::string, Value> binds;
        for (const auto& name : blockBindNames(text))
            binds[name] = Value(std::int64_t(1));
        runBlock(text, binds, host, output);
    } catch (const OraError& e) {
        if (e.code() == 600) __builtin_trap();
        if (e.code() == 6550 && (e.offset() < -1 || e.offset() > int(text.size())))
            __builtin_trap();
    }
    watchdog->disarm();
    try {
        s.rollback();
    } catch (const OraError&) {
    }
    return 0;
}

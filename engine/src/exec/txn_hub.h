// In-process coordination of sessions on one database file (exec/txn.h).
#pragma once

#include "exec/txn.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace orv::engine {

struct WriteHub {
    std::mutex m;
    std::condition_variable cv;
    int writeWaiters = 0;               // sessions in the busy handler
    unsigned long long releases = 0;    // write transactions handed over
    unsigned long long acquisitions = 0;
    // sessions of this process holding SQLite's write transaction now: their hand-over wakes
    // the waiters, who then need not poll
    int holdersHere = 0;
    unsigned long long ends = 0; // user transactions ended
    // in the instance area: when a session of any process last waited for SQLite's write
    // transaction (steady clock, ms); a holder hands it over soon after
    std::shared_ptr<std::atomic<std::int64_t>> sharedWanted;

    static WriteHub& of(const std::string& path);
    void released();
    void acquiredOne();
    void transactionEnded();
    void waitForEnd(std::chrono::milliseconds at_most);
    // A session wanting the write transaction counts as waiting from its first busy answer
    // until it has it (or gives up), so that the holder it displaced lets it go first.
    void beginWait();
    void endWait();
    // Waits until a write transaction is handed over after the one `seen` counted (at most
    // at_most), then counts it. Taking `seen` before the attempt that found the database busy
    // keeps a hand-over between that attempt and the wait from being slept through.
    unsigned long long releaseCount();
    void waitForWrite(unsigned long long& seen, std::chrono::milliseconds at_most);
    // before taking the write transaction again: let a waiting session have it first
    void yieldToWaiters();
    // a session of this process or another waits for the write transaction
    bool wanted();
};

// The instance area's word for sessions waiting for the write transaction (null when the area
// cannot be mapped). Defined with the area (instance_area.cpp).
std::shared_ptr<std::atomic<std::int64_t>> sharedWriteWanted(const std::string& databaseFile);

class Reaper {
public:
    static constexpr std::chrono::milliseconds kIdle{5};
    static Reaper& get();
    void add(Txn* t);
    void remove(Txn* t);
    void wake();

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::set<Txn*> txns_;
    bool started_ = false;
    void run();
};

} // namespace orv::engine

// In-process coordination of sessions on one database file (exec/txn.h).
#pragma once

#include "exec/txn.h"

#include <chrono>
#include <condition_variable>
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
    unsigned long long ends = 0; // user transactions ended

    static WriteHub& of(const std::string& path);
    void released();
    void acquiredOne();
    void transactionEnded();
    void waitForEnd(std::chrono::milliseconds at_most);
    void waitForWrite(std::chrono::milliseconds at_most);
    // before taking the write transaction again: let a waiting session have it first
    void yieldToWaiters();
    bool wanted();
};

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

// What the sessions of one process share per database file: who waits for SQLite's write
// transaction and when transactions end, so that waiting is a wake-up rather than a poll; and
// the reaper thread that hands over write transactions idle sessions still hold.
#include "exec/txn_hub.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <thread>

namespace orv::engine {

WriteHub& WriteHub::of(const std::string& path) {
    static std::mutex m;
    static auto* hubs = new std::map<std::string, std::unique_ptr<WriteHub>>; // lives to exit
    std::lock_guard<std::mutex> l(m);
    auto& h = (*hubs)[path];
    if (!h) {
        h = std::make_unique<WriteHub>();
        h->sharedWanted = sharedWriteWanted(path);
    }
    return *h;
}

namespace {

std::int64_t steadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// how long a wait noted in the instance area counts as going on
constexpr std::int64_t kWantedFor = 50;

} // namespace

void WriteHub::released() {
    {
        std::lock_guard<std::mutex> l(m);
        ++releases;
        if (holdersHere > 0) --holdersHere;
    }
    cv.notify_all();
}

void WriteHub::acquiredOne() {
    {
        std::lock_guard<std::mutex> l(m);
        ++acquisitions;
        ++holdersHere;
    }
    cv.notify_all();
}

void WriteHub::transactionEnded() {
    {
        std::lock_guard<std::mutex> l(m);
        ++ends;
    }
    cv.notify_all();
}

void WriteHub::waitForEnd(std::chrono::milliseconds at_most) {
    std::unique_lock<std::mutex> l(m);
    const auto seen = ends;
    cv.wait_for(l, at_most, [&] { return ends != seen; });
}

void WriteHub::beginWait() {
    std::lock_guard<std::mutex> l(m);
    ++writeWaiters;
}

void WriteHub::endWait() {
    {
        std::lock_guard<std::mutex> l(m);
        --writeWaiters;
    }
    cv.notify_all();
}

unsigned long long WriteHub::releaseCount() {
    std::lock_guard<std::mutex> l(m);
    return releases;
}

void WriteHub::waitForWrite(unsigned long long& seen, std::chrono::milliseconds at_most) {
    if (sharedWanted) sharedWanted->store(steadyMillis(), std::memory_order_relaxed);
    std::unique_lock<std::mutex> l(m);
    // A holder of this process wakes us when it hands over, after SQLite's COMMIT and the
    // checkpoint that runs in it: trying again meanwhile only costs the holder, and a write
    // transaction begun before the checkpoint ends keeps the log from starting over, so that
    // every later commit checkpoints again. Another process's holder is polled for.
    if (holdersHere > 0) at_most = std::max(at_most, std::chrono::milliseconds(50));
    cv.wait_for(l, at_most, [&] { return releases != seen; });
    seen = releases;
}

void WriteHub::yieldToWaiters() {
    std::unique_lock<std::mutex> l(m);
    if (writeWaiters == 0) return;
    const auto seen = acquisitions;
    cv.wait_for(l, std::chrono::milliseconds(5),
                [&] { return acquisitions != seen || writeWaiters == 0; });
}

bool WriteHub::wanted() {
    if (sharedWanted &&
        steadyMillis() - sharedWanted->load(std::memory_order_relaxed) < kWantedFor)
        return true;
    std::lock_guard<std::mutex> l(m);
    return writeWaiters > 0;
}

// ---------------------------------------------------------------- the reaper

Reaper& Reaper::get() {
    static auto* r = new Reaper; // its thread may outlive static destruction
    return *r;
}

void Reaper::add(Txn* t) {
    std::lock_guard<std::mutex> l(m_);
    txns_.insert(t);
    if (!started_) {
        started_ = true;
        std::thread([this] { run(); }).detach();
    }
}

void Reaper::remove(Txn* t) {
    std::lock_guard<std::mutex> l(m_);
    txns_.erase(t);
}

void Reaper::wake() {
    cv_.notify_all();
}

void Reaper::run() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        bool anyHeld = false;
        const auto now = std::chrono::steady_clock::now();
        for (Txn* t : txns_) {
            if (!t->holding_ || t->pinned_) continue;
            anyHeld = true;
            if (now - t->lastUse < kIdle) continue;
            // a session in a call hands over itself at the call's end
            if (!t->calls_.try_lock()) continue;
            if (t->holding_ && !t->pinned_) {
                try {
                    t->release();
                } catch (...) {
                }
            }
            t->calls_.unlock();
        }
        if (anyHeld)
            cv_.wait_for(l, kIdle);
        else
            cv_.wait(l);
    }
}

} // namespace orv::engine

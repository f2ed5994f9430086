// The instance's shared area: a small file beside the database file ("<file>-sessions"), mapped
// into every process that opens the database, holding one slot per session and the instance's
// counters. V$SESSION, V$PROCESS, V$SYSSTAT and the memory views read it; ALTER SYSTEM KILL
// SESSION and DBMS_SYSTEM.SET_EV write into another session's slot, whichever process owns it.
//
// A slot belongs to the process that holds a write lock on its byte past the end of the file:
// the system drops that lock when the process ends, however it ends, so a slot whose owner died
// is free again. Flags and counters are atomics in the mapping; the text fields are written and
// read under the area's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orv::engine {

// Instance-wide counters (V$SYSSTAT, V$LIBRARYCACHE, V$ROWCACHE).
enum class Stat : int {
    LogonsCumulative,
    UserCalls,
    RecursiveCalls,
    UserCommits,
    UserRollbacks,
    ExecuteCount,
    ParseTotal,
    ParseHard,
    ConsistentGets,
    DbBlockGets,
    PhysicalReads,
    PhysicalWrites,
    CpuMicros,
    SqlAreaGets,
    SqlAreaGetHits,
    SqlAreaPins,
    SqlAreaPinHits,
    SqlAreaReloads,
    SqlAreaInvalidations,
    RowCacheGets,
    RowCacheMisses,
    RowsFetched,
    Count
};

// A session ended for idling past its profile's IDLE_TIME carries kKilled too: both end it.
enum SlotFlag : std::uint32_t { kActive = 1, kKilled = 2, kSniped = 4 };

inline constexpr int kFirstUserSid = 10; // the background processes hold 1 to 5
inline constexpr int kSlotCount = 1000;  // ORA-00018 past that

struct SlotText {
    char user[32], schema[32], osuser[32], machine[64], terminal[32], program[64], logon[24];
    char module[49], action[33], clientInfo[65]; // DBMS_APPLICATION_INFO (empty: not set)
};

struct Slot {
    std::atomic<std::uint32_t> pid;   // 0: free
    std::atomic<std::uint32_t> serial; // goes on when the slot is used again
    std::atomic<std::uint32_t> flags;
    std::atomic<std::int32_t> traceLevel; // event 10046: 0 off, 1, 4, 8, 12
    std::atomic<std::int64_t> audsid;
    std::atomic<std::int32_t> userId;
    std::atomic<std::int32_t> textCount; // texts parsed since the last flush
    std::atomic<std::int64_t> lastCallMs; // when the last call began or ended (epoch ms)
    std::atomic<std::int64_t> sqlAreaBytes, dictionaryBytes, bufferBytes;
    SlotText text;
};

// What a reader sees of one live session.
struct SlotView {
    int sid = 0;
    std::uint32_t serial = 0, pid = 0, flags = 0;
    std::int32_t traceLevel = 0, userId = 0, textCount = 0;
    std::int64_t audsid = 0, lastCallMs = 0;
    std::int64_t sqlAreaBytes = 0, dictionaryBytes = 0, bufferBytes = 0;
    SlotText text{};
};

class InstanceArea {
public:
    // The area of a database file, mapped once per process (again when the file was replaced).
    // Throws OraError when the file cannot be made or mapped.
    static std::shared_ptr<InstanceArea> of(const std::string& databaseFile);
    ~InstanceArea();

    // Takes the lowest free slot for this process: its SID, with the serial number raised.
    // ORA-00018 when every slot is taken.
    int attach(const SlotText& text, std::int64_t audsid, int userId);
    void detach(int sid);

    Slot* slot(int sid); // nullptr outside the slots
    std::vector<SlotView> live();
    bool ownedHere(int sid);
    void setText(int sid, const SlotText& text);

    void add(Stat s, std::int64_t n) {
        if (n) counters_[int(s)].fetch_add(n, std::memory_order_relaxed);
    }
    std::int64_t get(Stat s) const { return counters_[int(s)].load(std::memory_order_relaxed); }
    // ALTER SYSTEM FLUSH SHARED_POOL raises it; each session empties its caches when it sees a
    // new value.
    std::uint64_t flushGeneration() const { return flushGen_->load(); }
    void flush() { flushGen_->fetch_add(1); }

private:
    InstanceArea() = default;
    bool alive(int index, const Slot& s);
    void lockFile(short type);
    void unlockFile();

    int fd_ = -1;
    void* map_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t inode_ = 0, device_ = 0;
    std::atomic<std::int64_t>* counters_ = nullptr;
    std::atomic<std::uint64_t>* flushGen_ = nullptr;
    Slot* slots_ = nullptr;
    std::mutex mutex_; // the file lock does not exclude this process's own threads
    std::vector<bool> mine_;
    friend struct AreaFiles;
};

std::int64_t epochMillis();
// Moves the clock epochMillis() reads forward, for tests of idle limits (no waiting minutes).
void advanceClockForTests(std::int64_t millis);

// Fills a fixed text field from a string, cut to its size.
void setSlotText(char* field, std::size_t size, const std::string& value);
template <std::size_t N> void setSlotText(char (&field)[N], const std::string& value) {
    setSlotText(field, N, value);
}

} // namespace orv::engine

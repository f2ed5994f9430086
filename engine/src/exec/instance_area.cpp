/*
 * Keeps a shared file, the database path plus "-sessions", mapped into every process that opens
 * the database. It holds a header (a tag, a flush generation, a write-wanted word and Stat
 * counters) and then one fixed-size slot per user session. A process claims a slot by taking an
 * fcntl write lock on that slot's byte past the file end, and keeps the lock while attached. Other
 * processes judge liveness by testing that lock, not by trusting the stored pid. Slot changes are
 * serialized across processes by a lock on byte 0 and across threads by the area's mutex.
 */
#include "exec/instance_area.h"

#include "exec/txn_hub.h"

#include "orv/engine/engine.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>

namespace orv::engine {

namespace {

// When the file is opened, a file whose first 8 bytes differ from this tag is rebuilt from zeros.
constexpr char kMagic[8] = {'O', 'R', 'V', 'S', 'E', 'S', '1', 0};
constexpr std::size_t kHeaderSize = 4096;
// Slots sit kSlotStride apart whatever sizeof(Slot) is. The counters take 8 bytes per Stat from
// offset 64 and must end inside the 4096-byte header.
constexpr std::size_t kSlotStride = 512;
constexpr std::size_t kAreaSize = kHeaderSize + kSlotStride * kSlotCount;
constexpr off_t kCountersAt = 64;
constexpr off_t kFlushAt = 16;
constexpr off_t kWriteWantedAt = 24;
// liveness locks lie past the end of the file: one byte per slot
constexpr off_t kLockBase = off_t(1) << 30;

static_assert(sizeof(Slot) <= kSlotStride);
static_assert(kCountersAt + 8 * int(Stat::Count) <= off_t(kHeaderSize));
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// Locks or unlocks one byte. With wait false, a lock held by another process makes it return false
// at once instead of blocking.
bool setLock(int fd, short type, off_t at, bool wait) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = at;
    l.l_len = 1;
    return ::fcntl(fd, wait ? F_SETLKW : F_SETLK, &l) == 0;
}

// size must be at least 1. At most size-1 bytes are copied and the last byte is always zeroed, so
// size 4 and "hello" store "hel".
void copyText(char* to, std::size_t size, const char* from) {
    std::strncpy(to, from, size - 1);
    to[size - 1] = 0;
}

} // namespace

// The areas mapped in this process, by database file.
struct AreaFiles {
    std::mutex mutex;
    // Weak pointers let an area unmap when its last user lets go, while later opens in the same
    // process share a live mapping.
    std::map<std::string, std::weak_ptr<InstanceArea>> byFile;
    static std::atomic<std::int64_t>* writeWanted(InstanceArea& a) {
        return reinterpret_cast<std::atomic<std::int64_t>*>(static_cast<char*>(a.map_) +
                                                            kWriteWantedAt);
    }
};

static AreaFiles& areaFiles() {
    static AreaFiles f;
    return f;
}

// The returned pointer shares ownership of the area, so the mapping stays while the word is in
// use. It is empty when the area cannot be opened.
std::shared_ptr<std::atomic<std::int64_t>> sharedWriteWanted(const std::string& databaseFile) {
    try {
        auto area = InstanceArea::of(databaseFile);
        return {area, AreaFiles::writeWanted(*area)};
    } catch (const OraError&) {
        return {};
    }
}

static std::atomic<std::int64_t> clockShift{0};

std::int64_t epochMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count() +
           clockShift.load(std::memory_order_relaxed);
}

void advanceClockForTests(std::int64_t millis) {
    clockShift.fetch_add(millis, std::memory_order_relaxed);
}

std::shared_ptr<InstanceArea> InstanceArea::of(const std::string& databaseFile) {
    const std::string file = databaseFile + "-sessions";
    AreaFiles& files = areaFiles();
    std::lock_guard<std::mutex> g(files.mutex);
    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    // A mapping is reused only while the file still exists as the same inode on the same device. A
    // file that was removed or replaced gets a new mapping.
    if (auto known = files.byFile[file].lock())
        if (exists && known->inode_ == st.st_ino && known->device_ == st.st_dev) return known;

    std::shared_ptr<InstanceArea> a(new InstanceArea);
    a->fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (a->fd_ < 0) throw OraError(1034, "ORACLE not available");
    // Byte 0 is held from open until after mmap, so two processes cannot both find the file fresh
    // and both set it up.
    setLock(a->fd_, F_WRLCK, 0, true);
    struct stat own {};
    ::fstat(a->fd_, &own);
    bool fresh = own.st_size < off_t(kAreaSize);
    if (!fresh) {
        char magic[8] = {};
        fresh = ::pread(a->fd_, magic, sizeof magic, 0) != sizeof magic ||
                std::memcmp(magic, kMagic, sizeof magic) != 0;
    }
    if (fresh) {
        // an area of an earlier layout (or none): start from zeros
        if (::ftruncate(a->fd_, 0) != 0 || ::ftruncate(a->fd_, off_t(kAreaSize)) != 0 ||
            ::pwrite(a->fd_, kMagic, sizeof kMagic, 0) != sizeof kMagic) {
            setLock(a->fd_, F_UNLCK, 0, false);
            throw OraError(1034, "ORACLE not available");
        }
    }
    a->map_ = ::mmap(nullptr, kAreaSize, PROT_READ | PROT_WRITE, MAP_SHARED, a->fd_, 0);
    setLock(a->fd_, F_UNLCK, 0, false);
    if (a->map_ == MAP_FAILED) {
        a->map_ = nullptr;
        throw OraError(1034, "ORACLE not available");
    }
    a->size_ = kAreaSize;
    a->inode_ = own.st_ino;
    a->device_ = own.st_dev;
    auto* base = static_cast<char*>(a->map_);
    a->flushGen_ = reinterpret_cast<std::atomic<std::uint64_t>*>(base + kFlushAt);
    a->counters_ = reinterpret_cast<std::atomic<std::int64_t>*>(base + kCountersAt);
    a->slots_ = reinterpret_cast<Slot*>(base + kHeaderSize);
    a->mine_.assign(kSlotCount, false);
    files.byFile[file] = a;
    return a;
}

InstanceArea::~InstanceArea() {
    if (map_) ::munmap(map_, size_);
    if (fd_ >= 0) ::close(fd_); // drops whatever locks this process still held on the file
}

// Session ids start at kFirstUserSid. Ids outside the slots give nullptr.
Slot* InstanceArea::slot(int sid) {
    const int i = sid - kFirstUserSid;
    if (i < 0 || i >= kSlotCount) return nullptr;
    return reinterpret_cast<Slot*>(reinterpret_cast<char*>(slots_) + std::size_t(i) * kSlotStride);
}

void InstanceArea::lockFile(short type) {
    setLock(fd_, type, 0, true);
}

void InstanceArea::unlockFile() {
    setLock(fd_, F_UNLCK, 0, false);
}

bool InstanceArea::alive(int index, const Slot& s) {
    const std::uint32_t pid = s.pid.load();
    if (pid == 0) return false;
    // This process's own slots count as alive at once, because F_GETLK does not report locks that
    // the caller itself holds.
    if (mine_[std::size_t(index)]) return true;
    if (pid == std::uint32_t(::getpid())) return false; // left by an earlier process of our id
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = kLockBase + index;
    l.l_len = 1;
    // If the lock cannot be queried, the slot counts as alive and is not reused.
    if (::fcntl(fd_, F_GETLK, &l) != 0) return true;
    return l.l_type != F_UNLCK;
}

int InstanceArea::attach(const SlotText& text, std::int64_t audsid, int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    lockFile(F_WRLCK);
    int found = -1;
    for (int i = 0; i < kSlotCount && found < 0; ++i) {
        Slot& s = *slot(kFirstUserSid + i);
        // Taking the slot's liveness byte without waiting claims it. The lock is held until detach
        // or until this process closes the file.
        if (!alive(i, s) && setLock(fd_, F_WRLCK, kLockBase + i, false)) found = i;
    }
    if (found < 0) {
        unlockFile();
        throw OraError(18, "maximum number of sessions exceeded");
    }
    Slot& s = *slot(kFirstUserSid + found);
    // The serial grows each time the slot is reused, and pid is written last.
    s.serial.fetch_add(1);
    s.flags = 0;
    s.traceLevel = 0;
    s.audsid = audsid;
    s.userId = userId;
    s.lastCallMs = epochMillis();
    s.sqlAreaBytes = s.dictionaryBytes = s.bufferBytes = 0;
    s.textCount = 0;
    s.text = text;
    s.pid = std::uint32_t(::getpid());
    mine_[std::size_t(found)] = true;
    unlockFile();
    add(Stat::LogonsCumulative, 1);
    return kFirstUserSid + found;
}

void InstanceArea::detach(int sid) {
    std::lock_guard<std::mutex> g(mutex_);
    Slot* s = slot(sid);
    if (!s) return;
    lockFile(F_WRLCK);
    // Clearing pid and releasing the byte frees the slot. Its other fields stay until the next
    // attach resets them.
    s->pid = 0;
    s->flags = 0;
    s->traceLevel = 0;
    mine_[std::size_t(sid - kFirstUserSid)] = false;
    setLock(fd_, F_UNLCK, kLockBase + (sid - kFirstUserSid), false);
    unlockFile();
}

bool InstanceArea::ownedHere(int sid) {
    std::lock_guard<std::mutex> g(mutex_);
    const int i = sid - kFirstUserSid;
    return i >= 0 && i < kSlotCount && mine_[std::size_t(i)];
}

void InstanceArea::setText(int sid, const SlotText& text) {
    std::lock_guard<std::mutex> g(mutex_);
    if (Slot* s = slot(sid)) {
        lockFile(F_WRLCK);
        s->text = text;
        unlockFile();
    }
}

std::vector<SlotView> InstanceArea::live() {
    std::vector<SlotView> out;
    std::lock_guard<std::mutex> g(mutex_);
    // A read lock lets readers in several processes copy slots at once, while attach, detach and
    // setText, which take the write lock, wait.
    lockFile(F_RDLCK);
    for (int i = 0; i < kSlotCount; ++i) {
        const Slot& s = *slot(kFirstUserSid + i);
        if (!alive(i, s)) continue;
        SlotView v;
        v.sid = kFirstUserSid + i;
        v.serial = s.serial;
        v.pid = s.pid;
        v.flags = s.flags;
        v.traceLevel = s.traceLevel;
        v.userId = s.userId;
        v.textCount = s.textCount;
        v.audsid = s.audsid;
        v.lastCallMs = s.lastCallMs;
        v.sqlAreaBytes = s.sqlAreaBytes;
        v.dictionaryBytes = s.dictionaryBytes;
        v.bufferBytes = s.bufferBytes;
        v.text = s.text;
        out.push_back(v);
    }
    unlockFile();
    return out;
}

// Fills a fixed text field from a string, cut to its size.
void setSlotText(char* field, std::size_t size, const std::string& value) {
    copyText(field, size, value.c_str());
}

} // namespace orv::engine

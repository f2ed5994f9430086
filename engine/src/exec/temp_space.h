// A bound on the temporary space (sorts, intermediate results, statement journals) of one
// SQLite connection: the connection opens its files through a VFS of its own that counts what
// its temporary files hold and refuses writes past the limit (SQLITE_FULL, ORA-01652 to the
// caller), so that no statement can fill the disk.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <string>

namespace orv::engine {

class TempSpace {
public:
    static constexpr long long kDefaultLimit = 2LL << 30; // 2 GiB
    // limit <= 0: $ORV_TEMP_SPACE_LIMIT (bytes, with an optional K, M or G) or the default
    explicit TempSpace(long long limit);
    ~TempSpace();
    TempSpace(const TempSpace&) = delete;
    TempSpace& operator=(const TempSpace&) = delete;

    // the name to open the connection with (sqlite3_open_v2's last argument)
    const char* vfsName() const { return name_.c_str(); }
    long long limit() const { return limit_; }
    long long used() const { return used_; }
    // a write was refused since the last clearExhausted()
    bool exhausted() const { return exhausted_; }
    void clearExhausted() { exhausted_ = false; }

    static long long limitFromEnvironment();

private:
    struct File;
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags);
    static const sqlite3_io_methods kMethods;

    sqlite3_vfs vfs_{};
    sqlite3_vfs* base_ = nullptr;
    std::string name_;
    long long limit_;
    std::atomic<long long> used_{0};
    std::atomic<bool> exhausted_{false};
};

} // namespace orv::engine

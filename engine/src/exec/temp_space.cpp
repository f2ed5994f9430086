#include "exec/temp_space.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace orv::engine {

// A temporary file: our header, then the underlying VFS's file.
struct TempSpace::File {
    sqlite3_file base;
    TempSpace* owner;
    sqlite3_int64 size; // bytes counted for this file
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

namespace {

constexpr int kTempFlags = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB |
                           SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL;

} // namespace

long long TempSpace::limitFromEnvironment() {
    const char* v = std::getenv("ORV_TEMP_SPACE_LIMIT");
    if (!v || !*v) return kDefaultLimit;
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    if (n <= 0) return kDefaultLimit;
    switch (std::toupper(static_cast<unsigned char>(*end))) {
    case 'K':
        return n << 10;
    case 'M':
        return n << 20;
    case 'G':
        return n << 30;
    default:
        return n;
    }
}

const sqlite3_io_methods TempSpace::kMethods = {
    1,
    // xClose: the file's space is free again
    [](sqlite3_file* f) {
        auto* t = reinterpret_cast<File*>(f);
        t->owner->used_ -= t->size;
        return t->real()->pMethods ? t->real()->pMethods->xClose(t->real()) : SQLITE_OK;
    },
    [](sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
        auto* t = reinterpret_cast<File*>(f);
        return t->real()->pMethods->xRead(t->real(), buf, amt, off);
    },
    // xWrite: growth past the limit is refused
    [](sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
        auto* t = reinterpret_cast<File*>(f);
        const sqlite3_int64 end = off + amt;
        if (end > t->size) {
            const sqlite3_int64 grow = end - t->size;
            if (t->owner->used_ + grow > t->owner->limit_) {
                t->owner->exhausted_ = true;
                return SQLITE_FULL;
            }
            t->owner->used_ += grow;
            t->size = end;
        }
        return t->real()->pMethods->xWrite(t->real(), buf, amt, off);
    },
    [](sqlite3_file* f, sqlite3_int64 size) {
        auto* t = reinterpret_cast<File*>(f);
        if (size < t->size) {
            t->owner->used_ -= t->size - size;
            t->size = size;
        }
        return t->real()->pMethods->xTruncate(t->real(), size);
    },
    [](sqlite3_file* f, int flags) {
        auto* t = reinterpret_cast<File*>(f);
        return t->real()->pMethods->xSync(t->real(), flags);
    },
    [](sqlite3_file* f, sqlite3_int64* size) {
        auto* t = reinterpret_cast<File*>(f);
        return t->real()->pMethods->xFileSize(t->real(), size);
    },
    [](sqlite3_file* f, int lock) {
        auto* t = reinterpret_cast<File*>(f);
        return t->real()->pMethods->xLock(t->real(), lock);
    },
    [](sqlite3_file* f, int lock) {
        auto* t = reinterpret_cast<File*>(f);
        return t->real()->pMethods->xUnlock(t->real(), lock);
    },
    [](sqlite3_file* f, int* out) {
        auto* t = reinterpret_cast<File*>(f);
        return t->real()->pMethods->xCheckReservedLock(t->real(), out);
    },
    [](sqlite3_file* f, int op, void* arg) {
        auto* t = reinterpret_cast<File*>(f);
        return t->real()->pMethods->xFileControl(t->real(), op, arg);
    },
    [](sqlite3_file* f) {
        auto* t = reinterpret_cast<File*>(f);
        return t->real()->pMethods->xSectorSize(t->real());
    },
    [](sqlite3_file* f) {
        auto* t = reinterpret_cast<File*>(f);
        return t->real()->pMethods->xDeviceCharacteristics(t->real());
    },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int TempSpace::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
    auto* self = static_cast<TempSpace*>(vfs->pAppData);
    if (!(flags & kTempFlags)) return self->base_->xOpen(self->base_, name, file, flags, outFlags);
    auto* t = reinterpret_cast<File*>(file);
    t->base.pMethods = nullptr;
    t->owner = self;
    t->size = 0;
    int rc = self->base_->xOpen(self->base_, name, t->real(), flags, outFlags);
    if (rc == SQLITE_OK) t->base.pMethods = &kMethods;
    return rc;
}

TempSpace::TempSpace(long long limit) : limit_(limit > 0 ? limit : limitFromEnvironment()) {
    static std::atomic<long long> counter{0};
    base_ = sqlite3_vfs_find(nullptr);
    name_ = "orv_temp_" + std::to_string(++counter);
    vfs_ = *base_;
    vfs_.iVersion = base_->iVersion;
    vfs_.szOsFile = int(sizeof(File)) + base_->szOsFile;
    vfs_.zName = name_.c_str();
    vfs_.pAppData = this;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &TempSpace::open;
    // the other entries call the default VFS with its own object
    vfs_.xDelete = [](sqlite3_vfs* v, const char* n, int sync) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        return b->xDelete(b, n, sync);
    };
    vfs_.xAccess = [](sqlite3_vfs* v, const char* n, int flags, int* out) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        return b->xAccess(b, n, flags, out);
    };
    vfs_.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        return b->xFullPathname(b, n, size, out);
    };
    vfs_.xDlOpen = [](sqlite3_vfs* v, const char* n) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        return b->xDlOpen(b, n);
    };
    vfs_.xDlError = [](sqlite3_vfs* v, int size, char* out) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        b->xDlError(b, size, out);
    };
    vfs_.xDlSym = [](sqlite3_vfs* v, void* h, const char* sym) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        return b->xDlSym(b, h, sym);
    };
    vfs_.xDlClose = [](sqlite3_vfs* v, void* h) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        b->xDlClose(b, h);
    };
    vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        return b->xRandomness(b, n, out);
    };
    vfs_.xSleep = [](sqlite3_vfs* v, int us) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        return b->xSleep(b, us);
    };
    vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        return b->xCurrentTime(b, out);
    };
    vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
        auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
        return b->xGetLastError(b, n, out);
    };
    if (base_->iVersion >= 2)
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
            auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
            return b->xCurrentTimeInt64(b, out);
        };
    if (base_->iVersion >= 3) {
        vfs_.xSetSystemCall = [](sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr p) {
            auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
            return b->xSetSystemCall(b, n, p);
        };
        vfs_.xGetSystemCall = [](sqlite3_vfs* v, const char* n) {
            auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
            return b->xGetSystemCall(b, n);
        };
        vfs_.xNextSystemCall = [](sqlite3_vfs* v, const char* n) {
            auto* b = static_cast<TempSpace*>(v->pAppData)->base_;
            return b->xNextSystemCall(b, n);
        };
    }
    sqlite3_vfs_register(&vfs_, 0);
}

TempSpace::~TempSpace() {
    sqlite3_vfs_unregister(&vfs_);
}

} // namespace orv::engine

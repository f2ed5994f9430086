#include "rowstore.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cstring>

namespace orv::access {

namespace {

// Stored dates are wall-clock times. Resolving the local zone for a value asks the system for its
// zone every time, which is most of the cost of reading date columns. Zones change offset on the
// hour, so offsets are remembered per date and hour in a small direct-mapped table and the value
// is built with that fixed offset.
QDateTime localDateTime(const QDate& date, const QTime& time) {
    struct Slot {
        qint64 key = -1;
        int offset = 0;
        bool gap = false;
    };
    constexpr qint64 kSlots = 1 << 14;
    thread_local std::unique_ptr<Slot[]> table(new Slot[kSlots]);
    const qint64 key = date.toJulianDay() * 24 + time.hour();
    Slot& slot = table[size_t(key & (kSlots - 1))];
    if (key != slot.key) {
        const QTime hour(time.hour(), 0);
        const QDateTime probe(date, hour);
        Slot s;
        s.key = key;
        // A wall-clock hour that falls into a daylight-saving gap is kept as it was stored.
        s.gap = !probe.isValid() || probe.time() != hour;
        s.offset = s.gap ? 0 : probe.offsetFromUtc();
        slot = s;
    }
    if (slot.gap) return QDateTime(date, time, Qt::UTC);
    return QDateTime(date, time, Qt::OffsetFromUTC, slot.offset);
}

constexpr std::int64_t kYearBias = 1 << 19; // years from -524288 on fit 20 bits

} // namespace

std::int64_t PackedDateTime::pack(int year, int month, int day, int hour, int minute, int second,
                                  int msec) {
    std::int64_t w = std::int64_t(year) + kYearBias;
    w = (w << 4) | (month & 0xF);
    w = (w << 5) | (day & 0x1F);
    w = (w << 5) | (hour & 0x1F);
    w = (w << 6) | (minute & 0x3F);
    w = (w << 6) | (second & 0x3F);
    w = (w << 10) | (msec & 0x3FF);
    return w;
}

QDateTime PackedDateTime::unpack(std::int64_t w) {
    const int msec = int(w & 0x3FF);
    w >>= 10;
    const int second = int(w & 0x3F);
    w >>= 6;
    const int minute = int(w & 0x3F);
    w >>= 6;
    const int hour = int(w & 0x1F);
    w >>= 5;
    const int day = int(w & 0x1F);
    w >>= 5;
    const int month = int(w & 0xF);
    w >>= 4;
    const int year = int(w - kYearBias);
    return localDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

void RowStore::reset(int columns) {
    clear();
    columns_ = columns > 0 ? columns : 0;
    // a power of two: finding a row's block is a shift, not a division, on every cell read
    const qsizetype fit = std::clamp<qsizetype>(kBlockCells / std::max(columns_, 1), 16, 1024);
    blockShift_ = 4;
    while ((qsizetype(1) << (blockShift_ + 1)) <= fit)
        ++blockShift_;
    blockRows_ = qsizetype(1) << blockShift_;
}

void RowStore::clear() {
    rows_ = 0;
    inBlock_ = 0;
    rowKinds_ = nullptr;
    rowWords_ = nullptr;
    blocks_.clear();
    pools_.clear();
    poolSize_ = 0;
    poolUsed_ = 0;
}

void RowStore::addRow() {
    if (blocks_.empty() || inBlock_ == blockRows_) {
        const qsizetype cells = blockRows_ * columns_;
        Block b;
        // Null is zero: a fresh block reads as all NULL until cells are set.
        b.kinds = std::make_unique<CellKind[]>(size_t(cells));
        b.words = std::make_unique_for_overwrite<std::int64_t[]>(size_t(cells));
        blocks_.push_back(std::move(b));
        inBlock_ = 0;
        rowKinds_ = blocks_.back().kinds.get();
        rowWords_ = blocks_.back().words.get();
    } else {
        rowKinds_ += columns_;
        rowWords_ += columns_;
        std::memset(rowKinds_, 0, size_t(columns_));
    }
    ++inBlock_;
    ++rows_;
}

void RowStore::setFloat(int column, double v) {
    std::int64_t w;
    std::memcpy(&w, &v, sizeof w);
    put(column, CellKind::Float, w);
}

void RowStore::setBlob(int column, CellKind kind, const void* data, qsizetype size) {
    const qsizetype need = qsizetype(sizeof(qsizetype)) + size;
    char* at;
    if (need > kMaxPoolBytes / 4) {
        // A large value gets a pool of its own, put before the current one so that stays open.
        auto own = std::make_unique_for_overwrite<char[]>(size_t(need));
        at = own.get();
        pools_.insert(pools_.empty() ? pools_.end() : pools_.end() - 1, std::move(own));
    } else {
        if (poolUsed_ + need > poolSize_) {
            // Doubling alone may fall short of a value up to a quarter of the largest pool.
            poolSize_ = std::clamp<qsizetype>(std::max(poolSize_ * 2, need), 4096, kMaxPoolBytes);
            pools_.push_back(std::make_unique_for_overwrite<char[]>(size_t(poolSize_)));
            poolUsed_ = 0;
        }
        at = pools_.back().get() + poolUsed_;
        // Keep lengths aligned for the next value.
        poolUsed_ += (need + 7) & ~qsizetype(7);
    }
    std::memcpy(at, &size, sizeof size);
    if (size) std::memcpy(at + sizeof size, data, size_t(size));
    put(column, kind, std::int64_t(reinterpret_cast<std::intptr_t>(at)));
}

bool RowStore::cell(qsizetype row, int column, CellKind* kind, std::int64_t* word) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return false;
    const Block& b = blocks_[size_t(row >> blockShift_)];
    const qsizetype at = (row & (blockRows_ - 1)) * columns_ + column;
    *kind = b.kinds[at];
    if (*kind == CellKind::Null) return false;
    *word = b.words[at];
    return true;
}

CellKind RowStore::kind(qsizetype row, int column) const {
    CellKind k = CellKind::Null;
    std::int64_t w = 0;
    return cell(row, column, &k, &w) ? k : CellKind::Null;
}

std::int64_t RowStore::integer(qsizetype row, int column) const {
    CellKind k = CellKind::Null;
    std::int64_t w = 0;
    return cell(row, column, &k, &w) && k == CellKind::Integer ? w : 0;
}

double RowStore::real(qsizetype row, int column) const {
    CellKind k = CellKind::Null;
    std::int64_t w = 0;
    double v = 0;
    if (cell(row, column, &k, &w) && k == CellKind::Float) std::memcpy(&v, &w, sizeof v);
    return v;
}

QByteArrayView RowStore::bytes(qsizetype row, int column) const {
    CellKind k = CellKind::Null;
    std::int64_t w = 0;
    if (!cell(row, column, &k, &w) || (k != CellKind::Text && k != CellKind::Bytes)) return {};
    const char* p = reinterpret_cast<const char*>(std::intptr_t(w));
    qsizetype size;
    std::memcpy(&size, p, sizeof size);
    return QByteArrayView(p + sizeof size, size);
}

QVariant RowStore::value(qsizetype row, int column) const {
    CellKind k = CellKind::Null;
    std::int64_t w = 0;
    if (!cell(row, column, &k, &w)) return {};
    switch (k) {
    case CellKind::Integer:
        return QVariant::fromValue<qlonglong>(w);
    case CellKind::Float: {
        double v;
        std::memcpy(&v, &w, sizeof v);
        return QVariant(v);
    }
    case CellKind::DateTime:
        return QVariant(PackedDateTime::unpack(w));
    case CellKind::Text:
    case CellKind::Bytes: {
        const char* p = reinterpret_cast<const char*>(std::intptr_t(w));
        qsizetype size;
        std::memcpy(&size, p, sizeof size);
        p += sizeof size;
        if (k == CellKind::Text) return QVariant(QString::fromUtf8(p, size));
        return QVariant(QByteArray(p, size));
    }
    case CellKind::Null:
        break;
    }
    return {};
}

} // namespace orv::access

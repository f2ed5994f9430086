// Fetched rows kept compact: one kind byte and one 8-byte word per cell, in fixed blocks of rows,
// with text and bytes packed into shared blocks. A QVariant is made only when a cell is read, so a
// large result costs little more than its raw data and fetching does no per-value allocation.
// Internal to the access layer.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv::access {

enum class CellKind : quint8 { Null, Integer, Float, Text, DateTime, Bytes };

// A date and time as stored (wall clock, milliseconds), packed into one word.
struct PackedDateTime {
    static std::int64_t pack(int year, int month, int day, int hour, int minute, int second,
                             int msec);
    static QDateTime unpack(std::int64_t word);
};

class RowStore {
public:
    void reset(int columns); // empties and sets the width
    void clear();            // drops the rows, keeps the width
    int columns() const { return columns_; }
    qsizetype rows() const { return rows_; }

    // Appending one row: call addRow(), then one set per column in order (unset cells are NULL).
    void addRow();
    void setInteger(int column, std::int64_t v) { put(column, CellKind::Integer, v); }
    void setFloat(int column, double v);
    void setDateTime(int column, std::int64_t packed) { put(column, CellKind::DateTime, packed); }
    void setText(int column, const char* utf8, qsizetype size) {
        setBlob(column, CellKind::Text, utf8, size);
    }
    void setBytes(int column, const void* data, qsizetype size) {
        setBlob(column, CellKind::Bytes, data, size);
    }

    // Reading; out-of-range cells read as NULL.
    CellKind kind(qsizetype row, int column) const;
    std::int64_t integer(qsizetype row, int column) const; // Integer cells
    double real(qsizetype row, int column) const;          // Float cells
    QVariant value(qsizetype row, int column) const;
    // The UTF-8 of a Text cell or the bytes of a Bytes cell, in place; empty for other kinds.
    QByteArrayView bytes(qsizetype row, int column) const;

private:
    // Blocks of about 4096 cells and pools growing from 4 KiB: a one-row result stays small.
    static constexpr qsizetype kBlockCells = 4096;
    static constexpr qsizetype kMaxPoolBytes = 256 * 1024;

    struct Block {
        std::unique_ptr<CellKind[]> kinds;
        std::unique_ptr<std::int64_t[]> words;
    };

    void put(int column, CellKind kind, std::int64_t word) {
        rowKinds_[column] = kind;
        rowWords_[column] = word;
    }
    void setBlob(int column, CellKind kind, const void* data, qsizetype size);
    bool cell(qsizetype row, int column, CellKind* kind, std::int64_t* word) const;

    int columns_ = 0;
    qsizetype rows_ = 0;
    std::vector<Block> blocks_;
    std::vector<std::unique_ptr<char[]>> pools_; // text and bytes, each behind its length
    qsizetype blockRows_ = 16;
    int blockShift_ = 4;
    qsizetype inBlock_ = 0;           // rows in the last block
    CellKind* rowKinds_ = nullptr;    // the row being appended
    std::int64_t* rowWords_ = nullptr;
    qsizetype poolSize_ = 0; // of the last pool
    qsizetype poolUsed_ = 0; // in the last pool
};

} // namespace orv::access

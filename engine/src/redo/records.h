// The byte form of journal records: what the pre-update hook appends for each row change and
// what LogMiner reads back. A record is
//   op u8 | object id varint | rowid varint | time varint | count varint | values (old, then
//   new), integers as zigzag varints and REAL values that are short decimals (1.5, 19.99) as a
//   scaled integer: the journal's bytes are most of what it costs
// with a DDL record holding its owner and text as two text values.
// A record may be told as its difference from the record before it (bulk loads repeat the table,
// the time, consecutive rowids, constant columns, counting keys and text prefixes; an update's
// new values mostly repeat its old ones): flags in the op byte leave out header fields, and
// value tags say "as before", "before plus n", "the first n bytes of before and then ...". A
// record that uses none of these stands alone; a chunk always starts with one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_value;
struct sqlite3_stmt;

namespace orv::engine::redo {

enum class Op : std::uint8_t { Insert = 1, Delete = 2, Update = 3, Ddl = 4 };

enum class Tag : std::uint8_t {
    Null = 0,
    Int = 1,
    Real = 2,
    Text = 3,
    Blob = 4,
    // relative to the value at the same position of the record before
    Same = 5,
    IntDelta = 6,   // zigzag varint difference
    TextPrefix = 7, // varint bytes kept, then the rest as a text value's bytes
    // an update's new value equal to its old value of the same column
    SameAsOld = 8,
    // a REAL told exactly as a varint of zigzag(m) << 4 | k: the double m / 10^k
    ShortReal = 9,
};

// op byte flags: header fields the record shares with the one before it
inline constexpr std::uint8_t kOpMask = 0x0f;
inline constexpr std::uint8_t kSameObject = 0x10, kNextRowid = 0x20, kSameTime = 0x40,
                               kSameCount = 0x80;

struct Field {
    Tag tag = Tag::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string s; // text or bytes
};

struct Record {
    Op op = Op::Insert;
    int objId = 0;
    std::int64_t rowid = 0;
    std::int64_t time = 0; // seconds since the epoch
    std::vector<Field> before, after;
};

// Where a record begins: its number in the transaction and its byte offset.
struct RecordStart {
    size_t record = 0;
    size_t at = 0;
};

// Appending, used on the hot path: no allocation beyond the buffer's growth.
inline void putVarint(std::string& b, std::uint64_t v) {
    while (v >= 0x80) {
        b.push_back(char(v | 0x80));
        v >>= 7;
    }
    b.push_back(char(v));
}
inline void putFixed(std::string& b, std::uint64_t v) {
    char c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = char(v >> (8 * k));
    b.append(c, 8);
}
void putHeader(std::string& b, Op op, int objId, std::int64_t rowid, std::int64_t time,
               std::uint64_t count);
void putNull(std::string& b);
void putInt(std::string& b, std::int64_t v);
// the short form when it gives back exactly `v`, else the 8 bytes
void putReal(std::string& b, double v);
void putBytes(std::string& b, Tag tag, const void* p, size_t n);
// A value as SQLite hands it over (the pre-update hook), in its storage class.
void putValue(std::string& b, sqlite3_value* v);
// Binds the value encoded at `d[p]` to parameter `idx`, without copying its bytes (the buffer
// must outlive the step); returns the position after it. Throws on a damaged value.
size_t bindEncoded(sqlite3_stmt* st, int idx, std::string_view d, size_t p);

// Appends records to a buffer, each as its difference from the one before it unless reset().
class RecordWriter {
public:
    explicit RecordWriter(std::string& buffer) : b_(buffer) {}
    // the next record stands alone (the buffer was cut back, or a chunk may start there)
    void reset() { has_ = false; }
    bool standsAlone() const { return !has_; }
    // then exactly `count` values (twice as many for an update: old, then new)
    void begin(Op op, int objId, std::int64_t rowid, std::int64_t time, std::uint32_t count);
    // returns the value's storage class (Null, Int, Real, Text or Blob)
    Tag value(sqlite3_value* v);
    void end();

private:
    struct Slot {
        Tag tag = Tag::Null;
        std::int64_t i = 0;
        double d = 0;
        std::string s;
        bool equals(Tag t, std::int64_t iv, double dv, const void* p, size_t n) const;
    };
    std::string& b_;
    bool has_ = false;
    int obj_ = 0;
    std::int64_t rowid_ = 0, time_ = 0;
    Op op_ = Op::Insert;
    std::uint32_t count_ = 0;
    size_t at_ = 0;
    std::vector<Slot> prev_, cur_;
};

// Reads the records of one chunk in order; false at the end. Throws on a damaged chunk.
class RecordReader {
public:
    explicit RecordReader(std::string_view data) : d_(data) {}
    bool next(Record& r);
    size_t position() const { return p_; }

private:
    std::string_view d_;
    size_t p_ = 0;
    std::vector<Field> prev_; // the values of the record before
    int obj_ = 0;
    std::int64_t rowid_ = 0, time_ = 0;
    std::uint64_t count_ = 0;
    Tag peekTag() const;
    friend size_t bindEncoded(sqlite3_stmt*, int, std::string_view, size_t);
    std::uint64_t varint();
    std::uint64_t fixed();
    void field(Field& f);
};

} // namespace orv::engine::redo

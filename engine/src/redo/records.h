// The byte form of journal records: what the pre-update hook appends for each row change and
// what LogMiner reads back. A record is
//   op u8 | object id varint | rowid varint | time varint | count varint | values (old, then
//   new), integers as zigzag varints: the journal's bytes are most of what it costs
// with a DDL record holding its owner and text as two text values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::engine::redo {

enum class Op : std::uint8_t { Insert = 1, Delete = 2, Update = 3, Ddl = 4 };

enum class Tag : std::uint8_t { Null = 0, Int = 1, Real = 2, Text = 3, Blob = 4 };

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
void putReal(std::string& b, double v);
void putBytes(std::string& b, Tag tag, const void* p, size_t n);

// Reads the records of one chunk in order; false at the end. Throws on a damaged chunk.
class RecordReader {
public:
    explicit RecordReader(std::string_view data) : d_(data) {}
    bool next(Record& r);

private:
    std::string_view d_;
    size_t p_ = 0;
    std::uint64_t varint();
    std::uint64_t fixed();
    void field(Field& f);
};

} // namespace orv::engine::redo

#include "redo/records.h"

#include "orv/engine/engine.h"

#include <cstring>

namespace orv::engine::redo {

namespace {
std::uint64_t zigzag(std::int64_t v) { return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63); }
std::int64_t unzigzag(std::uint64_t v) { return std::int64_t(v >> 1) ^ -std::int64_t(v & 1); }
} // namespace

void putHeader(std::string& b, Op op, int objId, std::int64_t rowid, std::int64_t time,
               std::uint64_t count) {
    b.push_back(char(op));
    putVarint(b, std::uint64_t(objId));
    putVarint(b, zigzag(rowid));
    putVarint(b, zigzag(time));
    putVarint(b, count);
}

void putNull(std::string& b) { b.push_back(char(Tag::Null)); }

void putInt(std::string& b, std::int64_t v) {
    b.push_back(char(Tag::Int));
    putVarint(b, zigzag(v));
}

void putReal(std::string& b, double v) {
    b.push_back(char(Tag::Real));
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    putFixed(b, u);
}

void putBytes(std::string& b, Tag tag, const void* p, size_t n) {
    b.push_back(char(tag));
    putVarint(b, n);
    b.append(static_cast<const char*>(p), n);
}

namespace {
[[noreturn]] void damaged() { throw OraError(1284, "file cannot be opened"); }
} // namespace

std::uint64_t RecordReader::varint() {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        if (p_ >= d_.size() || shift > 63) damaged();
        const auto c = std::uint8_t(d_[p_++]);
        v |= std::uint64_t(c & 0x7f) << shift;
        if (!(c & 0x80)) return v;
    }
}

std::uint64_t RecordReader::fixed() {
    if (p_ + 8 > d_.size()) damaged();
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k)
        v |= std::uint64_t(std::uint8_t(d_[p_ + size_t(k)])) << (8 * k);
    p_ += 8;
    return v;
}

void RecordReader::field(Field& f) {
    if (p_ >= d_.size()) damaged();
    f.tag = Tag(std::uint8_t(d_[p_++]));
    switch (f.tag) {
    case Tag::Null:
        return;
    case Tag::Int:
        f.i = unzigzag(varint());
        return;
    case Tag::Real: {
        const std::uint64_t u = fixed();
        std::memcpy(&f.d, &u, 8);
        return;
    }
    case Tag::Text:
    case Tag::Blob: {
        const auto n = varint();
        if (p_ + n > d_.size()) damaged();
        f.s.assign(d_.data() + p_, n);
        p_ += n;
        return;
    }
    }
    damaged();
}

bool RecordReader::next(Record& r) {
    if (p_ >= d_.size()) return false;
    r.op = Op(std::uint8_t(d_[p_++]));
    r.objId = int(varint());
    r.rowid = unzigzag(varint());
    r.time = unzigzag(varint());
    const auto count = varint();
    r.before.clear();
    r.after.clear();
    // an update holds both images, an insert the new one, a delete the old one
    const bool both = r.op == Op::Update;
    const auto n = both ? count * 2 : count;
    if (n > d_.size()) damaged();
    for (std::uint64_t k = 0; k < n; ++k) {
        Field f;
        field(f);
        const bool old = (r.op == Op::Delete) || (both && k < count);
        (old ? r.before : r.after).push_back(std::move(f));
    }
    return true;
}

} // namespace orv::engine::redo

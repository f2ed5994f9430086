/*
 * Encodes and decodes the journal's record bytes. The put functions append absolute values.
 * RecordWriter also sets header flags and relative value tags by comparing each record with the
 * one it wrote before. RecordReader undoes them by keeping the same previous-record state, so
 * reading must start at a stand-alone record and go on in order. Varints are little-endian groups
 * of 7 bits, and signed numbers go through zigzag so small negatives stay short. Every read is
 * bounds-checked and throws ORA-01284 on damaged bytes.
 */
#include "redo/records.h"

#include "orv/engine/engine.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace orv::engine::redo {

namespace {
// Interleaves signs so small magnitudes stay small: 0, -1, 1 and -2 map to 0, 1, 2 and 3; v >> 63
// is all ones for a negative v.
std::uint64_t zigzag(std::int64_t v) { return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63); }
// Inverse: 3 gives 1 ^ -1 = -2.
std::int64_t unzigzag(std::uint64_t v) { return std::int64_t(v >> 1) ^ -std::int64_t(v & 1); }

// Sixteen scales, so the scale index k fits the low 4 bits of a ShortReal code.
constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Beyond 2^53 a double no longer holds every integer, so m could not give back the scaled value
// exactly.
constexpr double kExactInts = 9007199254740992.0; // 2^53

// m and k with m / 10^k == v to the bit (IEEE division rounds the same way everywhere), for
// the short form; false when there are none small enough.
bool shortReal(double v, std::uint64_t& code) {
    // The smallest scale that reproduces v wins. For 1.5, k = 0 rounds to 2, which fails; k = 1
    // gives 15, so the code is zigzag(15) << 4 | 1 = 481.
    for (std::uint64_t k = 0; k < std::size(kPow10); ++k) {
        const double s = v * kPow10[k];
        if (!(s > -kExactInts && s < kExactInts)) return false; // also NaN and infinities
        const auto m = std::llround(s); // 1998.9999999999998 for 19.99 * 100: 1999
        const double back = double(m) / kPow10[k];
        if (std::memcmp(&back, &v, sizeof v) != 0) continue; // -0.0, or a rounding in between
        code = (zigzag(m) << 4) | k;
        return true;
    }
    return false;
}
} // namespace

// Writes all four header fields with no sharing flags, so a record begun this way stands alone;
// the object id is not zigzagged.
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
    if (std::uint64_t code = 0; shortReal(v, code)) {
        b.push_back(char(Tag::ShortReal));
        putVarint(b, code);
        return;
    }
    b.push_back(char(Tag::Real));
    std::uint64_t u;
    // The double's bit pattern is written as 8 little-endian bytes, so NaN payloads and -0.0
    // survive.
    std::memcpy(&u, &v, 8);
    putFixed(b, u);
}

// Tag, length varint, then the bytes; an empty value appends nothing, so p is not read.
void putBytes(std::string& b, Tag tag, const void* p, size_t n) {
    b.push_back(char(tag));
    putVarint(b, n);
    if (n) b.append(static_cast<const char*>(p), n);
}

// The default branch covers SQLITE_NULL.
void putValue(std::string& b, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return putInt(b, sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return putReal(b, sqlite3_value_double(v));
    case SQLITE_TEXT: {
        // the bytes as stored (UTF-8); sqlite3_value_text would copy them to add a terminator
        auto p = sqlite3_value_blob(v);
        return putBytes(b, Tag::Text, p, size_t(sqlite3_value_bytes(v)));
    }
    case SQLITE_BLOB: {
        auto p = sqlite3_value_blob(v);
        return putBytes(b, Tag::Blob, p, size_t(sqlite3_value_bytes(v)));
    }
    default:
        return putNull(b);
    }
}

namespace {
[[noreturn]] void damaged() { throw OraError(1284, "file cannot be opened"); }
} // namespace

// Takes absolute values only: a relative tag reaches field() and throws, and a ShortReal is bound
// as the double it decodes to.
size_t bindEncoded(sqlite3_stmt* st, int idx, std::string_view d, size_t p) {
    RecordReader r(d);
    r.p_ = p;
    Field f;
    const Tag tag = r.peekTag();
    switch (tag) {
    case Tag::Text:
    case Tag::Blob: {
        ++r.p_;
        const auto n = r.varint();
        // The length is checked against the buffer before a pointer into it is handed to SQLite.
        if (r.p_ + n > d.size()) damaged();
        const char* at = d.data() + r.p_;
        if (tag == Tag::Text)
            sqlite3_bind_text(st, idx, at, int(n), SQLITE_STATIC);
        else
            sqlite3_bind_blob(st, idx, at, int(n), SQLITE_STATIC);
        return r.p_ + n;
    }
    default:
        r.field(f);
        if (f.tag == Tag::Int)
            sqlite3_bind_int64(st, idx, f.i);
        else if (f.tag == Tag::Real)
            sqlite3_bind_double(st, idx, f.d);
        else
            sqlite3_bind_null(st, idx);
        return r.p_;
    }
}

// Example: bytes 0xAC 0x02 give 0x2C | 2 << 7 = 300. The shift limit stops a run of continuation
// bytes at ten bytes.
std::uint64_t RecordReader::varint() {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        if (p_ >= d_.size() || shift > 63) damaged();
        const auto c = std::uint8_t(d_[p_++]);
        v |= std::uint64_t(c & 0x7f) << shift;
        if (!(c & 0x80)) return v;
    }
}

// Little-endian, matching putFixed.
std::uint64_t RecordReader::fixed() {
    if (p_ + 8 > d_.size()) damaged();
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k)
        v |= std::uint64_t(std::uint8_t(d_[p_ + size_t(k)])) << (8 * k);
    p_ += 8;
    return v;
}

Tag RecordReader::peekTag() const {
    if (p_ >= d_.size()) damaged();
    return Tag(std::uint8_t(d_[p_]));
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
    case Tag::ShortReal: {
        const std::uint64_t code = varint();
        if ((code & 15) >= std::size(kPow10)) damaged();
        // Reported as Real, so callers only ever see the storage classes.
        f.tag = Tag::Real;
        f.d = double(unzigzag(code >> 4)) / kPow10[code & 15];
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
    default: // the relative tags are read by next()
        damaged();
    }
}

bool RecordReader::next(Record& r) {
    if (p_ >= d_.size()) return false;
    const auto head = std::uint8_t(d_[p_++]);
    r.op = Op(head & kOpMask);
    r.objId = (head & kSameObject) ? obj_ : int(varint());
    // kNextRowid means the rowid is one past the previous record's, as written for consecutive
    // inserts.
    r.rowid = (head & kNextRowid) ? rowid_ + 1 : unzigzag(varint());
    r.time = (head & kSameTime) ? time_ : unzigzag(varint());
    obj_ = r.objId;
    rowid_ = r.rowid;
    time_ = r.time;
    const auto count = (head & kSameCount) ? count_ : varint();
    count_ = count;
    // an update holds both images, an insert the new one, a delete the old one
    const bool both = r.op == Op::Update;
    const auto n = both ? count * 2 : count;
    // Each value takes at least one byte, so a larger n cannot be genuine; checking it before the
    // allocation keeps a damaged count from sizing a huge vector.
    if (n > d_.size()) damaged();
    std::vector<Field> vals(n);
    for (std::uint64_t k = 0; k < n; ++k) {
        Field& f = vals[k];
        if (p_ >= d_.size()) damaged();
        const Tag tag = Tag(std::uint8_t(d_[p_]));
        // Relative tags refer to the same position in the previous record's full value list (old
        // and new halves together), whatever its operation.
        const Field* before = k < prev_.size() ? &prev_[k] : nullptr;
        switch (tag) {
        case Tag::Same:
            ++p_;
            if (!before) damaged();
            f = *before;
            break;
        case Tag::SameAsOld:
            ++p_;
            // Only an update's new half may refer back; vals[k - count] is the old value of the
            // same column.
            if (!both || k < count) damaged();
            f = vals[k - count];
            break;
        case Tag::IntDelta:
            ++p_;
            if (!before || before->tag != Tag::Int) damaged();
            f.tag = Tag::Int;
            // Unsigned addition wraps, undoing the writer's unsigned subtraction even when the
            // difference overflows int64.
            f.i = std::int64_t(std::uint64_t(before->i) + std::uint64_t(unzigzag(varint())));
            break;
        case Tag::TextPrefix: {
            ++p_;
            if (!before || before->tag != Tag::Text) damaged();
            const auto keep = varint();
            const auto rest = varint();
            if (keep > before->s.size() || p_ + rest > d_.size()) damaged();
            f.tag = Tag::Text;
            f.s.reserve(keep + rest);
            f.s.assign(before->s, 0, keep);
            f.s.append(d_.data() + p_, rest);
            p_ += rest;
            break;
        }
        default:
            field(f);
        }
    }
    r.before.clear();
    r.after.clear();
    for (std::uint64_t k = 0; k < n; ++k) {
        // A delete's values all go to `before`; an update's first `count` go to `before`; inserts
        // and DDL go to `after`.
        const bool old = (r.op == Op::Delete) || (both && k < count);
        (old ? r.before : r.after).push_back(vals[k]);
    }
    prev_ = std::move(vals);
    return true;
}

// ---------------------------------------------------------------- writing

bool RecordWriter::Slot::equals(Tag t, std::int64_t iv, double dv, const void* p,
                                size_t n) const {
    if (t != tag) return false;
    switch (t) {
    case Tag::Int:
        return i == iv;
    case Tag::Real:
        return std::memcmp(&d, &dv, sizeof d) == 0;
    case Tag::Text:
    case Tag::Blob:
        return s.size() == n && (n == 0 || std::memcmp(s.data(), p, n) == 0);
    default:
        return true;
    }
}

void RecordWriter::begin(Op op, int objId, std::int64_t rowid, std::int64_t time,
                         std::uint32_t count) {
    std::uint8_t head = std::uint8_t(op);
    // After reset() every header field is written in full, which is what makes the record stand
    // alone for a reader that starts there.
    if (has_) {
        if (objId == obj_) head |= kSameObject;
        if (rowid == rowid_ + 1) head |= kNextRowid;
        if (time == time_) head |= kSameTime;
        if (count == count_) head |= kSameCount;
    }
    b_.push_back(char(head));
    if (!(head & kSameObject)) putVarint(b_, std::uint64_t(objId));
    if (!(head & kNextRowid)) putVarint(b_, zigzag(rowid));
    if (!(head & kSameTime)) putVarint(b_, zigzag(time));
    if (!(head & kSameCount)) putVarint(b_, count);
    obj_ = objId;
    rowid_ = rowid;
    time_ = time;
    op_ = op;
    count_ = count;
    // cur_ only grows here; end() trims it to the values actually written.
    at_ = 0;
    const size_t n = op == Op::Update ? size_t(count) * 2 : count;
    if (cur_.size() < n) cur_.resize(n);
}

Tag RecordWriter::value(sqlite3_value* v) {
    const size_t k = at_++;
    Tag t = Tag::Null;
    std::int64_t iv = 0;
    double dv = 0;
    const void* p = nullptr;
    size_t n = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        t = Tag::Int;
        iv = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        t = Tag::Real;
        dv = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT:
        t = Tag::Text;
        p = sqlite3_value_blob(v); // no terminator added, no copy (see putValue)
        n = size_t(sqlite3_value_bytes(v));
        break;
    case SQLITE_BLOB:
        t = Tag::Blob;
        p = sqlite3_value_blob(v);
        n = size_t(sqlite3_value_bytes(v));
        break;
    default:
        break;
    }
    // The writer prefers SameAsOld, then Same, IntDelta, TextPrefix, and only then the absolute
    // form; the reader accepts any of them.
    const Slot* before = has_ && k < prev_.size() ? &prev_[k] : nullptr;
    if (op_ == Op::Update && k >= count_ && cur_[k - count_].equals(t, iv, dv, p, n)) {
        b_.push_back(char(Tag::SameAsOld));
    } else if (before && before->equals(t, iv, dv, p, n)) {
        b_.push_back(char(Tag::Same));
    } else if (before && t == Tag::Int && before->tag == Tag::Int) {
        // Example: the previous 1000 and now 1001 give a delta of 1, zigzag 2, which is the tag
        // byte plus one byte.
        b_.push_back(char(Tag::IntDelta));
        putVarint(b_, zigzag(std::int64_t(std::uint64_t(iv) - std::uint64_t(before->i))));
    } else if (before && t == Tag::Text && before->tag == Tag::Text) {
        const auto* c = static_cast<const char*>(p);
        const size_t most = std::min(n, before->s.size());
        size_t keep = 0;
        while (keep < most && before->s[keep] == c[keep])
            ++keep;
        // The prefix form costs an extra varint for `keep`, so keeping a single byte saves nothing
        // over plain text; from two shared bytes on it is shorter.
        if (keep >= 2) {
            b_.push_back(char(Tag::TextPrefix));
            putVarint(b_, keep);
            putVarint(b_, n - keep);
            b_.append(c + keep, n - keep);
        } else {
            putBytes(b_, t, p, n);
        }
    } else if (t == Tag::Int) {
        putInt(b_, iv);
    } else if (t == Tag::Real) {
        putReal(b_, dv);
    } else if (t == Tag::Text || t == Tag::Blob) {
        putBytes(b_, t, p, n);
    } else {
        putNull(b_);
    }
    // The bytes are copied so that the next record's comparison does not depend on the SQLite
    // value's memory.
    Slot& s = cur_[k];
    s.tag = t;
    s.i = iv;
    s.d = dv;
    if (t == Tag::Text || t == Tag::Blob)
        s.s.assign(static_cast<const char*>(p), n);
    else
        s.s.clear();
    return t;
}

void RecordWriter::end() {
    // what the reader keeps as "the record before": exactly this record's values
    cur_.resize(at_);
    // Swapping reuses the older slots' string storage for the next record instead of allocating.
    std::swap(prev_, cur_);
    has_ = true;
}

} // namespace orv::engine::redo

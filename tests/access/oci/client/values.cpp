// Values between the engine and the caller's buffers, LOB reads and TIMESTAMP descriptors.
#include "testclient.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace testclient {

namespace {

using orv::engine::DateTime;
using orv::engine::Value;

// NUMBER as the server writes it: no zero before the point, positional up to 40 digits.
std::string numberText(double v) {
    char buffer[128];
    // Zero and magnitudes from 1e-40 up to below 1e40 are written positionally, the rest in
    // scientific form. Without a precision, to_chars gives the shortest text that reads back as
    // the same double.
    const bool positional = v == 0 || (std::fabs(v) < 1e40 && std::fabs(v) >= 1e-40);
    auto r = positional ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed)
                        : std::to_chars(buffer, buffer + sizeof buffer, v,
                                        std::chars_format::scientific);
    std::string s(buffer, r.ptr);
    // The exponent letter is upper-cased, so 1e40 ends up as 1E+40.
    for (char& c : s)
        if (c == 'e') c = 'E';
    // The zero before the point is dropped, with or without a sign: 0.25 gives .25 and -0.75 gives
    // -.75.
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    return s;
}

std::string textOf(const Value& v) {
    // The variant's alternatives by index: 1 int64, 2 double, 3 text, 4 DateTime, 5 bytes. Any
    // other index gives an empty text.
    switch (v.v.index()) {
    case 1:
        return std::to_string(std::get<std::int64_t>(v.v));
    case 2:
        return numberText(std::get<double>(v.v));
    case 3:
        return std::get<std::string>(v.v);
    case 4: {
        const auto& d = std::get<DateTime>(v.v);
        char b[40];
        // Dates print as YYYY-MM-DD HH:MI:SS without a fraction, e.g. 1999-12-31 23:59:58.
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                      d.hour, d.minute, d.second);
        return b;
    }
    case 5: {
        const auto& bytes = std::get<orv::engine::Bytes>(v.v);
        // Bytes print as upper-case hex, two digits each: bytes 00 FF 10 give "00FF10".
        static const char hex[] = "0123456789ABCDEF";
        std::string s;
        for (unsigned char c : bytes) {
            s += hex[c >> 4];
            s += hex[c & 15];
        }
        return s;
    }
    default:
        return {};
    }
}

// Integers and doubles convert directly. Text must parse completely as a number, so "12x" and ""
// fail, as does any other alternative.
bool numberOf(const Value& v, double* out) {
    if (v.v.index() == 1) *out = double(std::get<std::int64_t>(v.v));
    else if (v.v.index() == 2) *out = std::get<double>(v.v);
    else if (v.v.index() == 3) {
        const auto& s = std::get<std::string>(v.v);
        auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    } else
        return false;
    return true;
}

DateTime dateOf(const unsigned char* b) {
    DateTime d;
    // Reads the seven-byte DATE layout that writeDefine writes: century and year of century each
    // plus 100, month and day as they are, and the time fields plus 1. Bytes 119 199 12 31 24 60
    // 59 give 1999-12-31 23:59:58.
    d.year = (b[0] - 100) * 100 + (b[1] - 100);
    d.month = b[2];
    d.day = b[3];
    d.hour = b[4] - 1;
    d.minute = b[5] - 1;
    d.second = b[6] - 1;
    return d;
}

// Characters as the server counts them in a CLOB (UTF-16 units); the byte length of the first
// `chars` of them from `from`, and how many fitted within `maxBytes`.
size_t utf16Units(unsigned char lead) {
    // A lead byte from 0xF0 up starts a four-byte sequence, which takes two UTF-16 units; every
    // other character takes one.
    return lead >= 0xF0 ? 2 : 1;
}
size_t sequenceBytes(unsigned char lead) {
    // Gives the length of a UTF-8 sequence from its lead byte: from 0xF0 up 4 bytes, from 0xE0 3,
    // from 0xC0 2, otherwise 1.
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

} // namespace

Value valueOfBind(const Bind& b, int* errorCode) {
    *errorCode = 0;
    // An indicator of -1 means NULL, whatever the buffer holds, and sets no error.
    if (b.indicator && *b.indicator == -1) return {};
    const auto* data = static_cast<const unsigned char*>(b.value);
    // The byte length comes from the caller's length word when one is bound, and from the buffer
    // size otherwise.
    const size_t length = b.length ? *b.length : size_t(b.size);
    switch (b.type) {
    // Integers are accepted only as 8- or 4-byte native values; any other size falls through to
    // 3115.
    case SQLT_INT:
        if (b.size == 8) {
            std::int64_t v;
            std::memcpy(&v, data, 8);
            return Value(v);
        }
        if (b.size == 4) {
            std::int32_t v;
            std::memcpy(&v, data, 4);
            return Value(std::int64_t(v));
        }
        break;
    case SQLT_FLT:
        // Floats are accepted only as 8-byte doubles.
        if (b.size == 8) {
            double v;
            std::memcpy(&v, data, 8);
            return Value(v);
        }
        break;
    case SQLT_CHR:
    case SQLT_LNG:
    case SQLT_AFC:
        if (length == 0) return {}; // an empty text is NULL
        return Value(std::string(reinterpret_cast<const char*>(data), length));
    case SQLT_STR:
        // The text is NUL-terminated: length and size are ignored, and the text runs to the first
        // NUL, so an empty string gives an empty text rather than NULL.
        return Value(std::string(reinterpret_cast<const char*>(data)));
    case SQLT_BIN:
    case SQLT_LBI:
        if (length == 0) return {};
        return Value(orv::engine::Bytes(data, data + length));
    case SQLT_DAT:
        // Seven bytes in the layout dateOf reads.
        return Value(dateOf(data));
    case SQLT_TIMESTAMP: {
        const Timestamp* ts = nullptr;
        // The bind buffer holds a pointer to a Timestamp descriptor, copied out byte by byte. A
        // null pointer falls through to 3115.
        std::memcpy(&ts, data, sizeof ts);
        if (ts) return Value(ts->value);
        break;
    }
    // Unknown types, and sizes not handled above, end here: the result is NULL with code 3115.
    default:
        break;
    }
    *errorCode = 3115;
    return {};
}

bool writeDefine(Define& d, ub4 row, const Value& v) {
    // Each value cell lies row × size bytes into the buffer, so with size 22 row 3 starts at byte
    // 66. The indicator, length and code arrays are optional and indexed by row.
    auto* cell = static_cast<unsigned char*>(d.value) + size_t(d.size) * row;
    sb2* indicator = d.indicators ? d.indicators + row : nullptr;
    ub2* length = d.lengths ? d.lengths + row : nullptr;
    ub2* code = d.codes ? d.codes + row : nullptr;
    // The column code is cleared first, so no code from an earlier fetch into the same row stays.
    if (code) *code = 0;
    // NULL sets the indicator to -1 and the length to 0, and leaves the cell untouched.
    if (v.isNull()) {
        if (indicator) *indicator = -1;
        if (length) *length = 0;
        return true;
    }
    if (indicator) *indicator = 0;
    // Copies at most `room` bytes, records the copied count as the length, and marks truncation
    // with code 1406; the indicator stays 0 even when the value is cut.
    auto putBytes = [&](const std::string& s, size_t room) {
        const size_t n = std::min(s.size(), room);
        std::memcpy(cell, s.data(), n);
        if (length) *length = ub2(n);
        if (n < s.size() && code) *code = 1406;
        return n;
    };
    switch (d.type) {
    case SQLT_INT: {
        std::int64_t i = 0;
        // Other numbers are rounded to nearest with halves away from zero: 2.5 gives 3 and -2.5
        // gives -3. Text that is no number fails.
        if (v.v.index() == 1) {
            i = std::get<std::int64_t>(v.v);
        } else {
            double x = 0;
            if (!numberOf(v, &x)) return false;
            i = std::llround(x);
        }
        // Always writes eight bytes, whatever size the define gave.
        std::memcpy(cell, &i, sizeof i);
        return true;
    }
    case SQLT_FLT:
    case SQLT_BDOUBLE: {
        double x = 0;
        if (!numberOf(v, &x)) return false;
        std::memcpy(cell, &x, sizeof x);
        return true;
    }
    case SQLT_STR: { // text with a terminating NUL
        // One byte of the cell is kept for the NUL: with size 5, "hello" is cut to "hell" with
        // length 4 and code 1406.
        const size_t n = putBytes(textOf(v), size_t(d.size) - 1);
        cell[n] = 0;
        return true;
    }
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_BIN: // RAW: the bytes themselves
        // Bytes are copied as they are; any other value goes as its text, so a number in a CHR
        // define reads as the text numberText gives.
        if (v.v.index() == 5) {
            const auto& b = std::get<orv::engine::Bytes>(v.v);
            putBytes(std::string(b.begin(), b.end()), size_t(d.size));
        } else {
            putBytes(textOf(v), size_t(d.size));
        }
        return true;
    case SQLT_LVC:
    case SQLT_LVB: { // length in front
        std::string s = v.v.index() == 5 ? std::string(std::get<orv::engine::Bytes>(v.v).begin(),
                                                       std::get<orv::engine::Bytes>(v.v).end())
                                         : textOf(v);
        // The length prefix is a native sb4 with the data after it. The data is capped at size
        // minus four bytes without a truncation code, so size 10 holds six bytes.
        const sb4 n = sb4(std::min<size_t>(s.size(), size_t(d.size) - sizeof(sb4)));
        std::memcpy(cell, &n, sizeof n);
        std::memcpy(cell + sizeof n, s.data(), size_t(n));
        return true;
    }
    case SQLT_DAT: {
        // Only a DateTime converts to DATE; anything else is a conversion error.
        if (v.v.index() != 4) return false;
        const auto& t = std::get<DateTime>(v.v);
        // The inverse of dateOf: 2024-02-29 10:11:12 gives 120 124 2 29 11 12 13.
        const unsigned char b[7] = {
            static_cast<unsigned char>(t.year / 100 + 100),
            static_cast<unsigned char>(t.year % 100 + 100), static_cast<unsigned char>(t.month),
            static_cast<unsigned char>(t.day), static_cast<unsigned char>(t.hour + 1),
            static_cast<unsigned char>(t.minute + 1), static_cast<unsigned char>(t.second + 1)};
        std::memcpy(cell, b, 7);
        return true;
    }
    case SQLT_TIMESTAMP: {
        if (v.v.index() != 4) return false;
        Timestamp* ts = nullptr;
        // The cell holds a pointer to a caller-allocated Timestamp descriptor, whose whole value
        // is overwritten.
        std::memcpy(&ts, cell, sizeof ts);
        if (!ts) return false;
        ts->value = std::get<DateTime>(v.v);
        return true;
    }
    case SQLT_CLOB:
    case SQLT_BLOB: {
        Lob* lob = nullptr;
        // The cell holds the LOB locator pointer. The locator's kind follows the define type, and
        // it takes bytes as they are or any other value as text.
        std::memcpy(&lob, cell, sizeof lob);
        if (!lob) return false;
        lob->character = d.type == SQLT_CLOB;
        if (v.v.index() == 5) {
            const auto& b = std::get<orv::engine::Bytes>(v.v);
            lob->data.assign(b.begin(), b.end());
        } else {
            lob->data = textOf(v);
        }
        return true;
    }
    default:
        // Types not listed are a conversion error.
        return false;
    }
}

} // namespace testclient

using namespace testclient;

extern "C" {

sword OCILobGetLength2(void*, void*, void* locator, oraub8* length) {
    auto* lob = static_cast<Lob*>(locator);
    // Returns OCI_INVALID_HANDLE for a null locator, a handle of another kind, or a missing output
    // pointer.
    if (!lob || lob->type != OCI_DTYPE_LOB || !length) return OCI_INVALID_HANDLE;
    // A BLOB's length is its byte count.
    if (!lob->character) {
        *length = lob->data.size();
        return OCI_SUCCESS;
    }
    oraub8 units = 0;
    // A CLOB's length is in UTF-16 units, counted on each byte that is no continuation byte: "a"
    // and "é" count 1 each and 𝄞 counts 2, so "aé𝄞" gives 4.
    for (unsigned char c : lob->data)
        if ((c & 0xC0) != 0x80) units += utf16Units(c);
    *length = units;
    return OCI_SUCCESS;
}

sword OCILobRead2(void*, void*, void* locator, oraub8* byteAmount, oraub8* charAmount,
                  oraub8 offset, void* buffer, oraub8 capacity, ub1, void*, void*, ub2, ub1) {
    auto* lob = static_cast<Lob*>(locator);
    // Offsets start at 1, so an offset of 0 is refused as an invalid handle.
    if (!lob || lob->type != OCI_DTYPE_LOB || !buffer || offset < 1) return OCI_INVALID_HANDLE;
    const std::string& s = lob->data;
    if (!lob->character) {
        // For a BLOB, offset and amount are in bytes. An amount of 0 means up to the end, and the
        // copy is also capped at the buffer capacity; at or past the end nothing is copied and the
        // call returns OCI_NO_DATA.
        const size_t from = std::min<size_t>(size_t(offset - 1), s.size());
        const size_t n = std::min<size_t>({size_t(*byteAmount ? *byteAmount : s.size()),
                                           s.size() - from, size_t(capacity)});
        std::memcpy(buffer, s.data() + from, n);
        *byteAmount = n;
        return n == 0 ? OCI_NO_DATA : OCI_SUCCESS;
    }
    // Offsets and amounts in characters.
    size_t at = 0;
    // Walks whole UTF-8 sequences until offset − 1 UTF-16 units are passed; reading "aé" from
    // offset 2 starts at byte 1.
    for (oraub8 skipped = 0; at < s.size() && skipped < offset - 1;) {
        skipped += utf16Units(static_cast<unsigned char>(s[at]));
        at += sequenceBytes(static_cast<unsigned char>(s[at]));
    }
    // A missing or zero character amount means reading to the end.
    const oraub8 wanted = charAmount && *charAmount ? *charAmount : ~oraub8(0);
    size_t end = at;
    oraub8 chars = 0;
    while (end < s.size() && chars < wanted) {
        const size_t step = sequenceBytes(static_cast<unsigned char>(s[end]));
        // Stops before a character whose bytes would not fit, so the buffer never ends in a cut
        // sequence. With capacity 1, reading "é" copies nothing.
        if (end + step - at > capacity) break;
        chars += utf16Units(static_cast<unsigned char>(s[end]));
        end += step;
    }
    std::memcpy(buffer, s.data() + at, end - at);
    if (byteAmount) *byteAmount = end - at;
    if (charAmount) *charAmount = chars;
    // OCI_NO_DATA when nothing was read, whether at the end or because nothing fitted; both
    // amounts report what was actually copied.
    return end == at ? OCI_NO_DATA : OCI_SUCCESS;
}

sword OCIDateTimeGetDate(void*, void*, const void* datetime, sb2* year, ub1* month, ub1* day) {
    auto* ts = static_cast<const Timestamp*>(datetime);
    // Each accessor checks the descriptor kind first. The year goes out as sb2, and month and day
    // as ub1.
    if (!ts || ts->type != OCI_DTYPE_TIMESTAMP) return OCI_INVALID_HANDLE;
    *year = sb2(ts->value.year);
    *month = ub1(ts->value.month);
    *day = ub1(ts->value.day);
    return OCI_SUCCESS;
}

sword OCIDateTimeGetTime(void*, void*, void* datetime, ub1* hour, ub1* minute, ub1* second,
                         ub4* fraction) {
    // The fraction returned is the stored nanosecond count.
    auto* ts = static_cast<const Timestamp*>(datetime);
    if (!ts || ts->type != OCI_DTYPE_TIMESTAMP) return OCI_INVALID_HANDLE;
    *hour = ub1(ts->value.hour);
    *minute = ub1(ts->value.minute);
    *second = ub1(ts->value.second);
    *fraction = ub4(ts->value.nanosecond);
    return OCI_SUCCESS;
}

sword OCIDateTimeConstruct(void*, void*, void* datetime, sb2 year, ub1 month, ub1 day, ub1 hour,
                           ub1 minute, ub1 second, ub4 fraction, OraText*, size_t) {
    auto* ts = static_cast<Timestamp*>(datetime);
    if (!ts || ts->type != OCI_DTYPE_TIMESTAMP) return OCI_INVALID_HANDLE;
    // Replaces the whole value; the trailing text and length arguments are ignored.
    ts->value = DateTime{year, month, day, hour, minute, second, int(fraction)};
    return OCI_SUCCESS;
}

} // extern "C"

/*
 * Turns the server's description of a select list into column metadata and into fetch buffers.
 * describeColumns reads each column's type, sizes, precision, scale, name and nullability.
 * DefineSet::define picks an external type and width for each column, sizes a batch so all columns
 * fit in about 4 MiB, allocates per-row arrays (plus per-row timestamp or LOB descriptors) and
 * defines them by position on the statement. After each fetch, store reads one row out of those
 * arrays into the row store, converting it by kind.
 */
#include "oci_defines.h"

#include "oci_errors.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace orv::access::oci {

namespace {

// Memory for one batch across all columns, and the batch's bounds in rows.
constexpr qsizetype kBatchBytes = 4 * 1024 * 1024;
// Upper bound for a batch without LOB columns.
constexpr int kMaxBatchRows = 1000;
// LOB columns get smaller batches; storeLob reads each LOB row with calls of its own.
constexpr int kMaxLobBatchRows = 100;
// LONG values are read up to this many bytes (the rest is cut off).
constexpr sb4 kLongBytes = 1024 * 1024;
// NUMBER as text: 40 digits, sign, point and exponent.
constexpr sb4 kNumberText = 64;
// Significant digits a double keeps exactly; longer numbers stay decimal text.
constexpr int kExactDigits = 15;

// NUMBER with scale 0 and precision 1 to 18 always fits a 64-bit integer. Example: NUMBER(10) is
// Integer, while NUMBER(10,2) and plain NUMBER (precision 0) are Float.
FieldType fieldTypeOf(const Described& d) {
    switch (d.type) {
    case SQLT_NUM:
        return (d.scale == 0 && d.precision > 0 && d.precision <= 18) ? FieldType::Integer
                                                                      : FieldType::Float;
    case SQLT_BFLOAT:
    case SQLT_BDOUBLE:
    case SQLT_IBFLOAT:
    case SQLT_IBDOUBLE:
        return FieldType::Float;
    case SQLT_DAT:
    case SQLT_TIMESTAMP:
        return FieldType::DateTime;
    case SQLT_CLOB:
    case SQLT_LNG:
        return FieldType::Memo;
    case SQLT_BLOB:
    case SQLT_BIN:
    case SQLT_LBI:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// T must match the size the client writes for attr; a failing call throws through check.
template <typename T>
T paramAttr(OciLink& link, OCIParam* p, ub4 attr) {
    T value{};
    check(*link.api, link.api->AttrGet(p, OCI_DTYPE_PARAM, &value, nullptr, attr, link.err),
          link.err);
    return value;
}

// Oracle's seven-byte DATE: century and year of century each stored plus 100, then month and day,
// then hour, minute and second each stored plus one. Example: an hour byte of 13 is hour 12.
// Milliseconds are 0.
std::int64_t packDate(const unsigned char* b) {
    const int year = (int(b[0]) - 100) * 100 + (int(b[1]) - 100);
    return PackedDateTime::pack(year, b[2], b[3], b[4] - 1, b[5] - 1, b[6] - 1, 0);
}

} // namespace

std::vector<Described> describeColumns(OciLink& link, OCIStmt* stmt) {
    ub4 count = 0;
    // A statement with no select list reports 0, which yields an empty vector.
    check(*link.api,
          link.api->AttrGet(stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, link.err),
          link.err);
    std::vector<Described> out;
    out.reserve(count);
    // Select-list positions are 1-based.
    for (ub4 i = 1; i <= count; ++i) {
        void* raw = nullptr;
        check(*link.api, link.api->ParamGet(stmt, OCI_HTYPE_STMT, link.err, &raw, i), link.err);
        auto* p = static_cast<OCIParam*>(raw);
        Described d;
        try {
            d.type = paramAttr<ub2>(link, p, OCI_ATTR_DATA_TYPE);
            d.dataSize = paramAttr<ub2>(link, p, OCI_ATTR_DATA_SIZE);
            d.charSize = paramAttr<ub2>(link, p, OCI_ATTR_CHAR_SIZE);
            d.precision = paramAttr<sb2>(link, p, OCI_ATTR_PRECISION);
            d.scale = paramAttr<sb1>(link, p, OCI_ATTR_SCALE);
            OraText* name = nullptr;
            ub4 nameLength = 0;
            check(*link.api,
                  link.api->AttrGet(p, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME,
                                    link.err),
                  link.err);
            d.info.name = QString::fromUtf8(reinterpret_cast<const char*>(name), nameLength);
            d.info.nullable = paramAttr<ub1>(link, p, OCI_ATTR_IS_NULL) != 0;
        } catch (...) {
            link.api->DescriptorFree(p, OCI_DTYPE_PARAM);
            throw;
        }
        link.api->DescriptorFree(p, OCI_DTYPE_PARAM);
        d.info.type = fieldTypeOf(d);
        d.info.timestamp = d.type == SQLT_TIMESTAMP;
        // Character columns report a size in characters, other columns in bytes.
        d.info.size = d.charSize ? d.charSize : d.dataSize;
        d.info.precision = d.precision;
        d.info.scale = d.scale < 0 ? 0 : d.scale; // -127: a NUMBER without a scale
        out.push_back(std::move(d));
    }
    return out;
}

DefineSet::~DefineSet() {
    release();
}

void DefineSet::release() {
    // Only descriptors need freeing by hand; the arrays go with the columns when the vector is
    // cleared.
    for (Column& c : columns_)
        for (void* d : c.descriptors)
            if (d) link_.api->DescriptorFree(d, c.descriptorType);
    columns_.clear();
}

void DefineSet::define(OCIStmt* stmt, const std::vector<Described>& described) {
    // define may run again on the same set; the earlier buffers and descriptors go first.
    release();
    columns_.resize(described.size());
    // Starts at 1 so the division below never divides by zero. Each column then adds its width
    // plus 8 bytes for its per-row indicator, length and code entries.
    qsizetype rowBytes = 1;
    bool lobs = false;
    for (size_t i = 0; i < described.size(); ++i) {
        const Described& d = described[i];
        Column& c = columns_[i];
        auto plain = [&c](Kind kind, ub2 type, sb4 width) {
            c.kind = kind;
            c.type = type;
            c.width = width;
        };
        switch (d.type) {
        case SQLT_NUM:
            // Same rule as fieldTypeOf, so a column described as Integer is fetched into a 64-bit
            // integer.
            if (d.scale == 0 && d.precision > 0 && d.precision <= 18)
                plain(Kind::Integer, SQLT_INT, sb4(sizeof(std::int64_t)));
            else
                plain(Kind::Number, SQLT_STR, kNumberText);
            break;
        case SQLT_BFLOAT:
        case SQLT_BDOUBLE:
        case SQLT_IBFLOAT:
        case SQLT_IBDOUBLE:
            plain(Kind::Double, SQLT_BDOUBLE, sb4(sizeof(double)));
            break;
        case SQLT_DAT:
            plain(Kind::Date, SQLT_DAT, 7);
            break;
        case SQLT_TIMESTAMP:
            // For a timestamp, each row's slot holds a descriptor pointer rather than the value.
            plain(Kind::Timestamp, SQLT_TIMESTAMP, sb4(sizeof(void*)));
            c.descriptorType = OCI_DTYPE_TIMESTAMP;
            break;
        case SQLT_BIN:
            // RAW width comes from the server's byte size, at least 1.
            plain(Kind::Raw, SQLT_BIN, std::max<sb4>(1, d.dataSize));
            break;
        case SQLT_LNG:
            plain(Kind::LongText, SQLT_LVC, kLongBytes + sb4(sizeof(sb4)));
            break;
        case SQLT_LBI:
            plain(Kind::LongRaw, SQLT_LVB, kLongBytes + sb4(sizeof(sb4)));
            break;
        case SQLT_CLOB:
        case SQLT_BLOB:
            plain(d.type == SQLT_CLOB ? Kind::Clob : Kind::Blob, d.type,
                  sb4(sizeof(void*)));
            c.descriptorType = OCI_DTYPE_LOB;
            lobs = true;
            break;
        default: {
            // Text arrives in UTF-8: up to four bytes for each character of the column.
            const sb4 chars = d.charSize ? d.charSize : d.dataSize;
            // Example: VARCHAR2(10) needs 40 bytes but gets the minimum of 64; 10000 characters
            // would need 40000 and is capped at 32767.
            plain(Kind::Text, SQLT_CHR, std::clamp<sb4>(chars * 4, 64, 32767));
            break;
        }
        }
        rowBytes += c.width + 8;
    }
    // Example: one VARCHAR2(100 CHAR) column gives width 400 and rowBytes 1 + 408 = 409. 4194304 /
    // 409 = 10255, which is clamped to 1000 rows.
    batchRows_ = int(std::clamp<qsizetype>(kBatchBytes / rowBytes, 1,
                                           lobs ? kMaxLobBatchRows : kMaxBatchRows));

    for (size_t i = 0; i < columns_.size(); ++i) {
        Column& c = columns_[i];
        // One contiguous block per column; row `at` begins at width * at.
        c.data = std::make_unique<char[]>(size_t(c.width) * size_t(batchRows_));
        c.indicators = std::make_unique<sb2[]>(size_t(batchRows_));
        c.lengths = std::make_unique<ub2[]>(size_t(batchRows_));
        c.codes = std::make_unique<ub2[]>(size_t(batchRows_));
        if (c.descriptorType) {
            c.descriptors.assign(size_t(batchRows_), nullptr);
            for (void*& desc : c.descriptors)
                check(*link_.api,
                      link_.api->DescriptorAlloc(link_.env, &desc, c.descriptorType, 0, nullptr),
                      link_.err);
            // For descriptor types the define buffer is the array of descriptor pointers, one per
            // row.
            std::memcpy(c.data.get(), c.descriptors.data(), sizeof(void*) * size_t(batchRows_));
        }
        // LONG values carry their length in front; a ub2 length could not hold it.
        const bool prefixed = c.type == SQLT_LVC || c.type == SQLT_LVB;
        OCIDefine* handle = nullptr;
        check(*link_.api,
              link_.api->DefineByPos(stmt, &handle, link_.err, ub4(i + 1), c.data.get(), c.width,
                                     c.type, c.indicators.get(),
                                     prefixed ? nullptr : c.lengths.get(), c.codes.get(),
                                     OCI_DEFAULT),
              link_.err);
    }
}

// Counts significant digits, skipping leading zeros, and trailing zeros of a fraction. Text that
// is a whole integer and parses fully into int64 becomes an integer. Otherwise, with up to 15
// digits, it becomes a double; anything else stays text. Example: "123.4500" has 5 digits and
// becomes a double; "12345678901234567890" overflows int64 and, at 20 digits, stays text.
void DefineSet::storeNumber(const char* text, int column, RowStore& rows) {
    std::string s(text);
    bool integral = true;
    int digits = 0, pendingZeros = 0;
    bool leading = true, fraction = false;
    for (char& ch : s) {
        if (ch == ',') ch = '.'; // a session may use a comma as decimal character
        if (ch == '.' || ch == 'E' || ch == 'e') integral = false;
        if (ch == '.') fraction = true;
        // Exponent digits are not counted as significant.
        if (ch == 'E' || ch == 'e') break;
        if (ch < '0' || ch > '9') continue;
        if (ch == '0' && leading) continue;
        leading = false;
        if (ch == '0') {
            ++pendingZeros; // zeros count only when a digit follows
        } else {
            digits += pendingZeros + 1;
            pendingZeros = 0;
        }
    }
    if (!fraction) digits += pendingZeros; // trailing zeros of a whole number are significant
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (integral) {
        std::int64_t v = 0;
        const auto r = std::from_chars(first, last, v);
        // Requires the whole text consumed; an out-of-range value fails through ec.
        if (r.ec == std::errc() && r.ptr == last) {
            rows.setInteger(column, v);
            return;
        }
    }
    if (digits <= kExactDigits) {
        double v = 0;
        const auto r = std::from_chars(first, last, v);
        if (r.ec == std::errc() && r.ptr == last) {
            rows.setFloat(column, v);
            return;
        }
    }
    // Exact decimal text, with the zero the server leaves out before a point.
    const size_t point = s.find('.');
    if (point == 0 || (point == 1 && s[0] == '-')) s.insert(point, 1, '0');
    rows.setText(column, s.data(), qsizetype(s.size()));
}

void DefineSet::storeLob(Column& c, int at, int column, RowStore& rows) {
    // The locator for row `at` was filled by the fetch.
    auto* locator = static_cast<OCILobLocator*>(c.descriptors[size_t(at)]);
    oraub8 length = 0;
    check(*link_.api, link_.api->LobGetLength2(link_.svc, link_.err, locator, &length), link_.err);
    // An empty LOB is stored as an empty value, not as NULL.
    if (length == 0) {
        if (c.kind == Kind::Clob)
            rows.setText(column, "", 0);
        else
            rows.setBytes(column, "", 0);
        return;
    }
    // A CLOB's length is in characters: four bytes each at most in UTF-8.
    const oraub8 capacity = c.kind == Kind::Clob ? length * 4 : length;
    std::string buffer(size_t(capacity), '\0');
    // The read amount is in bytes for a BLOB and in characters for a CLOB. The whole LOB is read
    // in one piece from offset 1, and bytes receives the count actually read.
    oraub8 bytes = c.kind == Kind::Clob ? 0 : length;
    oraub8 chars = c.kind == Kind::Clob ? length : 0;
    check(*link_.api,
          link_.api->LobRead2(link_.svc, link_.err, locator, &bytes, &chars, 1, buffer.data(),
                              capacity, OCI_ONE_PIECE, nullptr, nullptr, 0, SQLCS_IMPLICIT),
          link_.err);
    if (c.kind == Kind::Clob)
        rows.setText(column, buffer.data(), qsizetype(bytes));
    else
        rows.setBytes(column, buffer.data(), qsizetype(bytes));
}

void DefineSet::store(int at, RowStore& rows) {
    // The row is added first; NULL cells are then left unset.
    rows.addRow();
    // Only as many columns as both the defines and the store hold are filled.
    const int n = std::min(int(columns_.size()), rows.columns());
    for (int i = 0; i < n; ++i) {
        Column& c = columns_[size_t(i)];
        if (c.indicators[at] == -1) continue; // NULL
        const char* cell = c.data.get() + size_t(c.width) * size_t(at);
        switch (c.kind) {
        case Kind::Integer: {
            std::int64_t v;
            // memcpy reads the value without any alignment or aliasing assumption about the char
            // buffer.
            std::memcpy(&v, cell, sizeof v);
            rows.setInteger(i, v);
            break;
        }
        case Kind::Number:
            storeNumber(cell, i, rows);
            break;
        case Kind::Double: {
            double v;
            std::memcpy(&v, cell, sizeof v);
            rows.setFloat(i, v);
            break;
        }
        case Kind::Text:
            // The client sets each row's length in the lengths array.
            rows.setText(i, cell, c.lengths[at]);
            break;
        case Kind::Raw:
            rows.setBytes(i, cell, c.lengths[at]);
            break;
        case Kind::Date:
            rows.setDateTime(i, packDate(reinterpret_cast<const unsigned char*>(cell)));
            break;
        case Kind::Timestamp: {
            auto* ts = static_cast<OCIDateTime*>(c.descriptors[size_t(at)]);
            sb2 year = 0;
            ub1 month = 0, day = 0, hour = 0, minute = 0, second = 0;
            ub4 fraction = 0;
            check(*link_.api,
                  link_.api->DateTimeGetDate(link_.env, link_.err, ts, &year, &month, &day),
                  link_.err);
            check(*link_.api,
                  link_.api->DateTimeGetTime(link_.env, link_.err, ts, &hour, &minute, &second,
                                             &fraction),
                  link_.err);
            // The fraction is in nanoseconds; dividing by 1000000 gives milliseconds. Example:
            // 123456789 becomes 123.
            rows.setDateTime(i, PackedDateTime::pack(year, month, day, hour, minute, second,
                                                     int(fraction / 1000000)));
            break;
        }
        case Kind::LongText:
        case Kind::LongRaw: {
            sb4 length = 0;
            std::memcpy(&length, cell, sizeof length);
            // The prefixed length is clamped to the buffer's capacity, so a cut-off LONG stays in
            // bounds, and a negative value becomes 0.
            length = std::clamp<sb4>(length, 0, c.width - sb4(sizeof(sb4)));
            if (c.kind == Kind::LongText)
                rows.setText(i, cell + sizeof(sb4), length);
            else
                rows.setBytes(i, cell + sizeof(sb4), length);
            break;
        }
        case Kind::Clob:
        case Kind::Blob:
            storeLob(c, at, i, rows);
            break;
        }
    }
}

} // namespace orv::access::oci

#include "oci_binds.h"

#include "oci_errors.h"

#include <QDateTime>
#include <cstring>
#include <limits>

namespace orv::access::oci {

namespace {

// Beyond these the server takes text and bytes as LONG / LONG RAW binds, which reach CLOB, BLOB
// and PL/SQL variables alike.
constexpr int kMaxVarchar = 4000;
constexpr int kMaxRaw = 2000;

template <typename T> QByteArray bytesOf(T v) {
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// DATE's seven bytes: century and year of century (each +100), month, day, hour, minute and
// second (each +1).
QByteArray oracleDate(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    const int year = d.year();
    const unsigned char b[7] = {static_cast<unsigned char>(year / 100 + 100),
                                static_cast<unsigned char>(year % 100 + 100),
                                static_cast<unsigned char>(d.month()),
                                static_cast<unsigned char>(d.day()),
                                static_cast<unsigned char>(t.hour() + 1),
                                static_cast<unsigned char>(t.minute() + 1),
                                static_cast<unsigned char>(t.second() + 1)};
    return QByteArray(reinterpret_cast<const char*>(b), 7);
}

} // namespace

BindSet::~BindSet() {
    clear();
}

void BindSet::clear() {
    for (Value& v : values_)
        freeTimestamp(v);
    values_.clear();
}

void BindSet::freeTimestamp(Value& v) {
    if (v.timestamp) link_.api->DescriptorFree(v.timestamp, OCI_DTYPE_TIMESTAMP);
    v.timestamp = nullptr;
}

void BindSet::set(const QString& name, const QVariant& value) {
    const QByteArray placeholder = ':' + name.toUpper().toUtf8();
    Value* target = nullptr;
    for (Value& v : values_)
        if (v.placeholder == placeholder) target = &v;
    if (!target) {
        values_.emplace_back();
        target = &values_.back();
        target->placeholder = placeholder;
    }
    convert(*target, value);
}

void BindSet::convert(Value& v, const QVariant& value) {
    freeTimestamp(v);
    v.indicator = 0;
    v.handle = nullptr;
    if (!value.isValid() || value.isNull()) {
        v.type = SQLT_CHR;
        v.data = QByteArray(1, '\0');
        v.indicator = -1;
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        v.type = SQLT_INT;
        v.data = bytesOf<std::int64_t>(value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        v.type = SQLT_INT;
        v.data = bytesOf<std::int64_t>(value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() <= quint64(std::numeric_limits<std::int64_t>::max())) {
            v.type = SQLT_INT;
            v.data = bytesOf<std::int64_t>(std::int64_t(value.toULongLong()));
        } else {
            v.type = SQLT_FLT;
            v.data = bytesOf<double>(double(value.toULongLong()));
        }
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        v.type = SQLT_FLT;
        v.data = bytesOf<double>(value.toDouble());
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time().msec() == 0) {
            v.type = SQLT_DAT;
            v.data = oracleDate(dt);
            return;
        }
        // Fractions of a second need a TIMESTAMP.
        void* desc = nullptr;
        check(*link_.api,
              link_.api->DescriptorAlloc(link_.env, &desc, OCI_DTYPE_TIMESTAMP, 0, nullptr),
              link_.err);
        v.timestamp = static_cast<OCIDateTime*>(desc);
        check(*link_.api,
              link_.api->DateTimeConstruct(
                  link_.env, link_.err, v.timestamp, sb2(dt.date().year()), ub1(dt.date().month()),
                  ub1(dt.date().day()), ub1(dt.time().hour()), ub1(dt.time().minute()),
                  ub1(dt.time().second()), ub4(dt.time().msec()) * 1000000u, nullptr, 0),
              link_.err);
        v.type = SQLT_TIMESTAMP;
        v.data = QByteArray(reinterpret_cast<const char*>(&v.timestamp), sizeof v.timestamp);
        return;
    }
    case QMetaType::QByteArray:
        v.data = value.toByteArray();
        v.type = v.data.size() > kMaxRaw ? SQLT_LBI : SQLT_BIN;
        return;
    default:
        v.data = value.toString().toUtf8();
        v.type = v.data.size() > kMaxVarchar ? SQLT_LNG : SQLT_CHR;
        return;
    }
}

void BindSet::bindAll(OCIStmt* stmt, const QByteArray& sqlUtf8) {
    for (Value& v : values_) {
        // The descriptor's address is the value of a TIMESTAMP bind.
        void* data = v.timestamp ? static_cast<void*>(&v.timestamp) : v.data.data();
        const sb4 size = v.timestamp ? sb4(sizeof v.timestamp) : sb4(v.data.size());
        check(*link_.api,
              link_.api->BindByName(stmt, &v.handle, link_.err,
                                    reinterpret_cast<const OraText*>(v.placeholder.constData()),
                                    sb4(v.placeholder.size()), data, size, v.type, &v.indicator,
                                    nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
              link_.err, ErrorSite{stmt, &sqlUtf8});
    }
}

} // namespace orv::access::oci

#include "orv/access/error.h"

#include "driver.h"

#include <atomic>

namespace orv::access {

DatabaseError::DatabaseError(int code, const QString& message, int offset)
    : code_(code), message_(message), offset_(offset), utf8_(message.toStdString()) {}

QString formatOraMessage(int code, const QString& text) {
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

void failOnCompilationWarning(const Cursor& cursor) {
    if (cursor.successInfo() != kCompilationErrorCode) return;
    throw DatabaseError(kCompilationErrorCode,
                        formatOraMessage(kCompilationErrorCode,
                                         QStringLiteral("success with compilation error")));
}

quint64 Driver::nextSerial() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}

int Driver::charOffset(const QByteArray& utf8, int byteOffset) {
    if (byteOffset < 0) return -1;
    if (byteOffset >= utf8.size()) return QString::fromUtf8(utf8).size();
    // Step back to the first byte of the character the offset falls in.
    int at = byteOffset;
    while (at > 0 && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80)
        --at;
    return QString::fromUtf8(utf8.constData(), at).size();
}

} // namespace orv::access

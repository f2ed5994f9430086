#include "orv/access/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orv::access {

namespace {

// Values with a few decimals (amounts, rates) without the scientific round trip: when
// value * 10^k rounds to an integer N below 10^15, value lies within half a unit of the last of
// 15 significant digits of N / 10^k, so those are its digits. 0 when no such k up to 6.
int shortDecimalChars(double value, char* buf) {
    static constexpr double kScale[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    for (int k = 1; k <= 6; ++k) {
        const double r = value * kScale[k - 1];
        if (!(std::abs(r) < 1e15)) return 0;
        if (r != std::trunc(r)) continue;
        long long n = static_cast<long long>(r);
        int o = 0;
        if (n < 0) {
            buf[o++] = '-';
            n = -n;
        }
        char digits[24];
        int d = int(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
        int scale = k;
        while (scale > 0 && digits[d - 1] == '0') { // 0.5 computed as 50 / 100
            --d;
            --scale;
        }
        const int whole = d - scale;
        if (whole <= 0) {
            buf[o++] = '0';
            buf[o++] = '.';
            for (int i = whole; i < 0; ++i)
                buf[o++] = '0';
            for (int i = 0; i < d; ++i)
                buf[o++] = digits[i];
        } else {
            for (int i = 0; i < d; ++i) {
                if (i == whole) buf[o++] = '.';
                buf[o++] = digits[i];
            }
        }
        return o;
    }
    return 0;
}

// numberText's characters into buf (64 bytes are enough); returns their count.
int numberChars(double value, char* buf) {
    if (std::isnan(value)) return int(std::strlen(std::strcpy(buf, "Nan")));
    if (std::isinf(value)) return int(std::strlen(std::strcpy(buf, value < 0 ? "-~" : "~")));
    if (value == 0) return int(std::strlen(std::strcpy(buf, "0")));
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return int(std::to_chars(buf, buf + 64, static_cast<long long>(value)).ptr - buf);
    if (const int n = shortDecimalChars(value, buf)) return n;
    // 15 significant digits: what a double holds exactly in decimal, so 0.1 + 0.2 reads 0.3.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* const end = r.ptr;
    const char* e = std::find(p, end, 'e');
    char digits[20];
    int n = 0;
    for (const char* q = p; q < e; ++q)
        if (*q != '.') digits[n++] = *q;
    while (n > 1 && digits[n - 1] == '0')
        --n;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    int o = 0;
    if (negative) buf[o++] = '-';
    if (exponent >= 38 || exponent < -20) {
        buf[o++] = digits[0];
        if (n > 1) {
            buf[o++] = '.';
            for (int i = 1; i < n; ++i)
                buf[o++] = digits[i];
        }
        o += std::snprintf(buf + o, 16, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else if (exponent < 0) {
        buf[o++] = '0';
        buf[o++] = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            buf[o++] = '0';
        for (int i = 0; i < n; ++i)
            buf[o++] = digits[i];
    } else if (n <= exponent + 1) {
        for (int i = 0; i < n; ++i)
            buf[o++] = digits[i];
        for (int i = n; i < exponent + 1; ++i)
            buf[o++] = '0';
    } else {
        for (int i = 0; i < n; ++i) {
            if (i == exponent + 1) buf[o++] = '.';
            buf[o++] = digits[i];
        }
    }
    return o;
}

} // namespace

QString numberText(double value) {
    char buf[64];
    return QString::fromLatin1(buf, numberChars(value, buf));
}

void appendNumberText(double value, QByteArray& out) {
    char buf[64];
    out.append(buf, numberChars(value, buf));
}

namespace {

const char* const kMonths[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                               "MAY",       "JUNE",     "JULY",     "AUGUST",
                               "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
const char* const kDays[] = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                             "FRIDAY", "SATURDAY", "SUNDAY"};

// Upper, capitalised or lower case after the case of the mask element, as the server does.
QString cased(const QString& upperWord, const QString& maskElement) {
    if (maskElement.size() > 1 && maskElement[0].isUpper() && maskElement[1].isUpper())
        return upperWord;
    if (maskElement[0].isUpper()) return upperWord.left(1) + upperWord.mid(1).toLower();
    return upperWord.toLower();
}

QString padded(qint64 n, int width, bool fill) {
    return fill ? QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')) : QString::number(n);
}

} // namespace

QString dateText(const QDateTime& value, const QString& oracleMask, bool withFraction) {
    if (!value.isValid()) return {};
    const QDate d = value.date();
    const QTime t = value.time();
    if (oracleMask.trimmed().isEmpty()) {
        QString out = d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                      t.toString(QStringLiteral("HH:mm:ss"));
        if (withFraction && t.msec() != 0)
            out += u'.' + QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
        return out;
    }
    const QString& m = oracleMask;
    const QString up = m.toUpper();
    QString out;
    bool fill = true; // FM switches padding off and on again
    int i = 0;
    auto take = [&](const char* token) {
        const QLatin1StringView tok(token);
        if (QStringView(up).mid(i).startsWith(tok)) {
            i += int(tok.size());
            return true;
        }
        return false;
    };
    while (i < m.size()) {
        const int at = i;
        if (m[i] == u'"') {
            const int close = int(m.indexOf(u'"', i + 1));
            out += m.mid(i + 1, (close < 0 ? m.size() : close) - i - 1);
            i = close < 0 ? int(m.size()) : close + 1;
        } else if (take("FM")) {
            fill = !fill;
        } else if (take("YYYY") || take("RRRR") || take("SYYYY")) {
            out += padded(d.year(), 4, fill);
        } else if (take("YYY")) {
            out += padded(d.year() % 1000, 3, fill);
        } else if (take("YY") || take("RR")) {
            out += padded(d.year() % 100, 2, fill);
        } else if (take("MONTH")) {
            QString name = cased(QString::fromLatin1(kMonths[d.month() - 1]), m.mid(at, 2));
            out += fill ? name.leftJustified(9) : name;
        } else if (take("MON")) {
            out += cased(QString::fromLatin1(kMonths[d.month() - 1]).left(3), m.mid(at, 2));
        } else if (take("MM")) {
            out += padded(d.month(), 2, fill);
        } else if (take("DDD")) {
            out += padded(d.dayOfYear(), 3, fill);
        } else if (take("DAY")) {
            QString name = cased(QString::fromLatin1(kDays[d.dayOfWeek() - 1]), m.mid(at, 2));
            out += fill ? name.leftJustified(9) : name;
        } else if (take("DY")) {
            out += cased(QString::fromLatin1(kDays[d.dayOfWeek() - 1]).left(3), m.mid(at, 2));
        } else if (take("DD")) {
            out += padded(d.day(), 2, fill);
        } else if (take("D")) {
            out += QString::number(d.dayOfWeek() % 7 + 1); // Sunday is 1
        } else if (take("HH24")) {
            out += padded(t.hour(), 2, fill);
        } else if (take("HH12") || take("HH")) {
            const int h = t.hour() % 12;
            out += padded(h == 0 ? 12 : h, 2, fill);
        } else if (take("MI")) {
            out += padded(t.minute(), 2, fill);
        } else if (take("SSSSS")) {
            out += padded(t.msecsSinceStartOfDay() / 1000, 5, fill);
        } else if (take("SS")) {
            out += padded(t.second(), 2, fill);
        } else if (take("FF")) {
            int digits = 6;
            if (i < m.size() && m[i].isDigit() && m[i] != u'0') digits = m[i++].digitValue();
            const QString ms = QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
            out += (ms + QString(6, u'0')).left(digits);
        } else if (take("A.M.") || take("P.M.")) {
            const QString v = t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M.");
            out += m[at].isUpper() ? v : v.toLower();
        } else if (take("AM") || take("PM")) {
            const QString v = t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            out += m[at].isUpper() ? v : v.toLower();
        } else {
            out += m[i++];
        }
    }
    return out;
}

} // namespace orv::access

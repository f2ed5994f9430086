#include "orv/access/format.h"

#include <cmath>
#include <cstdio>

namespace orv::access {

QString numberText(double value) {
    if (std::isnan(value)) return QStringLiteral("Nan");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-~") : QStringLiteral("~");
    if (value == 0) return QStringLiteral("0");
    // 15 significant digits: what a double holds exactly in decimal, so 0.1 + 0.2 reads 0.3.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const QString s = QString::fromLatin1(buf);
    const int e = int(s.indexOf(u'e'));
    const bool negative = s.startsWith(u'-');
    QString digits = s.left(e).remove(u'-').remove(u'.');
    int exponent = s.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out;
    if (exponent >= 38 || exponent < -20) {
        out = digits.left(1);
        if (digits.size() > 1) out += u'.' + digits.mid(1);
        out += QStringLiteral("E%1%2")
                   .arg(exponent < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                   .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    } else if (exponent < 0) {
        out = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    } else if (digits.size() <= exponent + 1) {
        out = digits + QString(exponent + 1 - int(digits.size()), u'0');
    } else {
        out = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
    return negative ? u'-' + out : out;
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

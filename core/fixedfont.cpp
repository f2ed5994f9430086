#include "core/fixedfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

bool IsFixedPitch(const QFont& font) {
    const QFontMetricsF m(font);
    const qreal w = m.horizontalAdvance(QLatin1Char('M'));
    if (w <= 0) return false;
    for (QChar c : QStringLiteral("il.W0 _|m"))
        if (!qFuzzyCompare(m.horizontalAdvance(c), w)) return false;
    return true;
}

QFont FixedPitchFont(const QString& preferred, int pointSize, bool bold) {
    auto make = [&](const QString& family) {
        QFont f(family);
        if (pointSize > 0) f.setPointSize(pointSize);
        f.setStyleHint(QFont::Monospace);
        f.setBold(bold);
        return f;
    };
    const QStringList candidates{preferred,          QStringLiteral("Courier New"),
                                 QStringLiteral("DejaVu Sans Mono"),
                                 QStringLiteral("Liberation Mono"),
                                 QStringLiteral("Noto Sans Mono")};
    for (const QString& family : candidates) {
        if (family.isEmpty()) continue;
        QFont f = make(family);
        if (IsFixedPitch(f)) return f;
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (pointSize > 0) f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

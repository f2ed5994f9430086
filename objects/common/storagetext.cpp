/*
 * Builds a STORAGE clause from the panel's choice, one setting per line; numbers of 0 or below are
 * left out.
 */
#include "objects/common/storagetext.h"

QString StorageText(const TStorageChoice& st) {
    const QChar lf = QLatin1Char('\n');
    QString s = QStringLiteral("(");
    // Only INITIAL and NEXT pass a unit. Example: Initial 64 with unit K and MinExtents 1 give
    // "(INITIAL 64 K", LF, "MINEXTENTS 1", LF, ")".
    auto piece = [&](const char* word, qint64 v, const QString& unit = QString()) {
        if (v <= 0) return;
        s += QLatin1String(word) + QLatin1Char(' ') + QString::number(v);
        if (!unit.isNull()) s += QLatin1Char(' ') + unit;
        s += lf;
    };
    piece("INITIAL", st.Initial, st.InitialUnit);
    piece("NEXT", st.Next, st.NextUnit);
    piece("MINEXTENTS", st.MinExtents);
    piece("MAXEXTENTS", st.MaxExtents);
    piece("PCTINCREASE", st.PctIncrease);
    piece("FREELISTS", st.FreeLists);
    piece("FREELIST GROUPS", st.FreeListGroups);
    // The pool comes last, with no line feed before ")".
    if (!st.BufferPool.trimmed().isEmpty())
        s += QStringLiteral("BUFFER_POOL ") + st.BufferPool.trimmed();
    return s + QLatin1Char(')');
}

/*
 * Gives index access to the twelve storage texts of TStorageClause and writes them into DDL lines.
 * kFields holds the member pointers in the order of the dictionary query's columns, so field,
 * setField and ReadStorageFields all map position i to the same member. Reordering kFields changes
 * which column fills which text. The table and index writers both append StorageExtentLines after
 * their block attributes.
 */
#include "core/managers/storage.h"

#include "orv/access/query.h"

#include <algorithm>

namespace {
// The order is PCTFREE, PCTUSED, INITRANS, MAXTRANS, extents, free lists and buffer pool, the same
// as the select lists in StorageDefaultsSql and the storage columns of LoadPartitionsSql.
QString TStorageClause::*const kFields[12] = {
    &TStorageClause::PctFree,    &TStorageClause::PctUsed,        &TStorageClause::IniTrans,
    &TStorageClause::MaxTrans,   &TStorageClause::Initial,        &TStorageClause::Next,
    &TStorageClause::MinExtents, &TStorageClause::MaxExtents,     &TStorageClause::PctIncrease,
    &TStorageClause::FreeLists,  &TStorageClause::FreeListGroups, &TStorageClause::BufferPool};
} // namespace

QString TStorageClause::field(int i) const {
    // An index outside 0..11 gives an empty text rather than reading past the array.
    return i >= 0 && i < 12 ? this->*kFields[i] : QString();
}

void TStorageClause::setField(int i, const QString& value) {
    if (i >= 0 && i < 12) this->*kFields[i] = value;
}

void ReadStorageFields(TStorageClause& storage, const orv::access::Query& query, int count) {
    // Reads no more than the row has, the clause holds or the caller asks for. For example, count
    // 4 on a four-column row sets only PctFree through MaxTrans, and the rest stay empty.
    const int n = std::min({count, 12, query.fieldCount()});
    for (int i = 0; i < n; ++i)
        storage.setField(i, query.asString(i));
}

QStringList StorageExtentLines(const TStorageClause& s) {
    // The texts are pasted in as they are. The two blanks before NEXT and the indents of the
    // following lines are part of the layout.
    return {QStringLiteral(" STORAGE (INITIAL ") + s.Initial + QStringLiteral("  NEXT ") + s.Next,
            QStringLiteral("          MINEXTENTS ") + s.MinExtents +
                QStringLiteral(" MAXEXTENTS ") + s.MaxExtents,
            QStringLiteral("          PCTINCREASE ") + s.PctIncrease +
                QStringLiteral(" FREELISTS ") + s.FreeLists + QStringLiteral(" FREELIST GROUPS ") +
                s.FreeListGroups,
            QStringLiteral("          BUFFER_POOL ") + s.BufferPool + QLatin1Char(')')};
}

QStringList TableStorageLines(const TStorageClause& s, bool partitioned) {
    QStringList out;
    if (!s.Filled) return out;
    // A blank value (PCTUSED under automatic segment space management, say) would leave a keyword
    // without its number, which no server accepts, so it is left out like a zero.
    const auto add = [&out](const char* keyword, const QString& value) {
        // "0", "" and "   " are dropped and "10" gives " PCTFREE 10". The test is textual, so "00"
        // would still be written.
        if (value != QLatin1String("0") && !value.trimmed().isEmpty())
            out.append(QLatin1Char(' ') + QLatin1String(keyword) + QLatin1Char(' ') + value);
    };
    add("PCTFREE", s.PctFree);
    add("PCTUSED", s.PctUsed);
    add("INITRANS", s.IniTrans);
    add("MAXTRANS", s.MaxTrans);
    // A partitioned table gets only the block attributes here.
    if (!partitioned) out += StorageExtentLines(s);
    return out;
}

QStringList IndexStorageLines(const TStorageClause& s) {
    QStringList out;
    if (!s.Filled) return out;
    // All three block attributes go on one line, whatever their values.
    out.append(QStringLiteral(" PCTFREE ") + s.PctFree + QStringLiteral(" INITRANS ") + s.IniTrans +
               QStringLiteral(" MAXTRANS ") + s.MaxTrans);
    out += StorageExtentLines(s);
    return out;
}

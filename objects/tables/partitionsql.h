// The partition statements of the table window, composed without widgets: the partition clause
// of a planned table, and adding and dropping a partition of an existing one.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace PartitionSql {

enum class Type { Range, Hash, List };
QString TypeName(Type type); // RANGE, HASH, LIST

// One row of the partition frame's list.
struct Planned {
    QString Name;
    QString Type; // RANGE, HASH, LIST
    QString Columns;
    QString Value;
    QString Tablespace; // empty: none
};

// "  PARTITION BY TYPE(COLUMNS) (", one line per partition written by the first row's type, the
// last without its comma, "  )"; nothing for no rows.
QStringList PartitionClause(const QList<Planned>& rows);

// What the frame's controls give for a new partition; an error is the red message.
struct AddChoice {
    QString error;
    Planned row;
};
AddChoice Choose(Type type, const QString& name, const QString& columns, bool maxValue,
                 const QString& value, const QString& tablespace);

QString Add(const QString& owner, const QString& table, const Planned& partition);
QString Drop(const QString& owner, const QString& table, const QString& partition);

} // namespace PartitionSql

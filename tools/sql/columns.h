// COLUMN settings: how a query column is shown and which substitution variable it feeds.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace orv::tools {

struct ColumnSetting {
    QString newValue; // NEW_VALUE / OLD_VALUE: the variable set from the column's last row
    bool noPrint = false;
    QString heading; // empty: the column's name
    int width = 0;   // FORMAT An
    QString nullText;
    bool hasNullText = false;
};

class ColumnSettings {
public:
    // The words after COLUMN; false with *error set on an unknown option.
    bool apply(const QStringList& words, QString* error);
    // COLUMN name alone: its settings as SQL*Plus lists them; empty when it has none.
    QString describe(const QString& name) const;
    void clear() { columns_.clear(); }
    // The setting of a result column (its name as the query gives it), or null.
    const ColumnSetting* find(const QString& name) const;

private:
    QHash<QString, ColumnSetting> columns_; // upper-case names
};

} // namespace orv::tools

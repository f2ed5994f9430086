// The partition frame: the partition list of a table (planned ones in the designer, the table's
// own in the table window) and the editor of one new partition. The hosting window decides what
// Add and Drop do.
#pragma once

#include "objects/tables/partitionsql.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TRadioGroup;

class TPartitionsF : public QWidget {
    Q_OBJECT
public:
    explicit TPartitionsF(const QString& instanceName, QWidget* parent = nullptr);

    TRadioGroup* rgPartitionType; // By range, By hash, By list
    QLineEdit* ledPartitionName;
    QLineEdit* ledPartitionColumns;
    QGroupBox* gbRange;
    QLineEdit* ledValue;
    QCheckBox* cbMaxvalue;
    QTreeWidget* lvPartTablespace;
    QPushButton* spbnAddModify;
    QPushButton* spbnDrop;
    QTreeWidget* lvPartitions; // PARTITION, TYPE, COLUMN(S), VALUE, TABLESPACE

    // The new partition from the editor, or the red message.
    PartitionSql::AddChoice choice() const;
    // Appends a planned row unless one of that name (trimmed) is there; false when it is.
    bool plan(const PartitionSql::Planned& row);
    QList<PartitionSql::Planned> rows() const;
    void setRows(const QList<PartitionSql::Planned>& rows);
    void setTablespaces(const QStringList& names);
    // The selected row's partition name; empty when none.
    QString selectedPartition() const;

signals:
    void addRequested();
    void dropRequested();

private:
    void typeChanged();
};

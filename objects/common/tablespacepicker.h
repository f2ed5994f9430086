// A check box "Tablespace" with the list of the database's tablespaces of one kind, filled when
// it is checked and emptied when it is not.
#pragma once

#include <QWidget>

class QCheckBox;
class QTreeWidget;
class TOrabase;

class TTablespacePicker : public QWidget {
    Q_OBJECT
public:
    // kind as TablespaceNames: 0 all, 1 TEMPORARY, 2 PERMANENT.
    TTablespacePicker(TOrabase* database, int kind, QWidget* parent = nullptr);

    QCheckBox* cbStorageTablespace;
    QTreeWidget* lvStorageTablespace;

    // The selected tablespace while the box is checked; empty otherwise.
    QString selectedTablespace() const;
    void reset(); // unchecked and empty

private:
    void fill(bool checked);
    TOrabase* database_;
    int kind_;
};

// The column-list frame: the list of a table's columns and the editor of one column. The
// designer builds a new table with it; the structure page of an existing table reuses it
// (instance name "StrucFrame"), taking the add/modify button for its own statements.
#pragma once

#include "objects/tables/tablesql.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

class TTableFrameF : public QWidget {
    Q_OBJECT
public:
    explicit TTableFrameF(const QString& instanceName, QWidget* parent = nullptr);

    QTreeWidget* lvAddColumn;
    QLineEdit* edFieldName;
    QComboBox* cbFieldType;
    QLabel* lLength;
    QSpinBox* seFieldLength;
    QLabel* lColScale;
    QSpinBox* seFieldScale;
    QCheckBox* cbNotNullable;
    QLineEdit* ledDefault;
    QPlainTextEdit* meComment;
    QPushButton* spbnAddModify;
    QPushButton* spbnDropColumn;
    QLabel* lOwner;  // the table of the structure use
    QLabel* labName;
    QPlainTextEdit* FrameMemo;

    // The designer's add/modify: the row of that name goes, the new one is appended.
    void AddFieldToCreate();
    // The row's values into the editor.
    void GetItemInfo(const QTreeWidgetItem* item);
    // Empties the editor (and the list when asked).
    void ClearFrame(bool clearList);
    // The enabling of the size boxes for the type box's text.
    void FieldTypeChanged();
    QList<TColumnRow> rows() const;
    void appendRow(const TColumnRow& row);

signals:
    // The structure use's add/modify: the owner of the frame composes the statements.
    void structureAddModify();
    // The structure use's drop: the owner asks and drops the column.
    void structureDropColumn();

private:
    void addModifyClicked();
    void dropColumnClicked();
};

// A list of names each marked YES or NO for inclusion, with buttons moving the selected row up
// and down: the column pickers of the constraint page (and any window choosing ordered columns).
#pragma once

#include <QStringList>
#include <QWidget>

class QToolButton;
class QTreeWidget;

class TIncludeList : public QWidget {
    Q_OBJECT
public:
    // The list is named listName with the headers INCLUDE and caption; the buttons upName and
    // downName.
    TIncludeList(const char* listName, const QString& caption, const char* upName,
                 const char* downName, QWidget* parent = nullptr);

    QTreeWidget* list;
    QToolButton* tbUp;
    QToolButton* tbDown;

    // One row "NO" per name.
    void setNames(const QStringList& names);
    void clear();
    // The rows marked YES, in list order.
    QStringList included() const;
    // Toggles the selected row between YES and NO.
    void toggleSelected();
    // Swaps the selected row with its neighbour (step -1 up, +1 down); nothing at the ends.
    void moveSelected(int step);
    // Selects the row of that name; false when there is none.
    bool select(const QString& name);
};

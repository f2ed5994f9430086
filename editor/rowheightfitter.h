// Rows as tall as their text: a cell holding several lines gets a row that shows them (up to a
// bound), the others keep the grid's one-line height. Only rows that come on screen are measured,
// so a grid of a million fetched rows costs no more than the rows the user looks at.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QAbstractItemModel;
class QTableView;

class RowHeightFitter final : public QObject {
public:
    // Attaches to the grid (and owned by it); follows the grid's model as it changes.
    explicit RowHeightFitter(QTableView* grid, int maxLines = 8);

    // Measures the rows now on screen that were not measured yet.
    void fitVisibleRows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QAbstractItemModel* model);
    void schedule();
    int linesOf(int row) const;

    QTableView* grid_;
    QPointer<QAbstractItemModel> model_;
    std::vector<bool> measured_;
    int maxLines_;
    bool pending_ = false;
};

/*
 * Keeps row heights fitted to their text. measured_ holds one flag per model row, and each trigger
 * (scrolling, a row-count change, the viewport being resized or shown, or a signal from the model)
 * goes through schedule. schedule merges the triggers into a single zero-delay call of
 * fitVisibleRows, which measures only the rows from the top visible one down past the viewport's
 * bottom. Row inserts add unmeasured flags, removals drop flags, and data changes, resets and
 * layout changes clear them. When fitVisibleRows finds the grid has a different model, follow
 * moves all of these connections to it.
 */
#include "editor/rowheightfitter.h"

#include "editor/gridlook.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>

RowHeightFitter::RowHeightFitter(QTableView* grid, int maxLines)
    : QObject(grid), grid_(grid), maxLines_(std::max(1, maxLines)) {
    grid_->viewport()->installEventFilter(this);
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { schedule(); });
    // Also fires when the grid is given another model with another row count.
    connect(grid_->verticalHeader(), &QHeaderView::sectionCountChanged, this, [this] { schedule(); });
    follow(grid_->model());
}

void RowHeightFitter::follow(QAbstractItemModel* model) {
    // Drops the previous model's connections so its row signals no longer shift measured_.
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    measured_.assign(model ? model->rowCount() : 0, false);
    if (!model) return;
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (parent.isValid()) return;
                // The insert position is clamped to the vector's end, so a flag list shorter than
                // the model cannot be indexed past its end.
                measured_.insert(measured_.begin() + std::min<size_t>(first, measured_.size()),
                                 last - first + 1, false);
                schedule();
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                // Removed rows beyond the flags are ignored, and the end of the range is clamped
                // to the vector's size.
                if (parent.isValid() || first >= static_cast<int>(measured_.size())) return;
                const auto end = std::min<size_t>(last + 1, measured_.size());
                measured_.erase(measured_.begin() + first, measured_.begin() + end);
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                const int end = std::min<int>(bottomRight.row() + 1, measured_.size());
                for (int r = std::max(0, topLeft.row()); r < end; ++r) measured_[r] = false;
                schedule();
            });
    const auto restart = [this] {
        measured_.assign(model_ ? model_->rowCount() : 0, false);
        schedule();
    };
    connect(model, &QAbstractItemModel::modelReset, this, restart);
    connect(model, &QAbstractItemModel::layoutChanged, this, restart);
    schedule();
}

bool RowHeightFitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        schedule();
    return QObject::eventFilter(watched, event);
}

void RowHeightFitter::schedule() {
    // Many triggers in one pass of the event loop lead to a single measuring pass.
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        fitVisibleRows();
    });
}

int RowHeightFitter::linesOf(int row) const {
    int lines = 1;
    // Hidden columns are skipped, and the scan stops once a cell reaches maxLines; "a\nb\nc"
    // counts 3 lines.
    for (int c = 0; c < model_->columnCount() && lines < maxLines_; ++c) {
        if (grid_->isColumnHidden(c)) continue;
        const QString text = ShownCellText(model_->index(row, c));
        lines = std::max<int>(lines, text.count(u'\n') + 1);
    }
    return std::min(lines, maxLines_);
}

void RowHeightFitter::fitVisibleRows() {
    if (grid_->model() != model_) follow(grid_->model());
    if (!model_) return;
    const int rows = model_->rowCount();
    // Catches a row count that changed without a signal, so measured_[r] below stays in range.
    if (static_cast<int>(measured_.size()) != rows) measured_.resize(rows, false);
    const int first = grid_->rowAt(0);
    // rowAt(0) is -1 when no row is on screen.
    if (first < 0) return;
    QHeaderView* vertical = grid_->verticalHeader();
    const int oneLine = vertical->defaultSectionSize();
    const int lineStep = grid_->fontMetrics().lineSpacing();
    const int bottom = grid_->viewport()->height();
    // Heights set here move the rows below, so the end is found as we go.
    for (int r = first; r < rows && grid_->rowViewportPosition(r) < bottom; ++r) {
        if (measured_[r]) continue;
        measured_[r] = true;
        const int lines = linesOf(r);
        // With a 24-pixel default row and 16-pixel line spacing, a 3-line row gets 24 + 2 * 16 =
        // 56 pixels.
        const int height = lines > 1 ? oneLine + (lines - 1) * lineStep : oneLine;
        if (grid_->rowHeight(r) != height) grid_->setRowHeight(r, height);
    }
}

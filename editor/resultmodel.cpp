/*
 * Two grid models. TQueryModel shows an open query's rows; when the view asks for more, fetchMore
 * first copies the rows on screen and the last rows into shown_, then runs the query's fetchMore
 * on its own QThread. While that worker runs, data paints from shown_ and notes any row it lacks.
 * fetchDone, reached through the thread's finished signal or waitForFetch, frees the worker,
 * repaints if a row was missed and announces the new rows. TTableModel shows an EditableTable with
 * one extra last row while the table is inserting; every table change goes through change(), which
 * turns DatabaseError into the failed signal.
 */
#include "editor/resultmodel.h"

#include "editor/gridlook.h"
#include "editor/sqltext.h"
#include "orv/access/session.h"
#include "orv/access/table.h"

#include <QThread>
#include <algorithm>

namespace {
// Rows at the end of the grid kept readable during a fetch, besides the visible ones.
constexpr int kTailRows = 256;
} // namespace

TQueryModel::TQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

TQueryModel::~TQueryModel() {
    stopFetching();
}

void TQueryModel::stopFetching() {
    if (!fetchThread_) return;
    // The cursor ends with ORA-01013; the query is being let go anyway.
    if (query_ && query_->session()) query_->session()->breakExecution();
    // Disconnecting before the wait keeps the finished handler from running fetchDone on the
    // thread deleted here; the failure text is dropped unreported and no new rows are announced.
    fetchThread_->disconnect(this);
    fetchThread_->wait();
    delete fetchThread_;
    fetchThread_ = nullptr;
    delete fetchFailure_;
    fetchFailure_ = nullptr;
    shown_.clear();
    missed_ = false;
}

void TQueryModel::waitForFetch() {
    if (!fetchThread_) return;
    fetchThread_->wait();
    // fetchDone then runs here, directly on the caller's thread, instead of from the finished
    // signal.
    fetchDone(*fetchFailure_);
}

void TQueryModel::attach(orv::access::Query* query) {
    stopFetching();
    beginResetModel();
    query_ = query;
    const bool open = query_ && query_->isOpen();
    // rows_ and columns_ are counted once here; later growth reaches the view only through
    // fetchDone or showFetchedRows.
    rows_ = open ? query_->recordCount() : 0;
    columns_ = open ? query_->fieldCount() : 0;
    dateFormat_ = query_ && query_->session() ? query_->session()->dateFormat() : QString();
    endResetModel();
}

int TQueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant TQueryModel::data(const QModelIndex& index, int role) const {
    // Bounds come from rows_ and columns_, not from the query, so rows the worker has fetched stay
    // hidden until they are announced.
    if (!query_ || !index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (!fetchThread_)
            return GridText(query_->valueAt(index.row(), index.column()), dateFormat_);
        // The worker is appending to the query's rows: paint from the copy.
        const auto it = shown_.constFind(index.row());
        if (it == shown_.constEnd()) {
            // Recording the miss makes fetchDone repaint the whole grid once the worker ends;
            // missed_ is mutable because data is const.
            missed_ = true;
            return {};
        }
        return GridText(it->value(index.column()), dateFormat_);
    }
    if (role == kNullCellRole) {
        if (!fetchThread_) return query_->valueAt(index.row(), index.column()).isNull();
        const auto it = shown_.constFind(index.row());
        // During a fetch, a row missing from shown_ is reported as not null.
        return it != shown_.constEnd() && it->value(index.column()).isNull();
    }
    if (role == Qt::TextAlignmentRole) {
        const auto type = query_->fieldType(index.column());
        if (type == orv::access::FieldType::Integer || type == orv::access::FieldType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1: section 0 shows 1.
    if (orientation == Qt::Vertical) return section + 1;
    return query_ && section < columns_ ? query_->fieldName(section) : QVariant();
}

// False while a worker runs, so the view can never start a second fetch on the same query.
bool TQueryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && fetchEnabled_ && !fetchThread_ && query_ && query_->isOpen() &&
           !query_->fetchedAll();
}

void TQueryModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Copy what the grid shows before the worker owns the query.
    auto keep = [this](int from, int to) {
        // Copies rows from..to-1 clamped to 0..rows_-1 and skips rows already kept; with rows_ =
        // 100, keep(100 - 256, 100) copies rows 0 to 99.
        for (int row = std::max(0, from); row < std::min(rows_, to); ++row) {
            if (shown_.contains(row)) continue;
            QList<QVariant> cells;
            cells.reserve(columns_);
            for (int c = 0; c < columns_; ++c)
                cells.append(query_->valueAt(row, c));
            shown_.insert(row, cells);
        }
    };
    keep(rows_ - kTailRows, rows_);
    if (visible_) {
        const QPair<int, int> range = visible_();
        // The visible range is inclusive, so last + 1 ends the copy after it; a negative first
        // means no row is on screen.
        if (range.first >= 0) keep(range.first, range.second + 1);
    }
    missed_ = false;
    orv::access::Query* query = query_;
    // The worker writes this string and the model reads it only after wait(), so no lock is
    // needed; the lambda captures the query and the string, not this.
    auto* failure = new QString;
    fetchFailure_ = failure;
    fetchThread_ = QThread::create([query, failure] {
        try {
            query->fetchMore();
        } catch (const orv::access::DatabaseError& e) {
            *failure = e.message();
        } catch (const std::exception& e) {
            *failure = QString::fromUtf8(e.what());
        }
    });
    fetchThread_->setObjectName(QStringLiteral("GridFetch"));
    // finished is emitted on the worker thread, so the handler is queued to the model's thread;
    // the null check covers a signal still queued after waitForFetch or stopFetching have already
    // cleaned up.
    connect(fetchThread_, &QThread::finished, this, [this] {
        if (fetchThread_) fetchDone(*fetchFailure_);
    });
    fetchThread_->start();
}

void TQueryModel::fetchDone(const QString& fetchFailure) {
    // Copied first because waitForFetch passes *fetchFailure_, which is deleted a few lines below.
    const QString failure = fetchFailure;
    fetchThread_->wait();
    fetchThread_->disconnect(this);
    delete fetchThread_;
    fetchThread_ = nullptr;
    delete fetchFailure_;
    fetchFailure_ = nullptr;
    shown_.clear();
    // With 100 rows and 5 columns, a miss repaints cells (0,0) to (99,4) now that the query can be
    // read again.
    if (missed_ && rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    missed_ = false;
    // Rows that came before a failure are shown all the same.
    showFetchedRows();
    if (failure.isEmpty())
        emit rowsFetched(rows_);
    else
        emit fetchFailed(failure);
}

void TQueryModel::showFetchedRows() {
    const int now = query_ && query_->isOpen() ? query_->recordCount() : rows_;
    // Only growth is announced: with rows_ = 100 and 150 now counted, rows 100 to 149 are
    // inserted.
    if (now <= rows_) return;
    beginInsertRows(QModelIndex(), rows_, now - 1);
    rows_ = now;
    endInsertRows();
}

// ---- table-data mode ----

TTableModel::TTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TTableModel::attach(orv::access::EditableTable* table) {
    table_ = table;
    reset();
}

void TTableModel::reset() {
    beginResetModel();
    rows_ = table_ && table_->isOpen() ? table_->rowCount() : 0;
    endResetModel();
}

bool TTableModel::inserting() const {
    return table_ && table_->state() == orv::access::EditableTable::State::Insert;
}

int TTableModel::rowCount(const QModelIndex& parent) const {
    // While inserting, the new row sits at index rows_, one past the stored rows.
    return parent.isValid() ? 0 : rows_ + (inserting() ? 1 : 0);
}

int TTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !table_ ? 0 : table_->fieldCount();
}

QVariant TTableModel::data(const QModelIndex& index, int role) const {
    if (!table_ || !index.isValid()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole &&
        role != kNullCellRole)
        return {};
    const bool newRow = index.row() == rows_;
    // The pending row is read from the table's current field values, stored rows by their
    // position.
    const QVariant v =
        newRow ? table_->value(index.column()) : table_->valueAt(index.row(), index.column());
    if (role == kNullCellRole) return v.isNull();
    // A null value is edited as an empty string rather than as an invalid QVariant.
    if (role == Qt::EditRole) return v.isNull() ? QVariant(QString()) : v;
    return GridText(v, dateFormat_);
}

Qt::ItemFlags TTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid()) f |= Qt::ItemIsEditable;
    return f;
}

QVariant TTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || !table_) return {};
    // The pending new row is headed "*" instead of a number.
    if (orientation == Qt::Vertical) return section == rows_ ? QVariant("*") : section + 1;
    return table_->fieldName(section);
}

bool TTableModel::change(const std::function<void()>& work) {
    try {
        // The guard receives the work and is expected to run it; only DatabaseError is caught
        // here, so any other exception reaches the caller.
        if (guard_)
            guard_(work);
        else
            work();
        return true;
    } catch (const orv::access::DatabaseError& e) {
        emit failed(e.message());
        return false;
    }
}

bool TTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!table_ || !editable_ || !index.isValid() || role != Qt::EditRole) return false;
    const int row = index.row();
    // A cell of the pending row only collects its value; nothing is posted until post().
    if (row == rows_ && inserting()) {
        const bool ok = change([&] { table_->setField(index.column(), value); });
        if (ok) emit dataChanged(index, index);
        return ok;
    }
    // Editing a stored row while a new row is pending posts the new row first, and a failed post
    // refuses the edit.
    if (inserting() && !post()) return false;
    const bool ok = change([&] {
        table_->moveTo(row);
        table_->setField(index.column(), value);
        table_->post();
    });
    // On failure the half-made edit is cancelled; dataChanged is emitted either way, so the view
    // reads the cell again.
    if (!ok) table_->cancel();
    emit dataChanged(index, index);
    return ok;
}

void TTableModel::insertNewRow() {
    if (!table_ || !table_->isOpen() || inserting()) return;
    // rowCount grows once the table is in insert state, so the insert is announced around
    // insert().
    beginInsertRows(QModelIndex(), rows_, rows_);
    table_->insert();
    endInsertRows();
}

bool TTableModel::post() {
    if (!inserting()) return true;
    if (!change([&] { table_->post(); })) return false;
    // Posting fetched every remaining row and appended the new one.
    reset();
    return true;
}

void TTableModel::cancel() {
    if (!table_) return;
    if (inserting()) {
        // The extra row disappears as the table leaves insert state, so the removal is announced
        // around cancel().
        beginRemoveRows(QModelIndex(), rows_, rows_);
        table_->cancel();
        endRemoveRows();
    } else {
        table_->cancel();
    }
}

bool TTableModel::removeRowAt(int row) {
    if (!table_ || row < 0) return false;
    if (row == rows_ && inserting()) {
        cancel();
        return true;
    }
    // The delete can be refused without an error, so success is judged by the row count falling.
    const int before = table_->rowCount();
    const bool ok = change([&] {
        table_->moveTo(row);
        table_->remove();
    });
    if (ok && table_->rowCount() < before) {
        beginRemoveRows(QModelIndex(), row, row);
        rows_ = table_->rowCount();
        endRemoveRows();
        return true;
    }
    return false;
}

void TTableModel::refresh() {
    if (!table_) return;
    change([&] { table_->refresh(); });
    reset();
}

bool TTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && table_ && table_->isOpen() && !table_->fetchedAll() &&
           table_->state() == orv::access::EditableTable::State::Browse;
}

void TTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int current = table_->currentRow();
    // Moves past the last loaded row and then back to the current row (row 0 when the current row
    // is negative); any rows the table loaded meanwhile are announced below.
    change([&] {
        table_->moveTo(table_->rowCount());
        table_->moveTo(std::max(current, 0));
    });
    const int now = table_->rowCount();
    if (now > rows_) {
        beginInsertRows(QModelIndex(), rows_, now - 1);
        rows_ = now;
        endInsertRows();
    }
}

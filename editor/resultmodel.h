// The result grid's model over an open query: rows come from the query as the view asks for
// more (canFetchMore / fetchMore), so memory grows with the rows fetched, not with the result.
// Further rows are read on a worker thread so a slow cursor never holds the window; meanwhile
// the query belongs to the worker and the grid paints from a copy of the rows it shows.
#pragma once

#include "orv/access/query.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

class QThread;

class TQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TQueryModel(QObject* parent = nullptr);
    // Interrupts and waits for a fetch still running.
    ~TQueryModel() override;

    // Shows the query's fetched rows (not owned; nullptr shows nothing). The query must stay
    // alive until detached, and nobody else may fetch from it meanwhile. A fetch still running
    // on the previous query is interrupted and waited for first.
    void attach(orv::access::Query* query);
    void detach() { attach(nullptr); }
    orv::access::Query* query() const { return query_; }
    // Fetching further rows is held back while a worker uses the query.
    void setFetchEnabled(bool on) { fetchEnabled_ = on; }
    // A fetch of further rows is running on its worker: the query is not to be touched.
    bool isFetching() const { return fetchThread_ != nullptr; }
    // Waits for a running fetch and shows its rows (nothing happens without one).
    void waitForFetch();
    // Shows the rows fetched on the query by someone else meanwhile (an export).
    void showFetchedRows();
    // The rows the view shows (first, last), kept readable while a fetch runs.
    void setVisibleRows(std::function<QPair<int, int>()> visible) { visible_ = std::move(visible); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

signals:
    // After further rows came in; rows is the number fetched so far.
    void rowsFetched(int rows);
    // A failure while fetching further rows.
    void fetchFailed(const QString& message);

private:
    void fetchDone(const QString& failure);
    void stopFetching();

    orv::access::Query* query_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    bool fetchEnabled_ = true;
    QString dateFormat_;
    QThread* fetchThread_ = nullptr;
    QString* fetchFailure_ = nullptr;   // written by the worker, read after it ended
    QHash<int, QList<QVariant>> shown_; // rows readable while the worker fetches
    mutable bool missed_ = false;       // a row outside shown_ was asked for meanwhile
    std::function<QPair<int, int>()> visible_;
};

namespace orv::access {
class EditableTable;
}

// The grid's model in table-data mode: the rows of one table, edited cell by cell. A changed
// cell of a stored row is posted at once; a new row collects its values until it is posted.
class TTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTableModel(QObject* parent = nullptr);

    void attach(orv::access::EditableTable* table); // not owned; nullptr shows nothing
    void detach() { attach(nullptr); }
    orv::access::EditableTable* table() const { return table_; }
    void setEditable(bool on) { editable_ = on; }
    bool editable() const { return editable_; }
    void setDateFormat(const QString& format) { dateFormat_ = format; }
    // Wraps every change the model sends (for example to commit it).
    void setChangeGuard(std::function<void(const std::function<void()>&)> guard) {
        guard_ = std::move(guard);
    }

    // The new row at the end, posted by post(); cancel() drops it.
    void insertNewRow();
    bool post();
    void cancel();
    // Deletes the row (the table's before-delete check may keep it).
    bool removeRowAt(int row);
    void refresh();
    bool inserting() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

signals:
    void failed(const QString& message);

private:
    bool change(const std::function<void()>& work);
    void reset();

    orv::access::EditableTable* table_ = nullptr;
    int rows_ = 0;
    bool editable_ = false;
    QString dateFormat_;
    std::function<void(const std::function<void()>&)> guard_;
};

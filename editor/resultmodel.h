// The result grid's model over an open query: rows come from the query as the view asks for
// more (canFetchMore / fetchMore), so memory grows with the rows fetched, not with the result.
#pragma once

#include "orv/access/query.h"

#include <QAbstractTableModel>
#include <QString>

class TQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TQueryModel(QObject* parent = nullptr);

    // Shows the query's fetched rows (not owned; nullptr shows nothing). The query must stay
    // alive until detached, and nobody else may fetch from it meanwhile.
    void attach(orv::access::Query* query);
    void detach() { attach(nullptr); }
    orv::access::Query* query() const { return query_; }
    // Fetching further rows is held back while a worker uses the query.
    void setFetchEnabled(bool on) { fetchEnabled_ = on; }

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
    orv::access::Query* query_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    bool fetchEnabled_ = true;
    QString dateFormat_;
};

#include "editor/resultmodel.h"

#include "editor/sqltext.h"
#include "orv/access/session.h"

TQueryModel::TQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void TQueryModel::attach(orv::access::Query* query) {
    beginResetModel();
    query_ = query;
    const bool open = query_ && query_->isOpen();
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
    if (!query_ || !index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return GridText(query_->valueAt(index.row(), index.column()), dateFormat_);
    if (role == Qt::TextAlignmentRole) {
        const auto type = query_->fieldType(index.column());
        if (type == orv::access::FieldType::Integer || type == orv::access::FieldType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return query_ && section < columns_ ? query_->fieldName(section) : QVariant();
}

bool TQueryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && fetchEnabled_ && query_ && query_->isOpen() &&
           !query_->fetchedAll();
}

void TQueryModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    try {
        query_->fetchMore();
    } catch (const orv::access::DatabaseError& e) {
        emit fetchFailed(e.message());
    }
    const int now = query_->recordCount();
    if (now > rows_) {
        beginInsertRows(QModelIndex(), rows_, now - 1);
        rows_ = now;
        endInsertRows();
    }
    emit rowsFetched(rows_);
}

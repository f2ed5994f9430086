// The rows an export writes: the result grid's own rows followed by the rest of its cursor (so the
// file holds what the user saw and nothing runs twice), or a table or statement read front to
// back on a cursor of its own in batches, so such an export holds one batch in memory.
#pragma once

#include "orv/access/error.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

namespace orv::access {
class Query;
class EditableTable;
class Session;
} // namespace orv::access

namespace orv::datamove {

// One row's values as text in UTF-8, back to back.
class TExportRow {
public:
    int size() const { return int(ends_.size()); }
    QByteArrayView value(int i) const {
        const qsizetype from = i > 0 ? ends_[i - 1] : 0;
        return QByteArrayView(text_.constData() + from, ends_[i] - from);
    }
    QString string(int i) const { return QString::fromUtf8(value(i)); }

    // Filling: clear(), then each value appended to text() and ended by endValue().
    void clear() {
        text_.resize(0);
        ends_.resize(0);
    }
    QByteArray& text() { return text_; }
    void endValue() { ends_.append(text_.size()); }

private:
    QByteArray text_;
    QList<qsizetype> ends_;
};

class TExportSource {
public:
    // The grid's query: its statement is run again on its session. Not owned.
    static std::unique_ptr<TExportSource> fromQuery(orv::access::Query* query);
    // The grid's query as it stands: the rows it has fetched, then the rest fetched from the
    // same cursor (they stay in the query for the grid). Nothing is run again. Not owned; no
    // other thread may fetch on it meanwhile.
    static std::unique_ptr<TExportSource> fromOpenQuery(orv::access::Query* query);
    // The table of table-data mode, read on that session with its ROWID as the first field.
    static std::unique_ptr<TExportSource> fromTable(orv::access::EditableTable* table,
                                                    orv::access::Session* session);
    // Any query text on a session, with no dataset behind it (benchmarks, tools).
    static std::unique_ptr<TExportSource> fromStatement(orv::access::Session* session,
                                                        const QString& sql);

    ~TExportSource();
    TExportSource(const TExportSource&) = delete;
    TExportSource& operator=(const TExportSource&) = delete;

    // Only an open dataset has rows to export.
    bool isOpen() const;
    // Field names as the dataset reports them (a table's start with ROWID).
    QStringList fieldNames() const;
    // "OWNER"."NAME" for a table, empty for a query.
    QString tableName() const;

    // Runs the statement; throws DatabaseError. Field names are then those of the cursor.
    void start();
    // The next row's values as text (NULL empty, numbers and dates as the session shows them);
    // false past the last row. Throws DatabaseError.
    bool nextRow(TExportRow& values);
    // Lets the cursor go (the read snapshot with it).
    void finish();
    int batchRows() const { return batchRows_; }
    void setBatchRows(int rows) { batchRows_ = rows > 0 ? rows : 1; }

private:
    TExportSource();
    struct Private;
    std::unique_ptr<Private> d;
    int batchRows_ = 500;
};

} // namespace orv::datamove

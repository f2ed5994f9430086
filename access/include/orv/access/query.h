// A statement on a session: named binds, open with all rows or in batches, execute.
#pragma once

#include "orv/access/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace orv::access {

class Session;

enum class FieldType { Unknown, String, Integer, Float, DateTime, Blob, Memo };
enum class StatementType {
    Unknown,
    Select,
    Insert,
    Update,
    Delete,
    Merge,
    Ddl,
    PlSql,
    Commit,
    Rollback,
    Other
};

class Query {
public:
    explicit Query(Session* session);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Session* session() const;
    void setSql(const QString& text);
    void setLines(const QStringList& lines); // joined with line feeds
    QString sql() const;

    // Bind names without ":", case-insensitive; a name used twice in the text takes one value.
    // A null QVariant binds NULL.
    void setParam(const QString& name, const QVariant& value);
    void clearParams();

    void setFetchAll(bool all);  // default true: open() reads every row
    void setFetchRows(int rows); // batch size when not fetching all (default 100)
    // Forward-only: rows already read past are let go of when the next batch comes, so a result
    // of any size holds one batch (with setFetchAll(false)). valueAt() then reads only the rows
    // of the present batch; recordCount() still counts every row fetched.
    void setForwardOnly(bool on);
    bool forwardOnly() const;
    void setDebug(bool on); // the statement text goes to the debug log
    bool debug() const;

    void open();    // a query; throws DatabaseError
    void execute(); // any statement; a query is opened as by open(); throws DatabaseError
    void close();
    bool isOpen() const;

    // Type after parsing (valid after open/execute, or after prepare()).
    void prepare();
    StatementType statementType() const;

    // Reading front to back.
    bool eof() const;
    void next();             // fetches the next batch when needed; throws DatabaseError
    int recordCount() const; // rows fetched so far
    bool fetchMore();        // fetches one more batch; false when nothing more came
    bool fetchedAll() const;

    int fieldCount() const;
    QString fieldName(int i) const;
    FieldType fieldType(int i) const;
    int fieldIndex(const QString& name) const; // -1 when absent, case-insensitive

    // The current row. A NULL reads as empty text, 0, an invalid date-time, empty bytes.
    bool isNull(int i) const;
    QString asString(int i) const;
    qint64 asInteger(int i) const;
    double asFloat(int i) const;
    QDateTime asDateTime(int i) const;
    QByteArray asBytes(int i) const;
    QVariant value(int i) const;
    // Random access to fetched rows, for grids.
    QVariant valueAt(int row, int column) const;
    // For rows in bulk (exports): the text asString gives, appended to out in UTF-8 without a
    // QVariant or QString on the way; nothing for NULL. A date-time is left to the caller's
    // format: false, out untouched. appendTextAt reads a fetched row as valueAt does.
    bool appendText(int i, QByteArray& out) const;
    bool appendTextAt(int row, int column, QByteArray& out) const;

    qint64 rowsAffected() const;
    QStringList output(); // DBMS_OUTPUT lines of the last execution, when enabled

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orv::access

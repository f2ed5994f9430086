// The rows of one table, addressed by ROWID, for grids that edit data: walk the rows, change
// fields, post (UPDATE ... WHERE ROWID = :rid), insert and delete. Nothing is committed here: the
// session's transaction holds the changes.
#pragma once

#include "orv/access/error.h"
#include "orv/access/query.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace orv::access {

class Session;

class EditableTable {
public:
    enum class State { Closed, Browse, Edit, Insert };

    explicit EditableTable(Session* session);
    ~EditableTable();
    EditableTable(const EditableTable&) = delete;
    EditableTable& operator=(const EditableTable&) = delete;

    // Owner and name as the dictionary holds them; both are quoted in every statement.
    void setTable(const QString& owner, const QString& name);
    QString owner() const;
    QString tableName() const;
    void setFetchRows(int rows); // rows read per batch (default 500)

    void open();  // select t.rowid, t.* from "OWNER"."NAME" t; throws DatabaseError
    void close(); // drops unposted changes
    void refresh();
    bool isOpen() const;
    State state() const;

    // The table's columns (the ROWID is not one of them).
    int fieldCount() const;
    QString fieldName(int i) const;
    FieldType fieldType(int i) const;
    int fieldIndex(const QString& name) const; // -1 when absent, case-insensitive

    // Walking; further rows are fetched when the walk reaches them.
    int rowCount() const; // rows read so far
    bool fetchedAll() const;
    int currentRow() const; // -1 when there are no rows
    void first();
    void next();
    void prior();
    void moveTo(int row);
    bool eof() const; // moved past the last row
    bool bof() const;

    QVariant value(int column) const; // of the current row, or the pending edit
    QVariant valueAt(int row, int column) const;
    QString rowId(int row) const;

    // Editing the current row or a new one; post() sends the change.
    void edit();
    void insert(); // a new empty row after the last one
    void setField(int column, const QVariant& value);
    void setField(const QString& name, const QVariant& value);
    void post(); // throws DatabaseError; the edit stays pending on failure
    void cancel();
    // Deletes the current row; a before-delete check that answers false keeps it silently.
    void remove();
    void setBeforeDelete(std::function<bool(int row)> check);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orv::access

// The workspace's list of connected databases and the position of the current one. The entry at
// position i is the database whose UnicalIndex is i. Windows keep a QPointer<TOrabase>, never a
// position, since positions close up when an earlier database is removed.
#pragma once

#include "core/orabase.h"

#include <QList>
#include <QObject>
#include <QPointer>

class DatabaseList : public QObject {
    Q_OBJECT
public:
    explicit DatabaseList(QObject* parent = nullptr);
    ~DatabaseList() override; // closes every remaining database

    // The list the main window owns: the most recently created one still alive, or nullptr.
    static DatabaseList* instance();

    int count() const { return int(entries_.size()); }
    // Null for an empty entry or a position out of range.
    TOrabase* at(int position) const;
    // The non-empty entries, in order.
    QList<TOrabase*> databases() const;

    // Appends an entry (database may be null: an empty entry), takes ownership, sets its
    // UnicalIndex; returns the position.
    int append(TOrabase* database);
    // Stores a database in an existing entry (taking ownership of it).
    void setAt(int position, TOrabase* database);
    // Closes and frees the database at position; later entries move down with new UnicalIndex;
    // the current index follows its database (or becomes -1 when it was the removed one).
    void remove(int position);
    // Removes every entry, closing the databases.
    void clear();

    // The position of the database, -1 when absent or null.
    int indexOf(const TOrabase* database) const;

    int CurrentDatabase() const { return current_; }
    void setCurrentDatabase(int position); // -1 for none; out of range positions give -1
    TOrabase* current() const { return at(current_); }

    // Connecting: appends an empty entry, makes it current, constructs the database. On success
    // the entry holds it and it is returned. A failed construction (the DatabaseError is rethrown)
    // or a session that did not come up connected (nullptr is returned) leaves no entry and
    // restores the previous current database.
    TOrabase* openDatabase(const TConnectResult& params, QObject* owner = nullptr);

signals:
    void changed();
    void currentChanged(int position);

private:
    QList<QPointer<TOrabase>> entries_;
    int current_ = -1;
};

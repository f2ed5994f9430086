#include "core/databaselist.h"

namespace {
DatabaseList* theList = nullptr;
}

DatabaseList::DatabaseList(QObject* parent) : QObject(parent) {
    theList = this;
}

DatabaseList::~DatabaseList() {
    if (theList == this) theList = nullptr;
    for (const QPointer<TOrabase>& db : std::as_const(entries_))
        CloseDatabase(db.data());
    entries_.clear();
}

DatabaseList* DatabaseList::instance() {
    return theList;
}

TOrabase* DatabaseList::at(int position) const {
    if (position < 0 || position >= entries_.size()) return nullptr;
    return entries_[position].data();
}

QList<TOrabase*> DatabaseList::databases() const {
    QList<TOrabase*> out;
    for (const QPointer<TOrabase>& db : entries_)
        if (db) out.append(db.data());
    return out;
}

int DatabaseList::append(TOrabase* database) {
    entries_.append(database);
    const int position = int(entries_.size()) - 1;
    if (database) database->setUnicalIndex(position);
    emit changed();
    return position;
}

void DatabaseList::setAt(int position, TOrabase* database) {
    if (position < 0 || position >= entries_.size()) return;
    TOrabase* old = entries_[position].data();
    if (old && old != database) CloseDatabase(old);
    entries_[position] = database;
    if (database) database->setUnicalIndex(position);
    emit changed();
}

void DatabaseList::remove(int position) {
    if (position < 0 || position >= entries_.size()) return;
    CloseDatabase(entries_[position].data());
    entries_.removeAt(position);
    for (int i = position; i < entries_.size(); ++i)
        if (entries_[i]) entries_[i]->setUnicalIndex(i);
    const int before = current_;
    if (current_ == position)
        current_ = -1;
    else if (current_ > position)
        --current_;
    emit changed();
    if (current_ != before) emit currentChanged(current_);
}

void DatabaseList::clear() {
    while (!entries_.isEmpty())
        remove(int(entries_.size()) - 1);
}

int DatabaseList::indexOf(const TOrabase* database) const {
    if (!database) return -1;
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].data() == database) return i;
    return -1;
}

void DatabaseList::setCurrentDatabase(int position) {
    if (position < 0 || position >= entries_.size()) position = -1;
    if (position == current_) return;
    current_ = position;
    emit currentChanged(current_);
}

TOrabase* DatabaseList::openDatabase(const TConnectResult& params, QObject* owner) {
    const int previous = current_;
    const int position = append(nullptr);
    setCurrentDatabase(position);
    auto dropEntry = [&] {
        entries_.removeAt(position);
        current_ = previous;
        emit changed();
        emit currentChanged(current_);
    };
    std::unique_ptr<TOrabase> db;
    try {
        db = std::make_unique<TOrabase>(params, owner);
    } catch (...) {
        dropEntry();
        throw;
    }
    if (!db->SuccessCreated()) {
        db.reset();
        dropEntry();
        return nullptr;
    }
    TOrabase* result = db.release();
    entries_[position] = result;
    result->setUnicalIndex(position);
    emit changed();
    return result;
}

// The sessions put under trace from a sessions window: one list for the whole program, entries
// "sid*serial", kept in the settings store under "Tracing" (one subkey per entry with the
// integers "Sid" and "Serial") between runs.
#pragma once

#include <QString>
#include <QStringList>

class TTracedSessions {
public:
    static TTracedSessions& instance();

    // Replaces the list with the store's entries.
    void LoadHeap();
    // Replaces the store's entries with the list; an empty list leaves no key.
    void SaveHeap() const;
    bool IsTracedSession(qint64 sid, qint64 serial) const;
    void Add(qint64 sid, qint64 serial);
    // Removes the first entry of that session; nothing when there is none.
    void TracedOff(qint64 sid, qint64 serial);
    const QStringList& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    QStringList entries_;
};

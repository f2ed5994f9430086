/*
 * Keeps one process-wide list of traced sessions as "sid*serial" strings and copies it to and from
 * the settings store. LoadHeap and SaveHeap each replace one side completely. Add, TracedOff and
 * IsTracedSession touch only the in-memory list, so their changes reach the store only when
 * SaveHeap is called.
 */
#include "monitoring/sessions/tracedsessions.h"

#include "core/settings/settingsstore.h"

using orv::settings::KeyPath;
using orv::settings::RegKey;

namespace {

KeyPath tracingPath(const QString& entry = QString()) {
    return {QStringLiteral("Tracing"), entry};
}

QString entryOf(qint64 sid, qint64 serial) {
    return QString::number(sid) + "*" + QString::number(serial);
}

} // namespace

TTracedSessions& TTracedSessions::instance() {
    static TTracedSessions list;
    return list;
}

void TTracedSessions::LoadHeap() {
    entries_.clear();
    auto key = RegKey::open(tracingPath());
    if (!key) return;
    // A subkey that cannot be opened is skipped, and a missing Sid or Serial value is read as 0.
    for (const QString& name : key->subKeys()) {
        auto entry = RegKey::open(tracingPath(name));
        if (!entry) continue;
        entries_ << entryOf(entry->readInteger(QStringLiteral("Sid"), 0),
                            entry->readInteger(QStringLiteral("Serial"), 0));
    }
}

void TTracedSessions::SaveHeap() const {
    // The old key is removed and subkeys are renumbered from 0 in list order, so stored names need
    // not match the ones read earlier.
    RegKey::remove(tracingPath());
    for (int i = 0; i < entries_.size(); ++i) {
        const QString& e = entries_[i];
        const int star = e.indexOf('*');
        RegKey key = RegKey::create(tracingPath(QString::number(i)));
        key.writeInteger(QStringLiteral("Sid"), e.left(star).trimmed().toInt());
        key.writeInteger(QStringLiteral("Serial"), e.mid(star + 1).trimmed().toInt());
    }
}

bool TTracedSessions::IsTracedSession(qint64 sid, qint64 serial) const {
    return entries_.contains(entryOf(sid, serial));
}

void TTracedSessions::Add(qint64 sid, qint64 serial) {
    // There is no duplicate check: adding a session twice stores two entries, and one TracedOff
    // then removes only one of them.
    entries_ << entryOf(sid, serial);
}

void TTracedSessions::TracedOff(qint64 sid, qint64 serial) {
    entries_.removeOne(entryOf(sid, serial));
}

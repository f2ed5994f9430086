#include "editor/history.h"

#include "core/settings/settingsstore.h"
#include "editor/sqltext.h"

#include <QSettings>
#include <algorithm>

using orv::settings::KeyPath;
using orv::settings::RegKey;

namespace {
const KeyPath kHistory{QStringLiteral("QueryHistory")};

bool storeWritable() {
    auto store = orv::settings::openStore();
    return store->isWritable() && store->status() == QSettings::NoError;
}
} // namespace

namespace QueryHistoryStore {

QStringList load() {
    const auto key = RegKey::open(kHistory);
    if (!key) return {};
    QList<std::pair<qint64, QString>> named;
    for (const QString& name : key->valueNames()) {
        bool ok = false;
        const qint64 n = name.toLongLong(&ok);
        named.append({ok ? n : std::numeric_limits<qint64>::max(), name});
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    bool dropped = false;
    for (const auto& [n, name] : named) {
        QString text = key->readString(name);
        if (HoldsSecret(text))
            dropped = true;
        else
            out.append(std::move(text));
    }
    // An entry with a password (kept before it was recognised as one) leaves the store now.
    if (dropped) rewrite(out);
    return out;
}

bool append(const QString& text) {
    if (HoldsSecret(text)) return true;
    if (!storeWritable()) return false;
    RegKey key = RegKey::create(kHistory);
    const QStringList names = key.valueNames();
    // count + 1, moved on when that name is already taken, so no entry is overwritten.
    qint64 next = names.size() + 1;
    while (key.valueExists(QString::number(next)))
        ++next;
    key.writeString(QString::number(next), text);
    return true;
}

bool rewrite(const QStringList& texts) {
    if (!storeWritable()) return false;
    RegKey::remove(kHistory);
    RegKey key = RegKey::create(kHistory);
    int name = 0;
    for (const QString& text : texts)
        if (!HoldsSecret(text)) key.writeString(QString::number(++name), text);
    return true;
}

bool clear() {
    return RegKey::remove(kHistory);
}

bool exists() {
    return RegKey::exists(kHistory);
}

} // namespace QueryHistoryStore

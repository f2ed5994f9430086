// The query history in the settings store: key "QueryHistory", one text value per entry named
// "1" to n.
#pragma once

#include <QString>
#include <QStringList>

namespace QueryHistoryStore {
// A text that holds a password (HoldsSecret) is never written, and one found in the store is
// dropped from it.

// The entries ordered by the numeric value of their names; empty when the key is missing.
QStringList load();
// Writes the text under the name count + 1, creating the key when missing. False when the
// store could not take it.
bool append(const QString& text);
// Deletes the key and writes the texts under "1", "2", ... in order.
bool rewrite(const QStringList& texts);
// Deletes the key; false when it did not exist.
bool clear();
bool exists();
} // namespace QueryHistoryStore

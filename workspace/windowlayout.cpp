/*
 * Saves and restores the main window's geometry, its dock and tool bar state, and optionally the
 * assistant splitter's state under "Settings\Window". Each value is the widget's own binary blob,
 * stored as a Base64 string.
 */
#include "workspace/windowlayout.h"

#include "core/settings/settingsstore.h"

#include <QByteArray>
#include <QMainWindow>
#include <QSplitter>

using orv::settings::RegKey;

namespace {
const QStringList kLayoutKey{QStringLiteral("Settings"), QStringLiteral("Window")};

QByteArray readBytes(const RegKey& key, const char* name) {
    // A missing value reads as an empty string and so gives empty bytes, which the restore calls
    // turn down.
    return QByteArray::fromBase64(key.readString(QLatin1String(name)).toLatin1());
}
} // namespace

bool RestoreWindowLayout(QMainWindow* window, QSplitter* assistantSplitter) {
    const auto key = RegKey::open(kLayoutKey);
    if (!key) return false;
    // Only the geometry's success decides the result, so a first start with no geometry stored
    // reports false even if a state was restored.
    const bool placed = window->restoreGeometry(readBytes(*key, "Geometry"));
    window->restoreState(readBytes(*key, "State"));
    if (assistantSplitter) assistantSplitter->restoreState(readBytes(*key, "Assistant"));
    return placed;
}

void SaveWindowLayout(const QMainWindow* window, const QSplitter* assistantSplitter) {
    RegKey key = RegKey::create(kLayoutKey);
    key.writeString(QStringLiteral("Geometry"), QString::fromLatin1(window->saveGeometry().toBase64()));
    key.writeString(QStringLiteral("State"), QString::fromLatin1(window->saveState().toBase64()));
    if (assistantSplitter)
        key.writeString(QStringLiteral("Assistant"),
                        QString::fromLatin1(assistantSplitter->saveState().toBase64()));
}

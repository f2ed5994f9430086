// A small registry-like view of the program's per-user settings. Key paths are written the way the
// program names them ("\\Software\\Zelqor\\Orvistor\\RegInfo\\ORCL"); below the root they map to
// QSettings groups with each key name percent-encoded, so names holding "/" or "\\" round-trip.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

namespace orv::settings {

// A key is named by its path below "\\Software\\Zelqor\\Orvistor", one segment per level, so a
// segment may hold any character. Empty segments are skipped: {"RegInfo", ""} is "RegInfo" itself.
using KeyPath = QStringList;

// "\\Software\\Zelqor\\Orvistor", for messages.
QString rootPath();
// "\\Software\\Zelqor\\Orvistor\\RegInfo\\" + name.
KeyPath regInfoPath(const QString& databaseName = QString());

// Encoding of one key name: "%", "/" and "\\" become "%25", "%2F", "%5C".
QString encodeKeyName(const QString& name);
QString decodeKeyName(const QString& encoded);

// Where the store lives. By default QSettings("Zelqor", "Orvistor"); tests may point it at an INI
// file of their own (an empty path restores the default).
void setStoreFile(const QString& iniPath);
std::unique_ptr<QSettings> openStore();

// An opened key. The key exists while it holds a value or a subkey, or after create().
class RegKey {
public:
    // Opens an existing key, or nothing when it does not exist.
    static std::optional<RegKey> open(const KeyPath& path);
    // Opens a key, creating it (and its parents) when needed.
    static RegKey create(const KeyPath& path);
    static bool exists(const KeyPath& path);
    // Removes a key with all its values and subkeys. False when there was nothing to remove.
    static bool remove(const KeyPath& path);

    bool valueExists(const QString& name) const;
    // A missing value, or one that does not hold text, reads as empty text.
    QString readString(const QString& name) const;
    void writeString(const QString& name, const QString& value);
    // Integers are kept as the store's integer type; text that reads as a number is accepted.
    int readInteger(const QString& name, int defaultValue) const;
    void writeInteger(const QString& name, int value);
    bool readBool(const QString& name, bool defaultValue) const;
    void writeBool(const QString& name, bool value);
    void deleteValue(const QString& name);

    QStringList valueNames() const;
    QStringList subKeys() const; // decoded names, in the store's order

    KeyPath path() const { return path_; }

private:
    void write(const QString& name, const QVariant& value);
    RegKey(QString group, KeyPath path) : group_(std::move(group)), path_(std::move(path)) {}
    QString group_; // QSettings group: encoded segments joined with "/"
    KeyPath path_;
};

} // namespace orv::settings

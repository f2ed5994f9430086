#include "core/settings/settingsstore.h"

#include <QSettings>

namespace orv::settings {

namespace {

// Marks a key that was created empty, so it exists before its first value is written.
const QString kKeyMarker = QStringLiteral(".key");

QString& storeFile() {
    static QString file;
    return file;
}

QString groupOf(const KeyPath& path) {
    QStringList parts;
    for (const QString& segment : path) {
        if (!segment.isEmpty()) parts << encodeKeyName(segment);
    }
    return parts.join(QLatin1Char('/'));
}

bool groupExists(QSettings& s, const QString& group) {
    if (group.isEmpty()) return !s.allKeys().isEmpty();
    s.beginGroup(group);
    const bool any = !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
    s.endGroup();
    return any;
}

QString valueKey(const QString& group, const QString& name) {
    const QString encoded = encodeKeyName(name);
    return group.isEmpty() ? encoded : group + QLatin1Char('/') + encoded;
}

} // namespace

QString rootPath() {
    return QStringLiteral("\\Software\\Zelqor\\Orvistor");
}

KeyPath regInfoPath(const QString& databaseName) {
    return KeyPath{QStringLiteral("RegInfo"), databaseName};
}

QString encodeKeyName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            out += QLatin1String("%2F");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("%5C");
        else
            out += c;
    }
    return out;
}

QString decodeKeyName(const QString& encoded) {
    QString out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == QLatin1Char('%') && i + 2 < encoded.size()) {
            const QString code = encoded.mid(i + 1, 2).toUpper();
            if (code == QLatin1String("25")) {
                out += QLatin1Char('%');
                i += 2;
                continue;
            }
            if (code == QLatin1String("2F")) {
                out += QLatin1Char('/');
                i += 2;
                continue;
            }
            if (code == QLatin1String("5C")) {
                out += QLatin1Char('\\');
                i += 2;
                continue;
            }
        }
        out += encoded[i];
    }
    return out;
}

void setStoreFile(const QString& iniPath) {
    storeFile() = iniPath;
}

std::unique_ptr<QSettings> openStore() {
    if (!storeFile().isEmpty())
        return std::make_unique<QSettings>(storeFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Zelqor"), QStringLiteral("Orvistor"));
}

std::optional<RegKey> RegKey::open(const KeyPath& path) {
    const QString group = groupOf(path);
    auto s = openStore();
    if (!group.isEmpty() && !groupExists(*s, group)) return std::nullopt;
    return RegKey(group, path);
}

RegKey RegKey::create(const KeyPath& path) {
    const QString group = groupOf(path);
    auto s = openStore();
    if (!group.isEmpty() && !groupExists(*s, group)) s->setValue(valueKey(group, kKeyMarker), 1);
    return RegKey(group, path);
}

bool RegKey::exists(const KeyPath& path) {
    const QString group = groupOf(path);
    auto s = openStore();
    return group.isEmpty() || groupExists(*s, group);
}

bool RegKey::remove(const KeyPath& path) {
    const QString group = groupOf(path);
    auto s = openStore();
    if (!groupExists(*s, group)) return false;
    if (group.isEmpty())
        s->clear();
    else
        s->remove(group);
    return true;
}

bool RegKey::valueExists(const QString& name) const {
    return openStore()->contains(valueKey(group_, name));
}

QString RegKey::readString(const QString& name) const {
    const QVariant v = openStore()->value(valueKey(group_, name));
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toString();
    default:
        // Missing, or something that is not text (a list, bytes, a stored variant).
        return QString();
    }
}

void RegKey::writeString(const QString& name, const QString& value) {
    write(name, value);
}

void RegKey::write(const QString& name, const QVariant& value) {
    auto s = openStore();
    s->setValue(valueKey(group_, name), value);
    // A real value now keeps the key in existence.
    if (!group_.isEmpty()) s->remove(valueKey(group_, kKeyMarker));
}

int RegKey::readInteger(const QString& name, int defaultValue) const {
    const QVariant v = openStore()->value(valueKey(group_, name));
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return v.toInt();
    case QMetaType::QString: {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        return ok ? n : defaultValue;
    }
    default:
        return defaultValue;
    }
}

void RegKey::writeInteger(const QString& name, int value) {
    write(name, value);
}

bool RegKey::readBool(const QString& name, bool defaultValue) const {
    const QVariant v = openStore()->value(valueKey(group_, name));
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toLongLong() != 0;
    case QMetaType::QString: {
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1")) return true;
        if (t == QLatin1String("false") || t == QLatin1String("0")) return false;
        return defaultValue;
    }
    default:
        return defaultValue;
    }
}

void RegKey::writeBool(const QString& name, bool value) {
    write(name, value);
}

void RegKey::deleteValue(const QString& name) {
    openStore()->remove(valueKey(group_, name));
}

QStringList RegKey::valueNames() const {
    auto s = openStore();
    if (!group_.isEmpty()) s->beginGroup(group_);
    QStringList names;
    for (const QString& k : s->childKeys()) {
        if (k != kKeyMarker) names << decodeKeyName(k);
    }
    return names;
}

QStringList RegKey::subKeys() const {
    auto s = openStore();
    if (!group_.isEmpty()) s->beginGroup(group_);
    QStringList names;
    for (const QString& g : s->childGroups())
        names << decodeKeyName(g);
    return names;
}

} // namespace orv::settings

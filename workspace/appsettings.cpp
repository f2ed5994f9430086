/*
 * Loads and saves the one TAppSettings object through two keys, Settings\General and
 * Settings\Editor. LoadSettings first resets every field to the struct's defaults, then overrides
 * only the fields whose key opens and whose value is present. SaveSettings creates both keys and
 * writes every field. Booleans use two encodings: some are the text "1" or "0" through readFlag
 * and writeFlag, others go through the store's own readBool and writeBool, and each field is read
 * back the way it is written.
 */
#include "workspace/appsettings.h"

#include "core/settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>

using orv::settings::KeyPath;
using orv::settings::RegKey;

namespace {

const KeyPath kGeneral{QStringLiteral("Settings"), QStringLiteral("General")};
const KeyPath kEditor{QStringLiteral("Settings"), QStringLiteral("Editor")};

// Flags stored as text count as on only when they are exactly "1".
bool readFlag(const RegKey& key, const QString& name, bool defaultValue) {
    if (!key.valueExists(name)) return defaultValue;
    return key.readString(name) == QLatin1String("1");
}

void writeFlag(RegKey& key, const QString& name, bool on) {
    key.writeString(name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

// A function-local static, built on the first call and shared by every caller after that.
TAppSettings& AppSettings() {
    static TAppSettings settings;
    return settings;
}

QString ProgramDirectory() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

void LoadSettings(TAppSettings& s) {
    // Resetting to defaults first means no field keeps what the object held before loading when
    // its key or value is missing.
    const TAppSettings defaults;
    s = defaults;
    if (auto g = RegKey::open(kGeneral)) {
        s.ConfirmExit = readFlag(*g, "ConfirmExit", defaults.ConfirmExit);
        // OutputDir has three outcomes: a missing value gives empty text; a stored blank such as "
        // " becomes the program directory plus a separator; any other text is kept as stored.
        if (g->valueExists("OutputDir")) {
            s.OutputDir = g->readString("OutputDir");
            if (s.OutputDir.trimmed().isEmpty())
                s.OutputDir = ProgramDirectory() + QDir::separator();
        } else {
            s.OutputDir.clear();
        }
        s.ShowFields = readFlag(*g, "ShowFields", defaults.ShowFields);
        s.TreeWidth = g->readInteger("TreeWidth", defaults.TreeWidth);
    } else {
        // With no General key at all, the output directory is the program directory without a
        // trailing separator, unlike the blank-value case above.
        s.OutputDir = ProgramDirectory();
    }
    if (auto e = RegKey::open(kEditor)) {
        s.KeepHistory = readFlag(*e, "KeepHistory", defaults.KeepHistory);
        s.HistoryKind = e->readInteger("HistoryKind", defaults.HistoryKind);
        s.SyntaxHighLight = readFlag(*e, "SyntaxHighLight", defaults.SyntaxHighLight);
        s.CodeCompletion = readFlag(*e, "CodeCompletion", defaults.CodeCompletion);
        // Font keeps "Courier New" only while no value exists. An existing empty value replaces it
        // with empty text.
        if (e->valueExists("Font")) s.Font = e->readString("Font");
        s.FontSize = e->readInteger("FontSize", defaults.FontSize);
        s.FontColor = e->readInteger("FontColor", defaults.FontColor);
        s.CodeDelay = e->readInteger("CodeDelay", defaults.CodeDelay);
        s.UseTransactions = e->readBool("UseTransactions", defaults.UseTransactions);
        s.ResultTab = e->readBool("ResultTab", defaults.ResultTab);
        s.ConfirmDeleteRecords = e->readBool("ConfirmDeleteRecords", defaults.ConfirmDeleteRecords);
    }
}

void SaveSettings(const TAppSettings& s) {
    // create is used where LoadSettings uses open, so saving works even when neither key exists
    // yet.
    RegKey g = RegKey::create(kGeneral);
    writeFlag(g, "ConfirmExit", s.ConfirmExit);
    // An empty OutputDir is written as an empty value, which LoadSettings later turns into the
    // program directory plus a separator.
    g.writeString("OutputDir", s.OutputDir);
    writeFlag(g, "ShowFields", s.ShowFields);
    g.writeInteger("TreeWidth", s.TreeWidth);
    RegKey e = RegKey::create(kEditor);
    writeFlag(e, "KeepHistory", s.KeepHistory);
    e.writeInteger("HistoryKind", s.HistoryKind);
    writeFlag(e, "SyntaxHighLight", s.SyntaxHighLight);
    writeFlag(e, "CodeCompletion", s.CodeCompletion);
    e.writeString("Font", s.Font);
    e.writeInteger("FontSize", s.FontSize);
    e.writeInteger("FontColor", s.FontColor);
    e.writeInteger("CodeDelay", s.CodeDelay);
    e.writeBool("UseTransactions", s.UseTransactions);
    e.writeBool("ResultTab", s.ResultTab);
    e.writeBool("ConfirmDeleteRecords", s.ConfirmDeleteRecords);
}

QString DefaultConnectPassword() {
    // Read straight from the key, so the value is never part of LoadSettings or SaveSettings. With
    // no General key the result is empty.
    if (auto g = RegKey::open(kGeneral)) return g->readString("ConnectDialogPassword");
    return QString();
}

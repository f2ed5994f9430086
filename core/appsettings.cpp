#include "core/appsettings.h"
#include "core/fixedfont.h"

#include "core/settings/settingsstore.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStandardPaths>

using orv::settings::KeyPath;
using orv::settings::RegKey;

namespace {

const KeyPath kGeneral{QStringLiteral("Settings"), QStringLiteral("General")};
const KeyPath kEditor{QStringLiteral("Settings"), QStringLiteral("Editor")};

bool readFlag(const RegKey& key, const QString& name, bool defaultValue) {
    if (!key.valueExists(name)) return defaultValue;
    return key.readString(name) == QLatin1String("1");
}

void writeFlag(RegKey& key, const QString& name, bool on) {
    key.writeString(name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// A stored integer that is not a number at all keeps the default.
int readInt(const RegKey& key, const QString& name, int defaultValue) {
    return key.valueExists(name) ? key.readInteger(name, defaultValue) : defaultValue;
}

} // namespace

QFont TAppSettings::editorFont() const {
    // a family the user picked and has is kept as it is; otherwise the first font that really
    // draws fixed-pitch
    const int size = FontSize > 0 ? FontSize : 10;
    QFont f(Font);
    f.setPointSize(size);
    f.setStyleHint(QFont::Monospace);
    if (QFontInfo(f).exactMatch()) return f;
    return FixedPitchFont(Font, size);
}

QColor TAppSettings::fontColour() const {
    // The stored value keeps red in the low byte.
    const unsigned v = unsigned(FontColor);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int TAppSettings::colourValue(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

TAppSettings& AppSettings() {
    static TAppSettings settings;
    return settings;
}

QString DefaultOutputDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty()) dir = QDir::homePath();
    return QDir::toNativeSeparators(dir);
}

QString OutputFolder(const TAppSettings& settings) {
    const QString dir =
        settings.OutputDir.trimmed().isEmpty() ? DefaultOutputDir() : settings.OutputDir;
    if (QDir().mkpath(QDir::fromNativeSeparators(dir))) return dir;
    return QDir::toNativeSeparators(QDir::homePath());
}

QString OutputFilePath(const TAppSettings& settings, const QString& fileName) {
    const QString dir =
        settings.OutputDir.trimmed().isEmpty() ? DefaultOutputDir() : settings.OutputDir;
    return QDir::toNativeSeparators(QDir(dir).filePath(fileName));
}

void LoadSettings(TAppSettings& s) {
    const TAppSettings defaults;
    s = defaults;
    s.OutputDir = DefaultOutputDir();
    if (auto g = RegKey::open(kGeneral)) {
        s.ConfirmExit = readFlag(*g, "ConfirmExit", defaults.ConfirmExit);
        if (g->valueExists("OutputDir")) {
            const QString stored = g->readString("OutputDir");
            if (stored.trimmed().isEmpty())
                s.StoredBlankOutputDir = stored;
            else
                s.OutputDir = stored;
        }
        s.ShowFields = readFlag(*g, "ShowFields", defaults.ShowFields);
        s.TreeWidth = readInt(*g, "TreeWidth", defaults.TreeWidth);
    }
    if (auto e = RegKey::open(kEditor)) {
        s.KeepHistory = readFlag(*e, "KeepHistory", defaults.KeepHistory);
        s.HistoryKind = readInt(*e, "HistoryKind", defaults.HistoryKind);
        s.SyntaxHighLight = readFlag(*e, "SyntaxHighLight", defaults.SyntaxHighLight);
        s.CodeCompletion = readFlag(*e, "CodeCompletion", defaults.CodeCompletion);
        if (e->valueExists("Font")) s.Font = e->readString("Font");
        s.FontSize = readInt(*e, "FontSize", defaults.FontSize);
        s.FontColor = readInt(*e, "FontColor", defaults.FontColor);
        s.CodeDelay = readInt(*e, "CodeDelay", defaults.CodeDelay);
        s.UseTransactions = e->readBool("UseTransactions", defaults.UseTransactions);
        s.ResultTab = e->readBool("ResultTab", defaults.ResultTab);
        s.ConfirmDeleteRecords = e->readBool("ConfirmDeleteRecords", defaults.ConfirmDeleteRecords);
        s.NullAsText = e->readBool("NullAsText", defaults.NullAsText);
    }
}

void SaveSettings(const TAppSettings& s) {
    RegKey g = RegKey::create(kGeneral);
    writeFlag(g, "ConfirmExit", s.ConfirmExit);
    const bool keepBlank = s.StoredBlankOutputDir && s.OutputDir == DefaultOutputDir();
    g.writeString("OutputDir", keepBlank ? *s.StoredBlankOutputDir : s.OutputDir);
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
    e.writeBool("NullAsText", s.NullAsText);
    e.writeBool("ResultTab", s.ResultTab);
    e.writeBool("ConfirmDeleteRecords", s.ConfirmDeleteRecords);
}

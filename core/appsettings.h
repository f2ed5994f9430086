// The application settings: one object for the whole process, read at start, saved at exit and
// by the settings dialog, read by every window.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

struct TAppSettings {
    // "Settings\\General"
    bool ConfirmExit = true;
    QString OutputDir; // never empty after LoadSettings
    // The blank "OutputDir" text found in the store. OutputDir then holds the folder it stands
    // for, and saving writes the blank text back unless another folder was chosen.
    std::optional<QString> StoredBlankOutputDir;
    bool ShowFields = true;
    int TreeWidth = 250;
    // "Settings\\Editor"
    bool KeepHistory = false;
    int HistoryKind = 0; // 0 automatic, 1 manual
    bool SyntaxHighLight = true;
    bool CodeCompletion = true;
    QString Font = QStringLiteral("Courier New");
    int FontSize = 10;
    int FontColor = 0; // 0x00BBGGRR colour value, 0 black
    int CodeDelay = 500;
    bool UseTransactions = true;
    bool ResultTab = false;
    bool ConfirmDeleteRecords = true;
    bool NullAsText = true; // grids show NULL as a grey "(null)", apart from an empty text

    // The editor font: the named font where present, otherwise the system's fixed font.
    QFont editorFont() const;
    QColor fontColour() const;
    static int colourValue(const QColor& colour);

    friend bool operator==(const TAppSettings&, const TAppSettings&) = default;
};

// The one settings object every window reads.
TAppSettings& AppSettings();

// Reads both keys, opening them without creating them; missing or unreadable values take their
// defaults. A flag stored as text is on only when it is exactly "1".
void LoadSettings(TAppSettings& settings);
// Writes every value of both keys, creating them when needed.
void SaveSettings(const TAppSettings& settings);

// Where output files go when no usable folder is set: the per-user documents folder (a blank
// setting would otherwise put files at the root of a drive or beside the program).
QString DefaultOutputDir();
// The output directory, created when missing (a fresh profile may have no documents folder); the
// home folder when it cannot be made.
QString OutputFolder(const TAppSettings& settings);
// A file of that name in the output directory.
QString OutputFilePath(const TAppSettings& settings, const QString& fileName);

// The application settings: one object, read at start, saved at exit and by the settings dialog.
#pragma once

#include <QColor>
#include <QString>

struct TAppSettings {
    // General
    bool ConfirmExit = true;
    QString OutputDir;
    bool ShowFields = true;
    int TreeWidth = 250;
    // Editor
    bool KeepHistory = false;
    int HistoryKind = 0; // 0 automatic, 1 manual
    bool SyntaxHighLight = true;
    bool CodeCompletion = true;
    QString Font = QStringLiteral("Courier New");
    int FontSize = 10;
    int FontColor = 0; // colour value, 0 black
    int CodeDelay = 500;
    bool UseTransactions = true;
    bool ResultTab = false;
    bool ConfirmDeleteRecords = true;
};

// The one settings object every window reads; it lives as long as the main window.
TAppSettings& AppSettings();

// Reads both keys, opening them without creating them; missing values take their defaults.
void LoadSettings(TAppSettings& settings);
// Writes every value of both keys, creating them when needed.
void SaveSettings(const TAppSettings& settings);

// Password the connect dialog starts with when nothing is stored ("Settings\General" value
// "ConnectDialogPassword"); empty unless the user set one.
QString DefaultConnectPassword();

// The program's own directory, as the default output directory uses it.
QString ProgramDirectory();

// The "Application Settings" dialog, the registry of windows that take the settings when they
// change, and opening the user manual.
#pragma once

#include "core/appsettings.h"

#include <QColor>
#include <QDialog>
#include <QListWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QObject;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// ---- Applying the settings ----

// A window's way of taking the current settings (AppSettings()). Returns an id for removal.
int AddSettingsApplier(std::function<void()> apply);
// The same, removed by itself when `owner` is destroyed.
int AddSettingsApplier(QObject* owner, std::function<void()> apply);
void RemoveSettingsApplier(int id);
// Runs every registered applier, in registration order. An applier may add or remove appliers
// meanwhile; those added run from the next call on.
void ApplySettingsToAll();

// Applies the settings to one object window and the frames it holds: every source editor takes
// the font, size and colour; its highlighter follows the syntax-highlight setting, except inside
// the trigger body frames ("TriggerBody", "CreateTrigger"), which never highlight; buttons and
// actions named "btCommit" / "btRollback" are enabled by the use-transactions setting; a record
// navigator (a widget whose name holds "Navigator", unless its "tag" property is 99) shows its
// insert, delete, edit, post and cancel buttons only without transactions; open and save
// dialogs start in the output folder.
void ApplySettingsToWindow(QWidget* window, const TAppSettings& settings = AppSettings());

// ---- The directory chooser of the dialog ----

// The folders from the root down to the current one, then the current one's subfolders; a
// double click (or Enter) on a row makes it current. A folder that does not exist (yet) stays
// current as given, with no subfolders listed.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);
    QString directory() const { return directory_; }
    void setDirectory(const QString& path);
    static constexpr int PathRole = Qt::UserRole + 1;

signals:
    void directoryChanged(const QString& path);

private:
    QString directory_;
};

// ---- The dialog ----

class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    // Edits `settings` (the application's one object by default); fills itself at once.
    explicit TOptionsForm(TAppSettings& settings = AppSettings(), QWidget* parent = nullptr);

    QTabWidget* pcOptions;
    // "General"
    QCheckBox* cbConfirmExit;
    QCheckBox* cbShowFields;
    QComboBox* DriveComboBox1;
    TDirectoryListBox* dlbOutputDir;
    // "SQL Editor"
    QCheckBox* cbKeepHistory;
    QGroupBox* rgHistoryKind;
    QRadioButton* rbAutomatic;
    QRadioButton* rbManually;
    QCheckBox* cbSyntaxHighlight;
    QCheckBox* cbTransaction;
    QCheckBox* cbCodeCompletion;
    QLabel* laDelay;
    QSpinBox* seDelay;
    QCheckBox* cbResultTab;
    QCheckBox* cbNullAsText;
    QCheckBox* cbConfirmDelete;
    QGroupBox* gbFont;
    QPushButton* spbnFont;
    // bottom
    QPushButton* spbnOKAY;
    QPushButton* spbnCancel;

    // The controls from the settings.
    void DefineSettings();
    // The settings from the controls.
    void ApplySettings();
    // Index of the checked history kind (0 automatic, 1 manually).
    int historyKindIndex() const;
    void setHistoryKindIndex(int index);
    // The font shown on the button and its colour.
    QColor fontColour() const { return fontColour_; }

    void spbnOKAYClick();
    void spbnCancelClick();
    void spbnFontClick();
    void cbCodeCompletionClick();
    void cbKeepHistoryClick();

    // The font chooser: starts from the given font and colour; true with the choice when the user
    // confirms. Tests put in their own; an empty function restores the standard one.
    using FontChooser = std::function<bool(QFont& font, QColor& colour, QWidget* parent)>;
    static void setFontChooser(FontChooser chooser);
    // Called with every dialog ShowSettings opens, once it is up (tests drive it from here).
    static void setShowHook(std::function<void(TOptionsForm&)> hook);
    static const std::function<void(TOptionsForm&)>& showHook();

private:
    void setButtonFont(const QFont& font, const QColor& colour);
    void syncDrive();

    TAppSettings& settings_;
    QColor fontColour_;
};

// Opens the dialog modally on the application's settings; true when it was confirmed. The dialog
// frees itself when closed.
bool ShowSettings(QWidget* parent = nullptr);

// ---- Help ----

// The user manual's file name, and where a shipped copy is looked for, in order.
inline const QString kManualFile = QStringLiteral("zelqormanual.doc");
QStringList ManualSearchPaths();
// The first existing copy of the manual, or empty.
QString FindManual();
// Opens the manual with the desktop's viewer. When there is none (or it cannot be opened) says
// so through the dialogs service. True when it was handed to a viewer.
bool OpenManual();
// What opens a document (the desktop's "open" by default); tests put in their own.
void setDocumentOpener(std::function<bool(const QString& path)> opener);

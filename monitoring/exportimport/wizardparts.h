// What the export and import wizards share: the option list whose rows cycle N/A, YES, NO; the
// check boxes that enable their edits; the user lists; the file pickers; running the edited
// command and showing the utility's log.
#pragma once

#include "commandline.h"
#include "core/helpers.h"
#include "toolrunner.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QButtonGroup;
class QDialog;
class QGridLayout;
class QPushButton;
class QTabWidget;
class QGroupBox;
class QCheckBox;
class QLineEdit;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TOrabase;

// The widget with its object name.
template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}
// A box of radio buttons in a row, the first selected; *group numbers them from 0.
QGroupBox* RadioGroup(QWidget* parent, const char* name, const QStringList& items,
                      QButtonGroup** group);
// A file of the output folder.
QString OutputPath(const QString& folder, const char* file);

// A report list with the option columns; rows are (initial caption, description).
QTreeWidget* MakeOptionList(QWidget* parent, const QString& name,
                            const QList<QPair<QString, QString>>& rows);
// N/A -> YES -> NO -> N/A, with images 1, 2 and 0.
void CycleOption(QTreeWidgetItem* item);
// A row's caption as a switch: "YES" yes, "NO" no, anything else not given.
TYesNo OptionState(const QTreeWidget* list, int row);

// The box enables the widgets while checked.
void EnableWhileChecked(QCheckBox* box, const QList<QWidget*>& widgets);
// An edit that takes only the digits 0 to 9.
void DigitsOnly(QLineEdit* edit);
// The integer of an edit; an empty or unreadable text shows the conversion error and is false.
bool ReadInteger(const QLineEdit* edit, int* value);

// Fills the list with the users the wizards offer (image 2); clears it otherwise.
void FillUserList(QTreeWidget* list, TOrabase* database);

// A file picked for an edit; the suffix is added when the name lacks it (contains no "." when
// anyDot, otherwise does not contain the suffix).
void PickFileInto(QLineEdit* edit, const QString& caption, const QString& filter,
                  const QString& suffix, bool anyDot, const QString& startFolder, bool save);

// The value of "name=value" among the arguments (the last one), or empty.
QString ArgumentValue(const QStringList& arguments, const QString& name);

// The command viewer, replaceable by tests.
using TCommandViewer = std::function<TCheckCommand(const QString& command)>;
void SetCommandViewer(TCommandViewer viewer);
TCheckCommand ViewCommand(const QString& command);

// The user, password (masked) and database rows at the top of a parameters page.
void AddLogonRows(QGridLayout* grid, QWidget* page, QLineEdit** user, QLineEdit** password,
                  QLineEdit** base);
// The hidden result page with its read-only log (reResult).
QWidget* AddResultPage(QTabWidget* pages, const QString& caption, QTextEdit** result);
// The row under the pages: "Generate Batch Only", the console box (checked), the run and close
// buttons.
struct TWizardButtons {
    QCheckBox* batchOnly;
    QCheckBox* showConsole;
    QPushButton* run;
    QPushButton* close;
};
TWizardButtons AddWizardButtons(QDialog* dialog, QBoxLayout* layout, const QString& kind,
                                const char* consoleName, const char* runName);

// The run the wizards share after their option set is made: the viewer, the launcher, the run.
struct TUtilityRun {
    QString program;
    QStringList arguments;
    QString outputDir;
    QString launcherPath; // empty: no launcher saved
    bool launcherOnly = false;
    bool showConsole = true;
    QString user, password, database;
    QString dumpFile; // deleted before an export runs (not for an import)
    QString logFile;  // deleted after OK, before the run
};
// The part of a run both wizards fill alike from their edits and boxes.
TUtilityRun PrepareRun(TUtility utility, const QLineEdit* user, const QLineEdit* password,
                       const QLineEdit* base, const QString& outputDir, const QCheckBox* saveBox,
                       const QLineEdit* savePath, const QCheckBox* batchOnly,
                       const QCheckBox* showConsole);
// Shows the command, splits the edited text, writes the launcher and runs the utility. Returns
// false when the operator cancelled or the command could not be used; *ran tells whether the
// utility ran, *logPath the log file of the run (from the edited command).
bool RunUtility(TUtilityRun run, const QString& kindCaption, bool* ran, QString* logPath);

// The log file's text in the edit (empty when there is none).
void ShowLogFile(QTextEdit* edit, const QString& path);

// Small window helpers shared by all windows.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <Qt>

class QLabel;
class QTextEdit;
class QPushButton;
class QTreeWidget;

enum class TPleaseWaitAnimation { FindFile, FindComputer, CopyFiles };

// The note window: borderless, on top, centred; lNote in bold above the animation Anime.
class TfPleaseWait : public QWidget {
    Q_OBJECT
public:
    TfPleaseWait(const QString& note, TPleaseWaitAnimation animation);
    QLabel* lNote;
    QLabel* Anime;

private:
    void setFrameless();
};

// Shows the note, lets the screen repaint and returns at once; the note closes and frees itself at
// the next idle of the event loop, that is after the long step that follows.
TfPleaseWait* ShowPleaseWait(const QString& note,
                             TPleaseWaitAnimation animation = TPleaseWaitAnimation::FindComputer);

struct TCheckCommand {
    int ModalResult = QDialog::Rejected; // QDialog::Accepted for "Launch"
    QString Command;                     // the text as the user left it
};

// "Command Viewer": the command in reCommand, btLaunch ("Launch") and btCancel ("Cancel").
class TCheckCommandF : public QDialog {
    Q_OBJECT
public:
    explicit TCheckCommandF(const QString& command, QWidget* parent = nullptr);
    QTextEdit* reCommand;
    QPushButton* btLaunch;
    QPushButton* btCancel;
};

// Shows the command viewer modally.
TCheckCommand CheckCommand(const QString& command);

// Find in a report-style list: Ctrl+F asks for a text ("Find ", prompt "Find " + the first
// column's caption in lower case + ":"), F3 repeats with the remembered text. The search starts at
// the row after the selected one (or the first), finds the first row whose caption contains the
// text (case-sensitive), selects it, scrolls to it and focuses the list; it does not wrap.
// Returns true when the key was one of the two.
bool ListFindKeyDown(QTreeWidget* list, int key, Qt::KeyboardModifiers shift);
// Makes the list answer Ctrl+F and F3 itself (an event filter owned by the list).
void InstallListFind(QTreeWidget* list);
// The remembered search text, shared by every list of the program.
QString ListFindText();
void SetListFindText(const QString& text);

// The selected row's caption "YES" becomes "NO" with image 7; anything else "YES" with image 6.
void ToggleYesNo(QTreeWidget* list);
// Clears the list and adds one row per line with the image.
void FillList(QTreeWidget* list, const QStringList& lines, int image);

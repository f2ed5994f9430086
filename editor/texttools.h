// The text tools every editor frame shares: find, replace, go to line, open and save with the
// frame's file rules, the caret read-out, dropping object names dragged from the tree and the
// completion list after ".". One TTextTools object attaches to any QsciScintilla.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <Qsci/qsciscintilla.h>
#include <functional>

class QCheckBox;
class QDropEvent;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QsciLexerSQL;
class TComplList;
class TCompletionSource;
class TOrabase;

// Which frame the tools serve: the frames differ in file rules, keys, hints and colours.
enum class TTextFrameKind { Edit, Source, DDL };

// ---- text rules (no widgets) ----

// Where the find starts and what it finds: the offset of the first hit at or after start, or -1.
// Without matchCase the comparison ignores case on the text as it is, so offsets never shift.
int FindForward(const QString& text, const QString& what, int start, bool matchCase);

struct TReplaceResult {
    QString text;         // the whole new text
    int selectionStart;   // the changed part (selection case) or -1
    int selectionLength;  // its length
    bool changed = false; // false: nothing found, the text is as it was
};
// The replacement of the find text (case-sensitive) inside [selStart, selStart + selLength) when
// selLength > 0, otherwise over the whole text; the first occurrence or, with all, every one.
TReplaceResult ReplaceInText(const QString& text, int selStart, int selLength, const QString& what,
                             const QString& with, bool all);

// The file name a frame reads or writes for the name the user chose.
QString FrameFileName(TTextFrameKind kind, const QString& chosen, bool forSave);
// The file type filter of a frame's dialogs, as pairs "description|pattern|...".
QString FrameFileFilter(TTextFrameKind kind);
// The same pairs in the toolkit's "description (pattern);;..." form.
QString ToolkitFileFilter(const QString& barFilter);
// Lines of a file's text, whatever its line ends.
QStringList SplitLines(const QString& text);

// "Line: " + line + " Pos: " + column, both counted from 1.
QString CaretText(int line, int column);

// The last word of a text: trailing white space and one final "." dropped, then what follows the
// last blank, ".", "(" and ",", without double quotes.
QString WordBeforeCaret(const QString& text);
// The table or view whose alias is the word before the caret; tables and views are the cached
// names of every owner. Empty when the word is no alias.
QString ResolveAlias(const QString& text, int caret, const QSet<QString>& tables,
                     const QSet<QString>& views);
// ResolveAlias over the caches of the database.
QString ResolveAlias(const QString& text, TOrabase* database, int caret);

// ---- dialogs ----

// The find dialog: the text, match case and find next; the search always runs forward.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);
    QLineEdit* edFindText;
    QCheckBox* cbMatchCase;
    QCheckBox* cbWholeWord; // hidden
    QPushButton* btFindNext;
    QPushButton* btCancel;
    QString findText() const;
    bool matchCase() const;
signals:
    void find();
};

// The replace dialog: find text, replacement, replace and replace all; matching is always
// case-sensitive, so the case option is hidden and disabled.
class TReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget* parent = nullptr);
    QLineEdit* edFindText;
    QLineEdit* edReplaceText;
    QCheckBox* cbMatchCase; // hidden, disabled
    QCheckBox* cbWholeWord; // hidden
    QPushButton* btReplace;
    QPushButton* btReplaceAll;
    QPushButton* btCancel;
    QString findText() const;
    QString replaceText() const;
signals:
    void replace(bool all);
};

// ---- the tools ----

class TTextTools;
// Shows or hides a widget put on a tool bar (a tool bar shows its widgets through their actions).
void SetToolBarWidgetVisible(QToolBar* bar, QWidget* widget, bool visible);
// Makes a text a full text frame: the tools attached to the editor, and a tool bar with their
// buttons put above it in its layout. A read-only text gets no open or replace button.
TTextTools* AttachTextFrame(QsciScintilla* editor);

class TTextTools : public QObject {
    Q_OBJECT
public:
    // Attaches to the editor (not owned; the tools are its child and go with it).
    TTextTools(QsciScintilla* editor, TTextFrameKind kind);

    QsciScintilla* editor() const { return editor_; }
    TTextFrameKind kind() const { return kind_; }

    // The frame's tool buttons (open, save, find, replace, go to) with their names and hints,
    // added to the tool bar and wired. The buttons' keys act through the editor.
    void addButtons(QToolBar* toolBar);
    QToolButton* openButton() const { return openButton_; }
    QToolButton* saveButton() const { return saveButton_; }
    QToolButton* findButton() const { return findButton_; }
    QToolButton* replaceButton() const { return replaceButton_; }
    QToolButton* gotoButton() const { return gotoButton_; }

    // Where the caret read-out goes (the frame's status bar); none for the DDL frame.
    // Shows or hides the buttons addButtons made (another tool bar may carry their commands).
    void setButtonsVisible(bool visible);
    void setCaretSink(std::function<void(const QString&)> sink);
    // Comment and string colours of the frame on its highlighter.
    void styleLexer(QsciLexerSQL* lexer) const;
    // Ctrl+F9 in the source frame.
    void setCompileCommand(std::function<void()> command) { compile_ = std::move(command); }

    // Where the remembered dragged object name comes from (the object tree); without one the
    // dragged text itself is inserted.
    static void setDraggedNameProvider(std::function<QString()> provider);
    // The widget drags are accepted from (its objectName); default "tvObjects".
    static void setDragSourceName(const QString& name);

    // Where the completion reads the dictionary; the database's own queries when unset.
    void setCompletionSource(TCompletionSource* source) { source_ = source; }

    // ---- commands ----
    void btFindClick();
    void FindDialogFind();
    void btReplaceClick();
    void ReplaceDialogReplace(bool all);
    void btGotoClick();
    void GoToLine();
    bool OpenFile();
    bool SaveFile();

    // ---- completion ----
    void PartyTimeTimer();
    void PrepareProposal();
    void ShowProposal(const QString& word);
    TComplList* Compl() const { return compl_; }
    QTimer* PartyTime() const { return partyTime_; }

    TFindDialog* FindDialog() const { return findDialog_; }
    TReplaceDialog* ReplaceDialog() const { return replaceDialog_; }

    // Character offsets of the editor (never bytes).
    int caretOffset() const;
    void selectRange(int start, int length);
    // The selection as [start, length) in characters; length 0 when none.
    std::pair<int, int> selection() const;

    // The marker standing for bookmark 1 (the go-to-line target).
    static constexpr int kBookmarkMarker = 1;
    // The margin that holds the bookmark glyphs.
    static constexpr int kBookmarkMargin = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* key);
    void keyTyped(const QString& text);
    void updateCaret();
    // Blanks at the end of a line go when the caret leaves that line.
    void trimLineLeft(int line);
    int caretLine_ = -1;
    bool acceptsDrag(const QDropEvent* event) const;
    // A drag from the object tree (or any item view), whatever it carries.
    static bool fromTree(const QDropEvent* event);
    int byteOf(int charOffset) const;
    int charOf(int bytePos) const;
    QString dialogCaption(bool save) const;

    QPointer<QsciScintilla> editor_;
    TTextFrameKind kind_;
    QToolButton* openButton_ = nullptr;
    QString lastFile_; // the file last opened or saved, proposed by the next save
    // Where the name being typed after a "." starts (a character offset); -1 when the caret does
    // not follow a "." and a name.
    int nameStartAfterDot() const;
    QToolButton* saveButton_ = nullptr;
    QToolButton* findButton_ = nullptr;
    QToolButton* replaceButton_ = nullptr;
    QToolButton* gotoButton_ = nullptr;
    TFindDialog* findDialog_ = nullptr;
    TReplaceDialog* replaceDialog_ = nullptr;
    TComplList* compl_ = nullptr;
    QTimer* partyTime_ = nullptr;
    TCompletionSource* source_ = nullptr;
    std::function<void(const QString&)> caretSink_;
    std::function<void()> compile_;
    // Bumped by each preparation, so one that let events run gives way to a newer one.
    quint64 generation_ = 0;
};

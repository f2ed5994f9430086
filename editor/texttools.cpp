/*
 * Provides the editing tools shared by the application's QScintilla editors. It has plain text
 * helpers (find, replace, file-name and filter rules, line splitting, alias lookup), the modeless
 * Find and Replace dialogs, and TTextTools, an object attached to one editor that adds toolbar
 * buttons, filters the editor's key, drag and mouse events, shows the caret position, opens and
 * saves files, and drives completion after a typed dot. QString character offsets are converted to
 * Scintilla byte positions through byteOf and charOf whenever the two meet. Completion runs in
 * steps: keyTyped sees a "." and starts the single-shot partyTime_ timer; PartyTimeTimer clears
 * the database's stop flag and calls PrepareProposal, which finds the word before the dot and
 * hands it to ShowProposal. The drag-name provider and the drag-source name are static values
 * shared by every TTextTools.
 */
#include "editor/texttools.h"

#include "core/appsettings.h"
#include "core/databaselist.h"
#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/orabase.h"
#include "editor/completion.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <memory>

namespace {

// A function-local static, built on first use and shared by every TTextTools.
// setDraggedNameProvider replaces it, and a Drop reads it.
std::function<QString()>& draggedNameProvider() {
    static std::function<QString()> provider;
    return provider;
}

// The object name that marks a drag as coming from the object tree. It starts as "tvObjects" and
// is shared by every TTextTools.
QString& dragSourceName() {
    static QString name = QStringLiteral("tvObjects");
    return name;
}

TOrabase* currentDatabase() {
    DatabaseList* list = DatabaseList::instance();
    return list ? list->current() : nullptr;
}

// Every code unit up to and including the space character counts as blank, so tabs, CR and LF
// separate words as well.
bool isBlank(QChar c) {
    return c.unicode() <= ' ';
}

// WordBeforeCaret on a view, so scanning a long text for aliases copies nothing.
QString wordBefore(QStringView text) {
    // Trailing blanks are dropped first, so "from emp e.  " is read as if it ended at the dot.
    qsizetype end = text.size();
    while (end > 0 && isBlank(text.at(end - 1)))
        --end;
    text = text.left(end);
    // A single trailing dot is removed, but a lone "." stays. Example: "select e." becomes "select
    // e", and the last blank-separated token gives "e".
    if (text.size() > 1 && text.endsWith(QLatin1Char('.'))) text.chop(1);
    qsizetype from = text.size();
    while (from > 0 && !isBlank(text.at(from - 1)))
        --from;
    text = text.mid(from);
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    // Only the part after the last dot is kept: "scott.emp" gives "emp".
    if (dot >= 0) text = text.mid(dot + 1);
    const qsizetype paren = text.lastIndexOf(QLatin1Char('('));
    // Text after an opening parenthesis is kept, so "count(e" gives "e".
    if (paren >= 0) text = text.mid(paren + 1);
    // A comma ends the word before it: "e.empno,e." is about e, not "empnoe".
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) text = text.mid(comma + 1);
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char('"') && c != QLatin1Char(',')) out.append(c);
    return out;
}

// The first entry of the sorted name list equal to the token or to it in upper case: with the
// list sorted case-insensitively and ties broken by code, the upper-case spelling comes first.
QString lookUp(const QSet<QString>& names, const QString& token) {
    // The upper-case spelling is tried before the token as typed. With the set {EMP}, "emp" gives
    // "EMP". The result is empty when neither spelling is in the set.
    const QString upper = token.toUpper();
    if (names.contains(upper)) return upper;
    if (names.contains(token)) return token;
    return QString();
}

// Cache can be any iterable of records that have objectName(). Names that repeat collapse into one
// entry of the set.
template <typename Cache> QSet<QString> namesOf(const Cache& cache) {
    QSet<QString> out;
    out.reserve(cache.size());
    for (const auto& r : cache)
        out.insert(r.objectName());
    return out;
}

// Each button is appended to the bar as it is made, so the order of calls sets the order on the
// bar.
QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& text,
                        const QString& hint, SharedImages::Action icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(SharedImages::action(icon));
    bar->addWidget(b);
    return b;
}

// Every other mode falls to the default, which is a single LF.
QString eolOf(const QsciScintilla* editor) {
    switch (editor->eolMode()) {
    case QsciScintilla::EolWindows:
        return QStringLiteral("\r\n");
    case QsciScintilla::EolMac:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\n");
    }
}

// In ShowProposal, pending events are processed at most about once per 10 ms of proposal work.
constexpr qint64 kEventSliceMs = 10;

} // namespace

// ---- text rules ----

int FindForward(const QString& text, const QString& what, int start, bool matchCase) {
    // Returns -1 for an empty search text or a start outside 0..size. A start equal to the size is
    // accepted and finds nothing.
    if (what.isEmpty() || start < 0 || start > text.size()) return -1;
    return int(text.indexOf(what, start, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

TReplaceResult ReplaceInText(const QString& text, int selStart, int selLength, const QString& what,
                             const QString& with, bool all) {
    // The result starts as "unchanged": the same text, no selection (-1) and changed false. Every
    // early return hands it back as it is.
    TReplaceResult r{text, -1, 0, false};
    if (what.isEmpty()) return r;
    // The selection is used only when it is non-empty and lies inside the text; otherwise the
    // whole text is searched. Example: text "a b a", selection 2 and 3 gives the part "b a".
    const bool inSelection = selLength > 0 && selStart >= 0 && selStart + selLength <= text.size();
    const int from = inSelection ? selStart : 0;
    const int length = inSelection ? selLength : int(text.size());
    QString part = text.mid(from, length);
    if (all) {
        // Matching is case-sensitive. With all, every non-overlapping occurrence in the part is
        // replaced; otherwise only the first one is.
        if (!part.contains(what)) return r;
        part.replace(what, with);
    } else {
        const qsizetype at = part.indexOf(what);
        if (at < 0) return r;
        part.replace(at, what.size(), with);
    }
    // The selection length becomes the part's new length. Example: replacing "a" with "xyz" in the
    // selected "b a" gives "b xyz", so the result has selection 2 and 5.
    r.text = text.left(from) + part + text.mid(from + length);
    r.changed = true;
    if (inSelection) {
        r.selectionStart = from;
        r.selectionLength = int(part.size());
    }
    return r;
}

QString FrameFileName(TTextFrameKind kind, const QString& chosen, bool forSave) {
    // Empty input is returned empty, so no ".sql" is ever added to nothing.
    if (chosen.isEmpty()) return chosen;
    // The rules look at the file's own name: a dot in a folder name says nothing about it.
    const QString name = QFileInfo(chosen).fileName();
    const QString sql = QStringLiteral(".sql");
    switch (kind) {
    case TTextFrameKind::Edit:
        // Edit adds ".sql" only when the name has no dot at all: "notes.txt" is kept and "notes"
        // becomes "notes.sql". Source adds it unless ".sql" appears in the name (case-sensitive),
        // and DDL adds it only when saving.
        return name.contains(QLatin1Char('.')) ? chosen : chosen + sql;
    case TTextFrameKind::Source:
        return name.contains(sql) ? chosen : chosen + sql;
    case TTextFrameKind::DDL:
        return !forSave || name.contains(sql) ? chosen : chosen + sql;
    }
    return chosen;
}

QString FrameFileFilter(TTextFrameKind kind) {
    switch (kind) {
    case TTextFrameKind::Edit:
        // Each filter is a series of "description|pattern" pairs; ToolkitFileFilter turns them
        // into the form used by the file dialogs.
        return QStringLiteral("SQL (*.sql)|*.sql|Text (*.txt)|*.txt|All files|*.*");
    case TTextFrameKind::Source:
        return QStringLiteral("*.SQL|*.sql");
    case TTextFrameKind::DDL:
        return QStringLiteral("SQL files (.sql)|*.sql|Trace files (.trc)|*.trc|Text files "
                              "(.txt)|*.txt|All files (*.*)|*.*");
    }
    return QString();
}

QString ToolkitFileFilter(const QString& barFilter) {
    const QStringList parts = barFilter.split(QLatin1Char('|'));
    QStringList out;
    // Elements are taken in pairs, and an unpaired last element is ignored. "SQL (*.sql)|*.sql"
    // keeps its description because it already ends in "(*.sql)". "*.SQL|*.sql" becomes "*.SQL
    // (*.sql)". The pairs are joined with ";;".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        const QString pattern = parts.at(i + 1);
        const QString tail = QLatin1Char('(') + pattern + QLatin1Char(')');
        out.append(description.endsWith(tail) ? description
                                              : description + QLatin1Char(' ') + tail);
    }
    return out.join(QStringLiteral(";;"));
}

// CR, LF and CRLF each count as one break. A break at the very end adds no empty last line:
// "a\nb\n" gives ["a","b"], "a\n\nb" gives ["a","","b"], and empty text gives an empty list.
QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        lines.append(text.mid(from, i - from));
        // A CR followed by an LF is skipped as one break, so Windows text does not produce empty
        // lines between its lines.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
        from = i + 1;
    }
    if (from < n) lines.append(text.mid(from));
    return lines;
}

// The numbers are shown as given; updateCaret passes them already counted from 1.
QString CaretText(int line, int column) {
    return QStringLiteral("Line: %1 Pos: %2").arg(line).arg(column);
}

QString WordBeforeCaret(const QString& text) {
    return wordBefore(QStringView(text));
}

QString ResolveAlias(const QString& text, int caret, const QSet<QString>& tables,
                     const QSet<QString>& views) {
    // Example: for "select e.| from emp e" with the caret after "e.", the word is "e". The text is
    // then searched for " e" followed by a space, CRLF, LF or comma. The word before each hit
    // ("emp") is looked up in the tables and then in the views.
    const QString word = WordBeforeCaret(text.left(caret));
    if (word.isEmpty()) return QString();
    const QString key = QLatin1Char(' ') + word;
    // The editor's own line end comes after the traditional one.
    for (const QString& separator :
         {QStringLiteral(" "), QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral(",")}) {
        const QString pattern = key + separator;
        QString result;
        qsizetype from = 0;
        // For one separator, the last hit in the text that names a table or view wins. The
        // separators are tried in order, and the first one that yields a name ends the search.
        for (qsizetype at; (at = text.indexOf(pattern, from)) >= 0; from = at + 1) {
            const QString token = wordBefore(QStringView(text).left(at));
            // Skips hits with nothing but blanks before them, such as a hit at the very start of
            // the text.
            if (token.trimmed().isEmpty()) continue;
            QString found = lookUp(tables, token);
            if (found.isEmpty()) found = lookUp(views, token);
            if (!found.isEmpty()) result = found;
        }
        if (!result.isEmpty()) return result;
    }
    return QString();
}

QString ResolveAlias(const QString& text, TOrabase* database, int caret) {
    if (!database) return QString();
    // The table and view names are gathered from the database's caches again on every call.
    return ResolveAlias(text, caret, namesOf(database->Tables()->cache()),
                        namesOf(database->Views()->cache()));
}

// ---- dialogs ----

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
    edFindText = new QLineEdit(this);
    edFindText->setObjectName(QStringLiteral("edFindText"));
    grid->addWidget(edFindText, 0, 1);
    cbMatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
    grid->addWidget(cbMatchCase, 1, 0, 1, 2);
    cbWholeWord = new QCheckBox(QStringLiteral("Match whole word only"), this);
    cbWholeWord->setObjectName(QStringLiteral("cbWholeWord"));
    // The whole-word box is created but hidden. Only the text and Match case reach the search.
    cbWholeWord->hide();
    btFindNext = new QPushButton(QStringLiteral("Find Next"), this);
    btFindNext->setObjectName(QStringLiteral("btFindNext"));
    btFindNext->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btFindNext);
    buttons->addWidget(btCancel);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 2, 1);
    // Find Next emits find, which TTextTools connects to FindDialogFind. Cancel only hides the
    // dialog, so the tools can show the same one again with its text kept.
    connect(btFindNext, &QPushButton::clicked, this, &TFindDialog::find);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::hide);
}

QString TFindDialog::findText() const {
    return edFindText->text();
}

bool TFindDialog::matchCase() const {
    return cbMatchCase->isChecked();
}

TReplaceDialog::TReplaceDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(QStringLiteral("Replace"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
    edFindText = new QLineEdit(this);
    edFindText->setObjectName(QStringLiteral("edFindText"));
    grid->addWidget(edFindText, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Replace with:"), this), 1, 0);
    edReplaceText = new QLineEdit(this);
    edReplaceText->setObjectName(QStringLiteral("edReplaceText"));
    grid->addWidget(edReplaceText, 1, 1);
    cbMatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
    // Match case is disabled and hidden, and ReplaceInText always compares case-sensitively.
    cbMatchCase->setEnabled(false);
    cbMatchCase->hide();
    cbWholeWord = new QCheckBox(QStringLiteral("Match whole word only"), this);
    cbWholeWord->setObjectName(QStringLiteral("cbWholeWord"));
    cbWholeWord->hide();
    btReplace = new QPushButton(QStringLiteral("Replace"), this);
    btReplace->setObjectName(QStringLiteral("btReplace"));
    btReplace->setDefault(true);
    btReplaceAll = new QPushButton(QStringLiteral("Replace All"), this);
    btReplaceAll->setObjectName(QStringLiteral("btReplaceAll"));
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btReplace);
    buttons->addWidget(btReplaceAll);
    buttons->addWidget(btCancel);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 3, 1);
    // Replace emits replace(false) for the first occurrence only; Replace All emits replace(true).
    connect(btReplace, &QPushButton::clicked, this, [this] { emit replace(false); });
    connect(btReplaceAll, &QPushButton::clicked, this, [this] { emit replace(true); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::hide);
}

QString TReplaceDialog::findText() const {
    return edFindText->text();
}

QString TReplaceDialog::replaceText() const {
    return edReplaceText->text();
}

// ---- the tools ----

void TTextTools::setDraggedNameProvider(std::function<QString()> provider) {
    // The provider is stored in a static value, so it applies to every TTextTools, including those
    // already created.
    draggedNameProvider() = std::move(provider);
}

void TTextTools::setDragSourceName(const QString& name) {
    dragSourceName() = name;
}

// The tools are a child of the editor and are deleted with it. partyTime_ is single-shot, so each
// "." restarts the delay instead of queueing another run.
TTextTools::TTextTools(QsciScintilla* editor, TTextFrameKind kind)
    : QObject(editor), editor_(editor), kind_(kind) {
    setObjectName(QStringLiteral("TextTools"));
    partyTime_ = new QTimer(this);
    partyTime_->setObjectName(QStringLiteral("PartyTime"));
    partyTime_->setSingleShot(true);
    connect(partyTime_, &QTimer::timeout, this, &TTextTools::PartyTimeTimer);
    compl_ = new TComplList(editor);

    // The bookmark marker is defined and added to the margin's marker mask, so the line marked by
    // GoToLine can be shown there.
    editor->markerDefine(QsciScintilla::RightArrow, kBookmarkMarker);
    editor->setMarginMarkerMask(kBookmarkMargin,
                                editor->marginMarkerMask(kBookmarkMargin) | (1 << kBookmarkMarker));
    // DDL editors keep Scintilla's own tab and virtual-space behaviour. The other kinds indent
    // with spaces, and Tab and Backspace indent and unindent.
    if (kind != TTextFrameKind::DDL) {
        editor->setIndentationsUseTabs(false);
        editor->setTabIndents(true);
        editor->setBackspaceUnindents(true);
        // The caret may move past the end of a line; typing there fills the gap with blanks.
        editor->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                              QsciScintillaBase::SCVS_RECTANGULARSELECTION |
                                  QsciScintillaBase::SCVS_USERACCESSIBLE);
    }
    // Keys reach the editor itself, while mouse and drag events arrive at its viewport, so both
    // are filtered.
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
    // The caret read-out is refreshed both on caret moves and on text changes.
    connect(editor, &QsciScintilla::cursorPositionChanged, this, &TTextTools::updateCaret);
    connect(editor, &QsciScintilla::textChanged, this, &TTextTools::updateCaret);
}

// The button accessors return null until this runs. Object names and hints depend on the frame
// kind.
void TTextTools::addButtons(QToolBar* bar) {
    using SharedImages::Action;
    switch (kind_) {
    case TTextFrameKind::Edit:
        openButton_ = toolButton(bar, QStringLiteral("ToolButton5"), QStringLiteral("Open"),
                                 QStringLiteral("Open SQL file (Ctrl + O)"), Action::Open);
        saveButton_ = toolButton(bar, QStringLiteral("ToolButton6"), QStringLiteral("Save"),
                                 QStringLiteral("Save SQL file (Ctrl + S)"), Action::Save);
        break;
    case TTextFrameKind::Source:
        openButton_ = toolButton(bar, QStringLiteral("ToolButton1"), QStringLiteral("Open"),
                                 QStringLiteral("Open SQL"), Action::Open);
        saveButton_ = toolButton(bar, QStringLiteral("ToolButton2"), QStringLiteral("Save"),
                                 QStringLiteral("Save SQL"), Action::Save);
        break;
    case TTextFrameKind::DDL:
        openButton_ = toolButton(bar, QStringLiteral("ToolButton1"), QStringLiteral("Load"),
                                 QStringLiteral("Load"), Action::Open);
        saveButton_ = toolButton(bar, QStringLiteral("ToolButton2"), QStringLiteral("Save"),
                                 QStringLiteral("Save"), Action::Save);
        break;
    }
    findButton_ = toolButton(bar, QStringLiteral("btFind"), QStringLiteral("Find"),
                             QStringLiteral("Find (Ctrl + F)"), Action::Find);
    const bool edit = kind_ == TTextFrameKind::Edit;
    // The DDL frame's Replace button has no tooltip; the Edit frame's button gets its own object
    // name.
    replaceButton_ =
        toolButton(bar, edit ? QStringLiteral("ToolButton9") : QStringLiteral("btReplace"),
                   QStringLiteral("Replace"),
                   kind_ == TTextFrameKind::DDL ? QString() : QStringLiteral("Replace (Ctrl + R)"),
                   Action::Replace);
    gotoButton_ = toolButton(bar, QStringLiteral("btGoto"), QStringLiteral("Go to"),
                             QStringLiteral("Go to Line (Ctrl + G)"), Action::GoToLine);
    // The results of OpenFile and SaveFile are ignored when they run from a button.
    connect(openButton_, &QToolButton::clicked, this, [this] { OpenFile(); });
    connect(saveButton_, &QToolButton::clicked, this, [this] { SaveFile(); });
    connect(findButton_, &QToolButton::clicked, this, &TTextTools::btFindClick);
    connect(replaceButton_, &QToolButton::clicked, this, &TTextTools::btReplaceClick);
    connect(gotoButton_, &QToolButton::clicked, this, &TTextTools::btGotoClick);
}

// A widget on a toolbar is hidden through the QAction the bar made for it. Null pointers are
// ignored.
void SetToolBarWidgetVisible(QToolBar* bar, QWidget* widget, bool visible) {
    if (!bar || !widget) return;
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == widget) a->setVisible(visible);
}

// The tools get the DDL kind, and a new bar is put just above the editor in its parent's box
// layout. On a read-only editor, Open and Replace, the two buttons that change the text, are
// hidden.
TTextTools* AttachTextFrame(QsciScintilla* editor) {
    auto* tools = new TTextTools(editor, TTextFrameKind::DDL);
    auto* bar = new QToolBar(editor->parentWidget());
    bar->setObjectName(editor->objectName() + QStringLiteral("Tools"));
    bar->setIconSize(QSize(16, 16));
    tools->addButtons(bar);
    if (editor->isReadOnly()) {
        SetToolBarWidgetVisible(bar, tools->openButton(), false);
        SetToolBarWidgetVisible(bar, tools->replaceButton(), false);
    }
    if (auto* box = qobject_cast<QBoxLayout*>(editor->parentWidget()->layout()))
        box->insertWidget(std::max(0, box->indexOf(editor)), bar);
    return tools;
}

// Buttons that do not exist yet, because addButtons has not run, are skipped.
void TTextTools::setButtonsVisible(bool visible) {
    for (QToolButton* b : {openButton_, saveButton_, findButton_, replaceButton_, gotoButton_})
        if (b) SetToolBarWidgetVisible(qobject_cast<QToolBar*>(b->parentWidget()), b, visible);
}

// updateCaret runs at once, so the new sink shows the position without waiting for a caret move.
void TTextTools::setCaretSink(std::function<void(const QString&)> sink) {
    caretSink_ = std::move(sink);
    updateCaret();
}

void TTextTools::styleLexer(QsciLexerSQL* lexer) const {
    if (!lexer) return;
    // Comments are blue in DDL frames and teal in the others, for every comment style.
    // Single-quoted strings are made green everywhere except DDL.
    const QColor comment = kind_ == TTextFrameKind::DDL ? QColor(0, 0, 255) : QColor(0, 128, 128);
    for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                      QsciLexerSQL::CommentLineHash, QsciLexerSQL::CommentDocKeyword,
                      QsciLexerSQL::CommentDocKeywordError, QsciLexerSQL::PlusComment})
        lexer->setColor(comment, style);
    if (kind_ != TTextFrameKind::DDL)
        lexer->setColor(QColor(0, 128, 0), QsciLexerSQL::SingleQuotedString);
}

// ---- offsets ----

int TTextTools::byteOf(int charOffset) const {
    // In UTF-8 mode, Scintilla positions count bytes. A character offset is converted by encoding
    // the text before it: after "é", offset 1 is byte 2. The whole text is fetched on each call.
    if (!editor_->isUtf8()) return charOffset;
    return int(QStringView(editor_->text()).left(charOffset).toUtf8().size());
}

int TTextTools::charOf(int bytePos) const {
    // This is the reverse of byteOf: it counts the UTF-16 units in the first bytePos bytes. A
    // negative position gives 0, and without UTF-8 mode bytes and characters are the same.
    if (!editor_->isUtf8() || bytePos <= 0) return std::max(0, bytePos);
    return int(editor_->text(0, bytePos).size());
}

int TTextTools::caretOffset() const {
    return charOf(int(editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

void TTextTools::selectRange(int start, int length) {
    const int from = byteOf(start);
    const int to = byteOf(start + length);
    editor_->SendScintilla(QsciScintillaBase::SCI_SETSEL, long(from), long(to));
}

std::pair<int, int> TTextTools::selection() const {
    // With no selection, start and end equal the caret, so the length is 0 and the start is the
    // caret's character offset.
    const int from = int(editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    const int to = int(editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    const int start = charOf(from);
    return {start, to > from ? charOf(to) - start : 0};
}

void TTextTools::trimLineLeft(int line) {
    // The new line is stored before any early return, so the next call compares with the current
    // line. It also returns at once when the deletion below fires textChanged and calls back in.
    const int left = caretLine_;
    caretLine_ = line;
    // Nothing is trimmed on the first call, on the same line, when the line no longer exists, in a
    // read-only editor or while text is selected.
    if (left < 0 || left == line || left >= editor_->lines() || editor_->isReadOnly() ||
        editor_->hasSelectedText())
        return;
    using Sci = QsciScintillaBase;
    const long end = editor_->SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(left));
    const long start = editor_->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(left));
    long keep = end;
    // Only spaces and tabs at the end of the line that was left are removed. Example: "abc  \t"
    // starting at position 0 keeps 3 bytes and deletes bytes 3 to 6.
    while (keep > start) {
        const long c = editor_->SendScintilla(Sci::SCI_GETCHARAT, static_cast<unsigned long>(keep - 1));
        if (c != ' ' && c != '\t') break;
        --keep;
    }
    // Blanks and tabs are single bytes, so the byte range is exactly the blanks.
    if (keep < end)
        editor_->SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(keep), end - keep);
}

void TTextTools::updateCaret() {
    if (!editor_) return;
    // Trailing blanks are trimmed in every kind except DDL.
    if (kind_ != TTextFrameKind::DDL) {
        int line = 0, index = 0;
        editor_->getCursorPosition(&line, &index);
        trimLineLeft(line);
    }
    if (!caretSink_) return;
    const long pos = editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos);
    const long lineStart = editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                  static_cast<unsigned long>(line));
    // The column is the number of characters between the line start and the caret, because
    // positions are bytes. On the line "é x" with the caret after x, the positions differ by 4 and
    // the column is 3, shown as "Pos: 4".
    const int column = int(editor_->text(int(lineStart), int(pos)).size());
    caretSink_(CaretText(int(line) + 1, column + 1));
}

// ---- find, replace, go to ----

void TTextTools::btFindClick() {
    // The dialog is created once, parented to the editor, and reused, so its text stays between
    // uses.
    if (!findDialog_) {
        findDialog_ = new TFindDialog(editor_);
        connect(findDialog_, &TFindDialog::find, this, &TTextTools::FindDialogFind);
    }
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void TTextTools::FindDialogFind() {
    if (!findDialog_ || !editor_) return;
    // Only the Edit frame shows the please-wait notice.
    if (kind_ == TTextFrameKind::Edit)
        ShowPleaseWait(QStringLiteral("Finding. Please wait..."), TPleaseWaitAnimation::FindFile);
    const QString text = editor_->text();
    const auto [from, length] = selection();
    // The search starts just after the current selection, so each Find Next moves on to the next
    // hit. With nothing selected it starts at the beginning of the text, not at the caret.
    const int start = length > 0 ? from + length : 0;
    const QString what = findDialog_->findText();
    const int hit = FindForward(text, what, start, findDialog_->matchCase());
    // When the text is not found, nothing changes and no message is shown. The search never wraps
    // around.
    if (hit < 0) return;
    editor_->setFocus();
    // Selecting the hit is what makes the following Find Next start after it.
    selectRange(hit, int(what.size()));
}

void TTextTools::btReplaceClick() {
    if (!replaceDialog_) {
        replaceDialog_ = new TReplaceDialog(editor_);
        connect(replaceDialog_, &TReplaceDialog::replace, this, &TTextTools::ReplaceDialogReplace);
    }
    replaceDialog_->show();
    replaceDialog_->raise();
    replaceDialog_->activateWindow();
}

void TTextTools::ReplaceDialogReplace(bool all) {
    if (!replaceDialog_ || !editor_) return;
    if (kind_ == TTextFrameKind::Edit)
        ShowPleaseWait(QStringLiteral("Replacing. Please wait..."), TPleaseWaitAnimation::FindFile);
    const QString text = editor_->text();
    const auto [from, length] = selection();
    const TReplaceResult r = ReplaceInText(text, from, length, replaceDialog_->findText(),
                                           replaceDialog_->replaceText(), all);
    if (!r.changed) return;
    // One undoable step that touches only the changed range.
    if (r.selectionStart >= 0) {
        selectRange(from, length);
        editor_->replaceSelectedText(r.text.mid(r.selectionStart, r.selectionLength));
        selectRange(r.selectionStart, r.selectionLength);
    } else {
        // Without a selection, the whole text is replaced and the caret goes back to its old
        // character offset, limited to the new length.
        const int caret = caretOffset();
        editor_->selectAll(true);
        editor_->replaceSelectedText(r.text);
        selectRange(std::min(caret, int(r.text.size())), 0);
    }
}

void TTextTools::btGotoClick() {
    GoToLine();
}

void TTextTools::GoToLine() {
    if (!editor_) return;
    // The bookmark margin is given zero width.
    editor_->setMarginWidth(kBookmarkMargin, 0);
    QString entry;
    if (!dialogs().askText(QStringLiteral("Go to line"), QStringLiteral("Go to line:"), entry))
        return;
    bool ok = false;
    const int number = entry.trimmed().toInt(&ok);
    if (!ok) {
        dialogs().showError(QStringLiteral("'%1' is not a valid whole number").arg(entry));
        return;
    }
    // The editor is checked again after the dialog returns, because other events run while the
    // dialog is open.
    if (!editor_) return;
    // The number is limited to the existing lines and made 0-based. In a 50-line text, "999" goes
    // to index 49, and "0" or a negative number goes to the first line.
    const int line = std::clamp(number, 1, std::max(1, editor_->lines())) - 1;
    // Only one bookmark exists at a time: older markers are removed first.
    editor_->markerDeleteAll(kBookmarkMarker);
    editor_->markerAdd(line, kBookmarkMarker);
    editor_->setCursorPosition(line, 0);
    editor_->ensureLineVisible(line);
    editor_->setFocus();
}

// ---- files ----

QString TTextTools::dialogCaption(bool save) const {
    switch (kind_) {
    case TTextFrameKind::Edit:
        return save ? QStringLiteral("Save SQL file") : QStringLiteral("Open SQL file");
    case TTextFrameKind::Source:
        return save ? QStringLiteral("Save SQL") : QStringLiteral("Open SQL");
    case TTextFrameKind::DDL:
        return save ? QStringLiteral("Save") : QStringLiteral("Load");
    }
    return QString();
}

bool TTextTools::OpenFile() {
    // The dialog starts at the last file opened or saved, otherwise at the output folder from the
    // settings.
    const QString chosen =
        dialogs().pickOpenFile(dialogCaption(false), ToolkitFileFilter(FrameFileFilter(kind_)),
                               lastFile_.isEmpty() ? OutputFolder(AppSettings()) : lastFile_);
    if (chosen.isEmpty() || !editor_) return false;
    // forSave is false, so a Source frame still adds ".sql" when opening, while a DDL frame opens
    // the chosen name as it is.
    const QString name = FrameFileName(kind_, chosen, false);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs().showError(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(name), file.errorString()));
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        dialogs().showError(QStringLiteral("Cannot read file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(name), file.errorString()));
        return false;
    }
    // The file is decoded as UTF-8, and its line breaks are rewritten to the editor's end-of-line
    // mode, whatever mix the file used.
    editor_->setText(SplitLines(QString::fromUtf8(data)).join(eolOf(editor_)));
    // lastFile_ changes only after a successful read, so a failed open keeps the previous start
    // folder.
    lastFile_ = name;
    return true;
}

bool TTextTools::SaveFile() {
    // The file last opened or saved, otherwise a new name in the output folder.
    const QString proposed =
        lastFile_.isEmpty()
            ? QDir(OutputFolder(AppSettings())).filePath(QStringLiteral("untitled.sql"))
            : lastFile_;
    const QString chosen = dialogs().pickSaveFile(
        dialogCaption(true), ToolkitFileFilter(FrameFileFilter(kind_)), proposed);
    if (chosen.isEmpty() || !editor_) return false;
    const QString name = FrameFileName(kind_, chosen, true);
    QByteArray data;
    // Every line is written as UTF-8 followed by CRLF, whatever the editor's end-of-line mode,
    // including the last line: "a\nb" is saved as "a\r\nb\r\n". An empty editor gives an empty
    // file.
    for (const QString& line : SplitLines(editor_->text()))
        data += line.toUtf8() + "\r\n";
    // Written aside and renamed at the end: a failed save leaves the old file whole.
    QSaveFile file(name);
    // A short write and a failed commit are treated like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        dialogs().showError(QStringLiteral("Cannot write file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(name), file.errorString()));
        return false;
    }
    lastFile_ = name;
    return true;
}

// ---- keys and drops ----

bool TTextTools::eventFilter(QObject* watched, QEvent* event) {
    // Events for any object other than this editor or its viewport go to the default handling.
    if (!editor_ || (watched != editor_ && watched != editor_->viewport()))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the frame's keys before any application shortcut does.
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            const int k = key->key();
            const bool ours =
                (ctrl &&
                 (k == Qt::Key_F || k == Qt::Key_R || k == Qt::Key_G || k == Qt::Key_Space ||
                  (kind_ == TTextFrameKind::Edit && (k == Qt::Key_O || k == Qt::Key_S)) ||
                  (kind_ == TTextFrameKind::Source && k == Qt::Key_F9))) ||
                (k == Qt::Key_F3 && key->modifiers() == Qt::NoModifier);
            // Accepting a ShortcutOverride makes Qt deliver the key as a KeyPress to the editor
            // instead of firing an application shortcut. Returning false lets the event go on.
            if (ours) event->accept();
            return false;
        }
        // A true result from handleKey swallows the key, so the editor never sees it.
        return handleKey(key);
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Drags that start in this editor are left to Scintilla, so moving text inside it still
        // works.
        if (drag->source() == editor_ || drag->source() == editor_->viewport()) return false;
        if (kind_ != TTextFrameKind::DDL && acceptsDrag(drag)) {
            drag->acceptProposedAction();
            return true;
        }
        // DDL frames refuse every outside drag. Other frames refuse tree drags that carry no name
        // and leave all other drags to the editor.
        if (kind_ == TTextFrameKind::DDL || fromTree(drag)) {
            drag->ignore();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == editor_ || drop->source() == editor_->viewport()) return false;
        if (kind_ == TTextFrameKind::DDL || !acceptsDrag(drop)) {
            if (kind_ == TTextFrameKind::DDL || fromTree(drop)) {
                drop->ignore();
                return true;
            }
            return false;
        }
        // The provider's name is used when it gives one; otherwise the drag's text is inserted.
        QString name = draggedNameProvider() ? draggedNameProvider()() : QString();
        if (name.isEmpty()) name = drop->mimeData()->text();
        const int caret = caretOffset();
        editor_->insert(name);
        // The caret is placed right after the inserted name. With the caret at 10 and "EMP"
        // dropped, it goes to 13.
        selectRange(caret + int(name.size()), 0);
        editor_->setFocus();
        drop->acceptProposedAction();
        return true;
    }
    case QEvent::KeyRelease:
        updateCaret();
        return false;
    case QEvent::MouseButtonPress:
        // The editor places the caret after this filter: read it once it has.
        QTimer::singleShot(0, this, &TTextTools::updateCaret);
        return false;
    case QEvent::FocusOut:
        // The completion list is closed when the editor loses focus.
        if (compl_->isOpen()) compl_->close();
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool TTextTools::acceptsDrag(const QDropEvent* event) const {
    // The tree puts a name on the drag only for the nodes an editor may take.
    return fromTree(event) && event->mimeData()->hasText() && !event->mimeData()->text().isEmpty();
}

bool TTextTools::fromTree(const QDropEvent* event) {
    const QObject* source = event->source();
    // A drag counts as from the tree when its source has the configured name, or when it carries
    // the item-model data format that Qt item views put on their drags.
    if (source && source->objectName() == dragSourceName()) return true;
    return event->mimeData() &&
           event->mimeData()->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"));
}

bool TTextTools::handleKey(QKeyEvent* key) {
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const int k = key->key();
    // press clicks the toolbar button when it exists, so the button's own connections run;
    // otherwise it calls the command directly. It always reports the key as handled.
    auto press = [](QToolButton* button, void (TTextTools::*command)(), TTextTools* self) {
        if (button)
            button->click();
        else
            (self->*command)();
        return true;
    };
    if (ctrl) {
        switch (k) {
        case Qt::Key_F:
            return press(findButton_, &TTextTools::btFindClick, this);
        case Qt::Key_R:
            return press(replaceButton_, &TTextTools::btReplaceClick, this);
        case Qt::Key_G:
            return press(gotoButton_, &TTextTools::btGotoClick, this);
        case Qt::Key_Space:
            // Ctrl+Space is consumed even when the list has no items.
            if (!compl_->ItemList.isEmpty()) compl_->Execute(compl_->Title->text());
            return true;
        case Qt::Key_O:
            // Ctrl+O and Ctrl+S are handled only in Edit frames; in other kinds they reach the
            // editor.
            if (kind_ != TTextFrameKind::Edit) break;
            if (openButton_)
                openButton_->click();
            else
                OpenFile();
            return true;
        case Qt::Key_S:
            if (kind_ != TTextFrameKind::Edit) break;
            if (saveButton_)
                saveButton_->click();
            else
                SaveFile();
            return true;
        case Qt::Key_F9:
            // Ctrl+F9 compiles only in a Source frame that has a compile command set.
            if (kind_ != TTextFrameKind::Source || !compile_) break;
            compile_();
            return true;
        default:
            break;
        }
    }
    if (k == Qt::Key_F3 && key->modifiers() == Qt::NoModifier) {
        // F3 repeats the last search when the Find dialog already has text; otherwise it opens the
        // dialog.
        if (findDialog_ && !findDialog_->findText().isEmpty())
            FindDialogFind();
        else
            press(findButton_, &TTextTools::btFindClick, this);
        return true;
    }
    // While the list is open, the arrow, paging, accept and Escape keys drive the list and never
    // reach the editor.
    if (compl_->isOpen()) {
        switch (k) {
        case Qt::Key_Up:
            compl_->moveCurrent(-1);
            return true;
        case Qt::Key_Down:
            compl_->moveCurrent(1);
            return true;
        case Qt::Key_PageUp:
            compl_->moveCurrent(-TComplList::kVisibleRows);
            return true;
        case Qt::Key_PageDown:
            compl_->moveCurrent(TComplList::kVisibleRows);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            compl_->complete();
            return true;
        case Qt::Key_Escape:
            compl_->close();
            return true;
        default:
            break;
        }
        const QString text = key->text();
        // Only Enter, Tab or a click accept a row: a blank or a punctuation mark is typed as it
        // is and closes the list, so writing on never inserts a name by surprise.
        if (text.size() == 1 && (text.at(0).isSpace() || text.at(0).isPunct()) &&
            text != QLatin1String("_") && text != QLatin1String("$") && text != QLatin1String("#"))
            compl_->close();
        else if (!text.isEmpty() || k == Qt::Key_Backspace || k == Qt::Key_Delete)
            // The editor takes the key first; the rows follow what it typed.
            QTimer::singleShot(0, compl_, [c = QPointer<TComplList>(compl_)] {
                if (c && c->isOpen()) c->narrow();
            });
        else if (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Home || k == Qt::Key_End)
            compl_->close();
    }
    // Every key except Ctrl+Alt combinations is passed to keyTyped. Returning false lets the
    // editor still type it.
    if (!ctrl || !(key->modifiers() & Qt::AltModifier)) keyTyped(key->text());
    return false;
}

void TTextTools::keyTyped(const QString& text) {
    // Empty and non-printable key texts, including the control codes made by Ctrl combinations,
    // are ignored.
    if (text.isEmpty() || !text.at(0).isPrint()) return;
    TOrabase* db = currentDatabase();
    if (text == QLatin1String(".")) {
        compl_->clearLists();
        // The delay comes from the settings, and a negative value becomes 0. Nothing starts when
        // completion is turned off, but the lists are still cleared.
        if (AppSettings().CodeCompletion) partyTime_->start(std::max(0, AppSettings().CodeDelay));
        return;
    }
    // Any other character tells a list being built to stop and hand back what it has.
    if (db) db->setStopCompletion(true);
}

// ---- completion ----

int TTextTools::nameStartAfterDot() const {
    const QString text = editor_->text();
    int from = caretOffset();
    // Scans back from the caret over letters, digits, "_", "$", "#" and double quotes. For
    // "emp.ena|" with the caret at 7, the scan stops at 4 and the character before it is ".", so 4
    // is returned.
    while (from > 0 && (text.at(from - 1).isLetterOrNumber() ||
                        QStringLiteral("_$#\"").contains(text.at(from - 1))))
        --from;
    // Returns -1 when the name does not follow a dot, for example after the user deleted it during
    // the delay.
    return from > 0 && text.at(from - 1) == u'.' ? from : -1;
}

void TTextTools::PartyTimeTimer() {
    partyTime_->stop();
    // The stop flag is cleared before the new run, so keys typed during the delay do not halt it.
    if (TOrabase* db = currentDatabase()) db->setStopCompletion(false);
    PrepareProposal();
}

void TTextTools::PrepareProposal() {
    TOrabase* db = currentDatabase();
    if (!db || !editor_) return;
    // The word before the "." that started the delay, whatever was typed after it meanwhile.
    const int start = nameStartAfterDot();
    if (start < 0) return;
    const QString text = editor_->text();
    // The word is first resolved as an alias up to the dot: "e" in "from emp e" gives EMP. If that
    // fails, the plain word before the dot is used.
    QString word = ResolveAlias(text, db, start);
    if (word.isEmpty()) word = WordBeforeCaret(text.left(start));
    if (!word.isEmpty()) ShowProposal(word);
}

void TTextTools::ShowProposal(const QString& word) {
    compl_->clearLists();
    compl_->close();
    TOrabase* database = currentDatabase();
    if (!database) return;
    // Each call gets a new generation number. A call made while events are processed inside the
    // check below raises it, and that makes the older run stop and throw its rows away.
    const quint64 generation = ++generation_;
    QPointer<TTextTools> self(this);
    QPointer<TOrabase> db(database);
    auto slice = std::make_shared<QElapsedTimer>();
    slice->start();
    // Between records and queries: let typing run now and then, and give up when the user typed
    // on, the database went away, the editor closed or a newer list was asked for.
    const TStopCheck stop = [self, db, slice, generation] {
        if (slice->elapsed() >= kEventSliceMs) {
            QCoreApplication::processEvents();
            slice->restart();
        }
        return !self || !self->editor_ || !db || db->StopCompletion() ||
               self->generation_ != generation;
    };
    const TProposals rows = ProposalItems(database, word, source_, stop);
    // The same conditions are checked again after the rows are built, before any member is used.
    if (!self || !self->editor_ || self->generation_ != generation) return;
    for (const TProposal& p : rows) {
        compl_->InsertList.append(p.insert);
        compl_->ItemList.append(p.display);
    }
    if (compl_->ItemList.isEmpty()) return;
    // The rows replace what was typed after the "." while they were prepared. The list opens
    // only while the caret still follows that "." and what is there is not a whole name already.
    const int from = nameStartAfterDot();
    if (from < 0) return;
    const QString typed = editor_->text().mid(from, caretOffset() - from);
    // No list opens when the text typed after the dot already equals one of the inserts, ignoring
    // case.
    if (!typed.isEmpty())
        for (const QString& insert : compl_->InsertList)
            if (insert.compare(typed, Qt::CaseInsensitive) == 0) return;
    // The list is given the byte position where the typed name starts.
    compl_->Execute(word, byteOf(from));
}

/*
 * Builds the two non-SQL editor frames, each a vertical layout holding a QScintilla editor with an
 * SQL highlighter and a toolbar filled by a TTextTools object. The source frame also gets Compile
 * and Drop buttons and a status label that shows the caret position. Both constructors create the
 * editor and lexer first, then the text tools, then colour the lexer's comments, and only then
 * apply the font settings. ApplyEditorFont is the single place where the settings' font, colour
 * and highlighting choice reach an editor, so calling ApplySettings again refreshes a frame after
 * the settings change.
 */
#include "editor/textframes.h"

#include "core/appsettings.h"
#include "editor/texttools.h"

#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

namespace {

// The margin is sized for five digits of line numbers. The lexer is created as a child of the
// editor, so it is deleted with it, but it is not attached here: ApplyEditorFont decides whether
// the editor uses it.
QsciScintilla* newEditor(QWidget* parent, const QString& name, QsciLexerSQL** lexer) {
    auto* editor = new QsciScintilla(parent);
    editor->setObjectName(name);
    editor->setUtf8(true);
    editor->setMarginLineNumbers(0, true);
    editor->setMarginWidth(0, QStringLiteral("00000"));
    *lexer = new QsciLexerSQL(editor);
    (*lexer)->setObjectName(QStringLiteral("SQLLexer"));
    return editor;
}

} // namespace

void ApplyEditorFont(QsciScintilla* editor, QsciLexerSQL* lexer) {
    const TAppSettings& s = AppSettings();
    const QFont font = s.editorFont();
    const QColor colour = s.fontColour();
    // With highlighting on, font and colour go through the lexer; only the default and identifier
    // styles get the text colour, so colours already set for comments and strings are kept.
    if (s.SyntaxHighLight && lexer) {
        lexer->setDefaultFont(font);
        lexer->setFont(font);
        lexer->setDefaultColor(colour);
        lexer->setColor(colour, QsciLexerSQL::Default);
        lexer->setColor(colour, QsciLexerSQL::Identifier);
        // setLexer is called only when another lexer or none is set, so repeated ApplySettings
        // calls leave an attached lexer in place.
        if (editor->lexer() != lexer) editor->setLexer(lexer);
    } else {
        // With highlighting off, or when no lexer is passed, any lexer is detached so that the
        // editor's own font and colour take effect.
        if (editor->lexer()) editor->setLexer(nullptr);
        editor->setFont(font);
        editor->setColor(colour);
    }
    // Done in both branches so the line numbers always use the same font as the text.
    editor->setMarginsFont(font);
}

// ---- source frame ----

TSourceFrame::TSourceFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SourceFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);
    reSource = newEditor(this, QStringLiteral("reSource"), &SQLLexer);
    layout->addWidget(reSource, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusBar->addWidget(StatusPanel0, 1);
    layout->addWidget(StatusBar);

    tbCompile = new QToolButton(ToolBar1);
    tbCompile->setObjectName(QStringLiteral("tbCompile"));
    tbCompile->setText(QStringLiteral("Compile"));
    tbDrop = new QToolButton(ToolBar1);
    tbDrop->setObjectName(QStringLiteral("tbDrop"));
    tbDrop->setText(QStringLiteral("Drop"));
    ToolBar1->addWidget(tbCompile);
    ToolBar1->addWidget(tbDrop);
    ToolBar1->addSeparator();

    // The tools are parented to the editor, so they live as long as it does. Their buttons are
    // added after Compile, Drop and the separator, so they come last on the bar.
    TextTools = new TTextTools(reSource, TTextFrameKind::Source);
    TextTools->addButtons(ToolBar1);
    ToolButton1 = TextTools->openButton();
    ToolButton2 = TextTools->saveButton();
    btFind = TextTools->findButton();
    btReplace = TextTools->replaceButton();
    btGoto = TextTools->gotoButton();
    // The label may go before the editor while the frame is torn down.
    TextTools->setCaretSink([label = QPointer<QLabel>(StatusPanel0)](const QString& text) {
        if (label) label->setText(text);
    });
    // Ctrl+F9 in this frame clicks tbCompile, so it runs whatever the owning window connected to
    // that button.
    TextTools->setCompileCommand([this] { tbCompile->click(); });
    // Comment and string colours are set before ApplySettings, which changes only the default and
    // identifier colours and so does not overwrite them.
    TextTools->styleLexer(SQLLexer);
    ApplySettings();
}

void TSourceFrame::ApplySettings() {
    ApplyEditorFont(reSource, SQLLexer);
}

// ---- DDL frame ----

TDDLFrame::TDDLFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DDLFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // In the DDL frame the editor is added before the toolbar, so the bar sits below the text.
    reDDL = newEditor(this, QStringLiteral("reDDL"), &SQLLexer);
    layout->addWidget(reDDL, 1);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);

    TextTools = new TTextTools(reDDL, TTextFrameKind::DDL);
    TextTools->addButtons(ToolBar1);
    ToolButton1 = TextTools->openButton();
    ToolButton2 = TextTools->saveButton();
    btFind = TextTools->findButton();
    btReplace = TextTools->replaceButton();
    btGoto = TextTools->gotoButton();
    TextTools->styleLexer(SQLLexer);
    ApplySettings();
}

void TDDLFrame::ApplySettings() {
    ApplyEditorFont(reDDL, SQLLexer);
}

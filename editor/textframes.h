// The two editor frames besides the SQL editor's: the source editor of stored code and trigger
// bodies, and the DDL text frame of the object windows. Both carry the shared text tools.
#pragma once

#include <QWidget>

class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;
class QsciLexerSQL;
class QsciScintilla;
class TTextTools;

class TSourceFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSourceFrame(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1; // open
    QToolButton* ToolButton2; // save
    QToolButton* btFind;
    QToolButton* btReplace;
    QToolButton* btGoto;
    QToolButton* tbCompile; // create or compile: wired by the stored code window
    QToolButton* tbDrop;    // wired by the stored code window
    QsciScintilla* reSource;
    QsciLexerSQL* SQLLexer;
    QStatusBar* StatusBar;
    QLabel* StatusPanel0; // the caret read-out
    TTextTools* TextTools;

    // Font and highlighting from the application settings.
    void ApplySettings();
};

class TDDLFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDDLFrame(QWidget* parent = nullptr);

    QsciScintilla* reDDL;
    QsciLexerSQL* SQLLexer;
    QToolBar* ToolBar1;       // below the editor
    QToolButton* ToolButton1; // load
    QToolButton* ToolButton2; // save
    QToolButton* btFind;
    QToolButton* btReplace;
    QToolButton* btGoto;
    TTextTools* TextTools;

    void ApplySettings();
};

// Font, colour and highlighting of the settings on an editor with its highlighter.
void ApplyEditorFont(QsciScintilla* editor, QsciLexerSQL* lexer);

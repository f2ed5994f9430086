// The LogMiner page of an editor opened on LogMiner results: the current row's SCN, time,
// tablespace, ROWID and user with its SQL_REDO and SQL_UNDO, each runnable, and the undo/redo
// script generator.
#pragma once

#include <QObject>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TEditFrameF;

class TLogMinerPage : public QObject {
    Q_OBJECT
public:
    // Fills the frame's tsLogMiner page and puts the frame into LogMiner mode (tag 99).
    explicit TLogMinerPage(TEditFrameF* frame);

    QLineEdit* ledSCN;
    QLineEdit* ledTimeStamp;
    QLineEdit* ledTablespace;
    QLineEdit* ledRowid;
    QLineEdit* ledUsername;
    QPushButton* btGenerate;
    QPlainTextEdit* eSQLRedo;
    QToolButton* sbRunRedo;
    QPlainTextEdit* eSQLUndo;
    QToolButton* SpeedButton1;

    // The page from the grid's current row; a query without "*" hides it with a hint.
    void ChangeLogmnr();
    // Opens the script generator for the frame's rows (set by the window that hosts it).
    static std::function<void(TEditFrameF*)>& generator();

private:
    TEditFrameF* frame_;
    void runText(QPlainTextEdit* text, const QString& question);
};

// The output log of object windows: the outcome of the last operation as text in the colour of
// its tone (green success, red error, black progress note). Every write replaces the whole content.
#pragma once

#include "core/ioutputlog.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

// The colour a tone is shown in: green success, red error, black note.
QColor LogColour(LogTone tone);

class TOutputLog : public QPlainTextEdit, public IOutputLog {
    Q_OBJECT
public:
    explicit TOutputLog(QWidget* parent = nullptr);

    void write(const QString& message, LogTone tone) override;
    QString text() const override;
    QStringList lines() const override { return lines_; }
    LogTone colour() const override { return tone_; }

private:
    QStringList lines_;
    LogTone tone_ = clBlack;
};

// Shows the message in the log (none: nothing) in the tone. When an editor is given (a
// QsciScintilla, QPlainTextEdit or QTextEdit) and position >= 0, selects the one character at that
// offset, each line break of the editor's text counting as two characters.
void WriteLog(const QString& message, IOutputLog* log, LogTone tone, int position,
              QWidget* editor = nullptr);

// Selects [position, position + 1) in the editor, line breaks counting two characters.
void SelectEditorCharacter(QWidget* editor, int position);

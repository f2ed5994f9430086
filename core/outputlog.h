// The output log of object windows: the outcome of the last operation as text in one colour
// (green success, red error, black progress note). Every write replaces the whole content.
#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

inline const QColor clGreen = QColor(0, 128, 0);
inline const QColor clRed = QColor(255, 0, 0);
inline const QColor clBlack = QColor(0, 0, 0);

class IOutputLog {
public:
    virtual ~IOutputLog();
    // Replaces the content with the message, split into lines at each LF.
    virtual void write(const QString& message, const QColor& colour) = 0;
    virtual QString text() const = 0;      // the lines joined with LF
    virtual QStringList lines() const = 0; // as split by write (a CR before a LF stays)
    virtual QColor colour() const = 0;
};

// The message split the way the log shows it: at each LF; a CR before the LF stays at the end of
// its line; a trailing LF yields a last empty line.
QStringList SplitLogLines(const QString& message);

class TOutputLog : public QPlainTextEdit, public IOutputLog {
    Q_OBJECT
public:
    explicit TOutputLog(QWidget* parent = nullptr);

    void write(const QString& message, const QColor& colour) override;
    QString text() const override;
    QStringList lines() const override { return lines_; }
    QColor colour() const override { return colour_; }

private:
    QStringList lines_;
    QColor colour_ = clBlack;
};

// Shows the message in the log (none: nothing) in the colour. When an editor is given (a
// QsciScintilla, QPlainTextEdit or QTextEdit) and position >= 0, selects the one character at that
// offset, each line break of the editor's text counting as two characters.
void WriteLog(const QString& message, IOutputLog* log, const QColor& colour, int position = -1,
              QWidget* editor = nullptr);

// Selects [position, position + 1) in the editor, line breaks counting two characters.
void SelectEditorCharacter(QWidget* editor, int position);

#include "core/outputlog.h"

#include "core/fixedfont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <Qsci/qsciscintilla.h>

QColor LogColour(LogTone tone) {
    switch (tone) {
    case LogTone::Success:
        return QColor(0, 128, 0);
    case LogTone::Error:
        return QColor(255, 0, 0);
    case LogTone::Note:
        break;
    }
    return QColor(0, 0, 0);
}

namespace {
QFont logFont() {
    return FixedPitchFont(QStringLiteral("Courier New"), 0, true);
}
} // namespace

TOutputLog::TOutputLog(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(logFont());
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TOutputLog::write(const QString& message, LogTone tone) {
    lines_ = SplitLogLines(message);
    tone_ = tone;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, LogColour(tone));
    setPalette(pal);
    // A CR left at a line's end is part of the line break, not something to draw; any other CR
    // would start a new line in the widget, so one message line stays one shown line.
    QStringList shown = lines_;
    for (QString& line : shown) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    setPlainText(shown.join(QLatin1Char('\n')));
}

QString TOutputLog::text() const {
    return lines_.join(QLatin1Char('\n'));
}

void WriteLog(const QString& message, IOutputLog* log, LogTone tone, int position,
              QWidget* editor) {
    WriteLog(message, log, tone);
    if (editor && position >= 0) SelectEditorCharacter(editor, position);
}

namespace {
// Where an offset (line breaks counting two) falls: line and column, and the end of the one
// character selection as line and column.
struct Spot {
    int line = 0, col = 0, endLine = 0, endCol = 0;
};

Spot locate(const QList<int>& lengths, int position) {
    Spot s;
    int start = 0;
    const int n = int(lengths.size());
    for (int i = 0; i < n; ++i) {
        const int len = lengths[i];
        const bool last = i == n - 1;
        if (last || position < start + len + 2) {
            s.line = i;
            s.col = std::clamp(position - start, 0, len);
            if (s.col < len) {
                s.endLine = i;
                s.endCol = s.col + 1;
            } else if (!last) {
                s.endLine = i + 1;
                s.endCol = 0;
            } else {
                s.endLine = i;
                s.endCol = len;
            }
            return s;
        }
        start += len + 2;
    }
    return s;
}

int lineLength(const QString& line) {
    int len = int(line.size());
    while (len > 0 && (line[len - 1] == QLatin1Char('\n') || line[len - 1] == QLatin1Char('\r')))
        --len;
    return len;
}

void selectInDocument(QTextDocument* doc, int position, QTextCursor& cursor) {
    QList<int> lengths;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lengths.append(lineLength(b.text()));
    if (lengths.isEmpty()) return;
    Spot s = locate(lengths, position);
    const QTextBlock from = doc->findBlockByNumber(s.line);
    const QTextBlock to = doc->findBlockByNumber(s.endLine);
    cursor.setPosition(from.position() + s.col);
    cursor.setPosition(to.position() + s.endCol, QTextCursor::KeepAnchor);
}
} // namespace

void SelectEditorCharacter(QWidget* editor, int position) {
    if (!editor || position < 0) return;
    if (auto* sci = qobject_cast<QsciScintilla*>(editor)) {
        QList<int> lengths;
        const int lines = sci->lines();
        for (int i = 0; i < lines; ++i)
            lengths.append(lineLength(sci->text(i)));
        if (lengths.isEmpty()) return;
        Spot s = locate(lengths, position);
        sci->setSelection(s.line, s.col, s.endLine, s.endCol);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        QTextCursor c = plain->textCursor();
        selectInDocument(plain->document(), position, c);
        plain->setTextCursor(c);
    } else if (auto* rich = qobject_cast<QTextEdit*>(editor)) {
        QTextCursor c = rich->textCursor();
        selectInDocument(rich->document(), position, c);
        rich->setTextCursor(c);
    }
}

// Reads a script line by line the way SQL*Plus does: a command is one line (a "-" at its end
// continues it), a SQL statement runs at ";" or "/", a PL/SQL block at "/", and "." or (for SQL)
// a blank line ends the input of a statement without running it.
#pragma once

#include <QString>
#include <QStringList>

namespace orv::tools {

struct ScriptUnit {
    enum class Kind {
        Command, // a SQL*Plus command, continuation lines joined
        Sql,
        PlSql,
        RunBuffer, // "/" alone on a line
        Unknown,   // a line that is neither a command nor the start of a statement
    };
    Kind kind = Kind::Command;
    QString text;        // without the terminator
    bool run = true;     // Sql/PlSql: false when "." or a blank line ended it
    QStringList lines;   // the lines as read, for SET ECHO
    int line = 1;        // 1-based line of its start
};

struct ReaderSettings {
    bool sqlBlankLines = false; // a blank line inside a SQL statement is part of it
    QChar blockTerminator = u'.';
};

class ScriptReader {
public:
    explicit ScriptReader(const QString& text);
    // The next unit; false at the end of the text.
    bool next(ScriptUnit* unit, const ReaderSettings& settings);

private:
    bool takeLine(QString* line);
    void readCommand(ScriptUnit* unit, QString first);
    void readStatement(ScriptUnit* unit, QString first, const ReaderSettings& settings);

    QStringList lines_;
    int pos_ = 0;
    QString pending_;    // the rest of a line after a ";" that ended a statement on it
    bool hasPending_ = false;
};

} // namespace orv::tools

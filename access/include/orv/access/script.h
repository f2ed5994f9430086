// Running a text of several statements. ";" ends a statement; a PL/SQL block ends at a "/" at the
// start of a line. SQL*Plus directives are recognised and never sent to the server.
#pragma once

#include "orv/access/error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace orv::access {

class Session;

struct ScriptStatement {
    enum class Kind { Sql, PlSql, Directive };
    Kind kind = Kind::Sql;
    QString text;   // trimmed, without the terminator
    int offset = 0; // character offset of its first character in the script
    int line = 1;   // 1-based line of its first character
};

QList<ScriptStatement> splitScript(const QString& text);

// The position of the first character at or after `from` that is neither blank nor inside a
// "--" or "/* */" comment; the text's length when none is left (an unclosed comment runs to the
// end).
int skipBlanksAndComments(const QString& text, int from = 0);
// The leading words of a statement, upper case, blanks and comments skipped; it stops at the
// first character that does not begin a word.
QStringList leadingWords(const QString& text, int max);

// Whether a statement's leading words (upper case) start a unit that only a "/" line ends. The
// editor ends a type specification at ";"; SQL*Plus waits for "/" after any CREATE TYPE.
enum class PlSqlEnd { Editor, SqlPlus };
bool startsPlSql(const QStringList& upperWords, PlSqlEnd rule);

// The full name of the SQL*Plus command that a (possibly abbreviated) word names, upper case,
// or empty text when the word names none: "DESC" gives "DESCRIBE", "SELECT" gives "".
QString sqlPlusCommand(const QString& word);

class Script {
public:
    enum class ErrorAction { Continue, Stop };
    using ErrorHandler =
        std::function<ErrorAction(const DatabaseError& error, const QString& statement)>;
    using DirectiveHandler = std::function<void(const ScriptStatement& directive)>;
    using StatementDone = std::function<void(const ScriptStatement& statement, qint64 rows)>;

    explicit Script(Session* session);
    void setText(const QString& text);
    void setErrorHandler(ErrorHandler handler);   // none: stop at the first error
    void setDirectiveHandler(DirectiveHandler h); // none: directives are skipped
    void setStatementDone(StatementDone h);
    // Runs every statement in turn; throws the DatabaseError the handler chose to stop at.
    void execute();

private:
    Session* session_;
    QString text_;
    ErrorHandler onError_;
    DirectiveHandler onDirective_;
    StatementDone onDone_;
};

} // namespace orv::access

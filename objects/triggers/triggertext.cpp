/*
 * Builds trigger SQL texts from plain values. TriggerDDL rebuilds a CREATE OR REPLACE TRIGGER from
 * a cached TOTrigger record plus its body lines, and TriggerDDLLines splits that text into lines.
 * The create wizard's choices arrive at CreateTriggerStatement as a TTriggerSpec. Within it,
 * TriggerEventsText turns the event bits into words and UpdateColumnsClause turns the chosen
 * columns into a clause. The other functions produce the recompile, alter, drop and body-query
 * texts.
 */
#include "objects/triggers/triggertext.h"

#include "core/textconv.h"
#include "objects/code/codetext.h"

namespace {

// Wraps both parts in double quotes and joins them with a dot, giving "OWNER"."NAME"; the case is
// kept exactly as passed.
QString quotedObject(const QString& owner, const QString& name) {
    return QLatin1Char('"') + owner + QStringLiteral("\".\"") + name + QLatin1Char('"');
}

// The event words in the wizard's order, by bit.
const char* const kEventWords[] = {"INSERT",      "DELETE", "UPDATE", "CREATE",  "ALTER",   "DROP",
                                   "SERVERERROR", "LOGON",  "LOGOFF", "STARTUP", "SHUTDOWN"};

} // namespace

// The body is upper-cased and searched for BEGIN anywhere, even inside another word; only text
// without it gets the CALL prefix.
QString ShownTriggerBody(const QString& body) {
    if (body.toUpper().contains(QLatin1String("BEGIN"))) return body;
    return QStringLiteral("CALL ") + body;
}

// dictPrefix is glued straight onto "triggers" with no separator added, and owner and name go
// through QUOTE before the comparison.
QString TriggerBodyQuery(const QString& dictPrefix, const QString& owner, const QString& name) {
    return QStringLiteral("select s.trigger_body from ") + dictPrefix +
           QStringLiteral("triggers s where s.owner = ") + QUOTE(owner) +
           QStringLiteral(" and s.trigger_name = ") + QUOTE(name);
}

QString TriggerDDL(const TOTrigger& t, const QStringList& bodyLines) {
    if (!t.Found) return QString();
    const QString eol = QStringLiteral("\n");
    const bool insteadOf = t.TriggerType.contains(QLatin1String("INSTEAD OF"));
    // The first space splits the timing word from the rest. For example, "BEFORE EACH ROW" gives
    // 6, so left(7) is "BEFORE " and mid(7) is "EACH ROW" for the FOR line.
    const qsizetype blank = t.TriggerType.indexOf(u' ');
    const QString base = t.BaseObjectType.trimmed();
    const bool onTable = !t.TableName.trimmed().isEmpty();
    QString ddl =
        QStringLiteral("CREATE OR REPLACE TRIGGER ") + quotedObject(t.Owner, t.TriggerName) + eol;
    // INSTEAD OF is two words, so it is written whole instead of being cut at the first space; a
    // type with no space is written in full followed by a space.
    if (insteadOf)
        ddl += QStringLiteral("INSTEAD OF ");
    else
        ddl += blank < 0 ? t.TriggerType + QLatin1Char(' ') : t.TriggerType.left(blank + 1);
    ddl += t.TriggeringEvent + eol;
    if (onTable) {
        ddl += QStringLiteral("ON ") + quotedObject(t.TableOwner, t.TableName) + eol;
        ddl += t.ReferencingNames + eol;
    } else {
        // A system trigger names what it watches; REFERENCING is for row triggers only.
        if (base == QLatin1String("DATABASE"))
            ddl += QStringLiteral("ON DATABASE") + eol;
        else if (base == QLatin1String("SCHEMA"))
            ddl += QStringLiteral("ON \"") + t.TableOwner + QStringLiteral("\".SCHEMA") + eol;
        // The empty line stands where a table trigger has its REFERENCING line; a base other than
        // DATABASE or SCHEMA gets no ON line before it.
        ddl += eol;
    }
    // A FOR line is written only for a table trigger that is neither INSTEAD OF nor a statement
    // type; for example, "AFTER EACH ROW" gives "FOR EACH ROW".
    if (!insteadOf && onTable && !t.TriggerType.contains(QLatin1String("STATEMENT")) && blank >= 0)
        ddl += QStringLiteral("FOR ") + t.TriggerType.mid(blank + 1) + eol;
    if (!t.WhenClause.trimmed().isEmpty())
        ddl += QStringLiteral("WHEN (") + t.WhenClause + QLatin1Char(')') + eol;
    for (const QString& line : bodyLines)
        ddl += line + eol;
    return ddl;
}

QStringList TriggerDDLLines(const TOTrigger& trigger, const QStringList& bodyLines) {
    const QString ddl = TriggerDDL(trigger, bodyLines);
    if (ddl.isEmpty()) return {};
    // The final LF of the DDL would leave an empty last element after the split, so it is removed;
    // an unfound record gives an empty list.
    QStringList lines = NormaliseLineEnds(ddl).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Bit i names kEventWords[i]. For example, 5 (insert and update) builds " INSERT OR UPDATE OR",
// and chop(2) leaves " INSERT OR UPDATE " with its outer spaces. Zero gives an empty string, and
// bits 11 and up are ignored.
QString TriggerEventsText(unsigned events) {
    QString text;
    for (unsigned i = 0; i < std::size(kEventWords); ++i)
        if (events & (1u << i))
            text += QLatin1Char(' ') + QString::fromLatin1(kEventWords[i]) + QStringLiteral(" OR");
    text.chop(2);
    return text;
}

// {"A","C"} builds "OF A,C," and then "OF A,C". With no columns, chop strips the space from "OF "
// and the bare "OF" becomes an empty string.
QString UpdateColumnsClause(const QStringList& columns) {
    QString clause = QStringLiteral("OF ");
    for (const QString& c : columns)
        clause += c + QLatin1Char(',');
    clause.chop(1);
    return clause == QLatin1String("OF") ? QString() : clause;
}

// Any parent other than Table gives ON DATABASE, and WHEN is written only for row-level triggers
// even when whenText is set; some separators come out doubled.
QString CreateTriggerStatement(const TTriggerSpec& s) {
    QString sql = QStringLiteral("CREATE OR REPLACE TRIGGER ") + quotedObject(s.owner, s.name) +
                  QLatin1Char(' ') + s.timing + QLatin1Char(' ') + TriggerEventsText(s.events);
    if (!s.columnClause.isEmpty()) sql += QLatin1Char(' ') + s.columnClause + QLatin1Char(' ');
    if (s.parent == TTriggerParent::Table)
        sql += QStringLiteral(" ON ") + quotedObject(s.parentOwner, s.parentName);
    else
        sql += QStringLiteral(" ON DATABASE");
    if (s.rowLevel) {
        sql += QStringLiteral(" FOR EACH ROW ");
        if (!s.whenText.isEmpty())
            sql += QStringLiteral(" WHEN (") + s.whenText + QStringLiteral(") ");
    }
    sql += QLatin1Char(' ') + s.body;
    return NormaliseLineEnds(sql);
}

// The whole text is trimmed before each body line is appended. This drops trailing blanks of the
// previous line and the spaces after the WHEN clause, and it removes every empty body line except
// a final one.
QString ReplaceTriggerStatement(const QString& owner, const QString& name,
                                const QString& description, const QString& whenText,
                                const QStringList& bodyLines) {
    QString sql = QualifyHeader(QStringLiteral("CREATE OR REPLACE TRIGGER ") + description, owner,
                                name, QStringLiteral("TRIGGER"));
    if (!whenText.isEmpty()) sql += QStringLiteral(" WHEN (") + whenText + QStringLiteral(") ");
    for (const QString& line : bodyLines)
        sql = sql.trimmed() + QLatin1Char('\n') + line;
    return NormaliseLineEnds(sql);
}

// A non-empty newName wins and disable is then ignored; the renamed trigger keeps the same owner.
QString AlterTriggerStatement(const QString& owner, const QString& name, const QString& newName,
                              bool disable) {
    const QString head = QStringLiteral("alter trigger ") + quotedObject(owner, name);
    if (!newName.isEmpty())
        return head + QStringLiteral(" rename to ") + quotedObject(owner, newName);
    return head + (disable ? QStringLiteral(" disable") : QStringLiteral(" enable"));
}

QString DropTriggerStatement(const QString& owner, const QString& name) {
    return QStringLiteral("drop trigger ") + quotedObject(owner, name);
}

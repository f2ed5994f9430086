/*
 * Composes the Oracle DDL text of the constraints page as plain strings. It builds ALTER TABLE
 * statements that disable, enable or drop a constraint, and the ENABLE ... EXCEPTIONS INTO form
 * after parsing the exceptions table name the user types. It also builds ADD CONSTRAINT for
 * primary key, unique, check and foreign key. Owner, table, constraint and column names go between
 * double quotes; Create refuses a constraint name holding a quote, while the other builders take
 * their names as given. Create returns either a statement or the message to show, never both, and
 * the two dictionary queries at the end read a constraint's columns and the table behind a
 * constraint.
 */
#include "objects/tables/constraintsql.h"

#include "core/textconv.h"

namespace ConstraintSql {

namespace {

// Ends at the closing quote of the table name with no trailing space, so each caller begins its
// own text with a space: for SCOTT and EMP it gives alter table "SCOTT"."EMP".
QString alterHead(const QString& owner, const QString& table) {
    return QStringLiteral("alter table \"") + owner + QStringLiteral("\".\"") + table +
           QLatin1Char('"');
}

// Quotes each name and wraps the list in parentheses: {A, B} gives ("A","B"). An empty list would
// give (), which Create never reaches because it refuses empty Columns and RefColumns first.
QString quotedList(const QStringList& names) {
    QStringList q;
    for (const QString& n : names)
        q << QLatin1Char('"') + n + QLatin1Char('"');
    return QLatin1Char('(') + q.join(QLatin1Char(',')) + QLatin1Char(')');
}

// One part of a dotted name: quoted kept as written, unquoted upper-cased; false for a stray
// quote.
bool namePart(QString part, QString& out) {
    // Trimming first lets scott . emp split into SCOTT and EMP. A lone quote is shorter than two
    // characters, so it takes the unquoted branch and fails on the quote check; an empty part
    // fails in either branch.
    part = part.trimmed();
    if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"'))) {
        out = part.mid(1, part.size() - 2);
        return !out.isEmpty() && !out.contains(QLatin1Char('"'));
    }
    out = part.toUpper();
    return !out.isEmpty() && !out.contains(QLatin1Char('"'));
}

// The first dot outside double quotes.
int ownerDot(const QString& text) {
    // Toggles on every quote, so a dot inside a quoted part is skipped: in "A.B".C the result is
    // 5, the dot before C. The result is -1 when no dot lies outside quotes.
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('"')) quoted = !quoted;
        if (text.at(i) == QLatin1Char('.') && !quoted) return i;
    }
    return -1;
}

} // namespace

QString Disable(const QString& owner, const QString& table, const QString& name, bool validate,
                bool cascade) {
    // validate picks DISABLE VALIDATE over plain DISABLE. For SCOTT, EMP, PK, no validate and
    // cascade, the text is alter table "SCOTT"."EMP" disable constraint "PK" cascade.
    QString s = alterHead(owner, table) +
                (validate ? QStringLiteral(" disable validate constraint \"")
                          : QStringLiteral(" disable constraint \"")) +
                name + QLatin1Char('"');
    if (cascade) s += QStringLiteral(" cascade");
    return s;
}

QString Enable(const QString& owner, const QString& table, const QString& name, bool novalidate) {
    return alterHead(owner, table) +
           (novalidate ? QStringLiteral(" enable novalidate constraint \"")
                       : QStringLiteral(" enable constraint \"")) +
           name + QLatin1Char('"');
}

QString Drop(const QString& owner, const QString& table, const QString& name) {
    return alterHead(owner, table) + QStringLiteral(" drop constraint \"") + name +
           QLatin1Char('"');
}

ExceptionsTable ParseExceptionsTable(const QString& text, const QString& defaultOwner) {
    ExceptionsTable e;
    const QString t = text.trimmed();
    // Only the first unquoted dot splits, so an unquoted remainder such as b.c becomes the name
    // B.C whole. Without a dot the default owner is used as given, not upper-cased, and an empty
    // default owner makes the result invalid even when the name parses.
    const int dot = ownerDot(t);
    bool ok = true;
    if (dot < 0) {
        e.Owner = defaultOwner;
        ok = namePart(t, e.Name);
    } else {
        ok = namePart(t.left(dot), e.Owner) && namePart(t.mid(dot + 1), e.Name);
    }
    e.Valid = ok && !e.Owner.isEmpty();
    return e;
}

QString EnableExceptions(const QString& owner, const QString& table, const QString& name,
                         const ExceptionsTable& ex) {
    // Builds on Enable with novalidate false, then names the exceptions table with both parts
    // quoted as parsed.
    return Enable(owner, table, name, false) + QStringLiteral(" exceptions into \"") + ex.Owner +
           QStringLiteral("\".\"") + ex.Name + QLatin1Char('"');
}

QStringList CreateExceptionsTable(const QString& owner, const QString& table) {
    // The four pieces read, in order: create table "OWNER"."TABLE" (row_id rowid, then the owner
    // and table_name columns, then the constraint column with the closing parenthesis.
    return {QStringLiteral("create table \"") + owner + QStringLiteral("\".\"") + table +
                QStringLiteral("\" (row_id rowid, "),
            QStringLiteral("owner varchar2(30),"), QStringLiteral("table_name varchar2(30),"),
            QStringLiteral("constraint varchar2(30))")};
}

// Upper-cases and sorts before comparing, so case and order do not matter. The list must hold
// exactly these four names, so a duplicate or an extra column fails.
bool HasExceptionsLayout(const QStringList& columns) {
    QStringList have;
    for (const QString& c : columns)
        have << c.toUpper();
    have.sort();
    return have == QStringList{QStringLiteral("CONSTRAINT"), QStringLiteral("OWNER"),
                               QStringLiteral("ROW_ID"), QStringLiteral("TABLE_NAME")};
}

QString ExceptionsQuery(const ExceptionsTable& ex) {
    return QStringLiteral("SELECT * FROM \"") + ex.Owner + QStringLiteral("\".\"") + ex.Name +
           QLatin1Char('"');
}

CreateText Create(const CreateChoices& c) {
    // Checks run in this order, so with no columns that message wins even for a foreign key that
    // also lacks its reference table. The check condition and the referenced columns are tested
    // later, inside the switch.
    if (c.Columns.isEmpty()) return {{}, QStringLiteral("Not defined column(s) for constraint ")};
    if (c.kind == Kind::ForeignKey && c.RefTable.trimmed().isEmpty())
        return {{}, QStringLiteral("Not define reference table. ")};
    if (c.Name.isEmpty()) return {{}, QStringLiteral("Not defined constraint name. ")};
    if (c.Name.contains(QLatin1Char('"')))
        return {{}, QStringLiteral("Names cannot contain a double quote")};
    // The constraint name's closing quote is not written here; each kind's clause below supplies
    // it.
    QString s = QStringLiteral(" alter table \"") + c.Owner + QStringLiteral("\".\"") + c.Table +
                QStringLiteral("\" add constraint \"") + c.Name;
    switch (c.kind) {
    case Kind::PrimaryKey:
        s += QStringLiteral("\" primary key ") + quotedList(c.Columns);
        break;
    case Kind::Unique:
        s += QStringLiteral("\" unique ") + quotedList(c.Columns);
        break;
    case Kind::Check:
        if (c.Condition.isEmpty()) return {{}, QStringLiteral("Not defined check condition. ")};
        s += QStringLiteral("\" check (") + c.Condition + QLatin1Char(')');
        break;
    case Kind::ForeignKey:
        if (c.RefColumns.isEmpty())
            return {{}, QStringLiteral("Not defined all references conditions. ")};
        // The reference table text is split through OwnerOf and NameOf. The referencing and
        // referenced column lists are each quoted in list order.
        s += QStringLiteral("\" foreign key ") + quotedList(c.Columns) +
             QStringLiteral(" references \"") + OwnerOf(c.RefTable) + QStringLiteral("\".\"") +
             NameOf(c.RefTable) + QLatin1Char('"') + quotedList(c.RefColumns);
        break;
    }
    // Enable adds nothing, while Disable, Deferrable and NotDeferrable each append one keyword
    // after the constraint clause.
    switch (c.state) {
    case State::Disable:
        s += QStringLiteral(" disable");
        break;
    case State::Deferrable:
        s += QStringLiteral(" deferrable");
        break;
    case State::NotDeferrable:
        s += QStringLiteral(" not deferrable");
        break;
    case State::Enable:
        break;
    }
    return {s, {}};
}

QStringList ConditionTemplate() {
    return {QStringLiteral("--This is check condition "), QStringLiteral("template"),
            QStringLiteral("--All comment rows must be "), QStringLiteral("deleted!"),
            QStringLiteral("<FIELD_NAME>  IS NOT "), QStringLiteral("NULL")};
}

// Exact, case-sensitive match on the one-letter type, so any other value, lower-case p included,
// gives an empty string.
QString TypeText(const QString& t) {
    if (t == QLatin1String("P")) return QStringLiteral("PRIMARY KEY");
    if (t == QLatin1String("C")) return QStringLiteral("CHECK");
    if (t == QLatin1String("U")) return QStringLiteral("UNIQUE");
    if (t == QLatin1String("R")) return QStringLiteral("REFERENCE");
    return QString();
}

// %1 takes the quoted constraint name and %2 the quoted owner; ordering by position gives the
// key's column order.
QString ConsColumnsSql(const QString& owner, const QString& name) {
    return QStringLiteral("select a.column_name, a.table_name from all_cons_columns a where "
                          "a.constraint_name = %1 and a.owner = %2 order by a.position")
        .arg(QUOTE(name), QUOTE(owner));
}

QString ReferencedTableSql(const QString& owner, const QString& constraint) {
    return QStringLiteral("select owner, table_name from all_constraints where  owner = ") +
           QUOTE(owner) + QStringLiteral(" and constraint_name = ") + QUOTE(constraint);
}

} // namespace ConstraintSql

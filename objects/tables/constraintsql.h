// The statements of the table window's constraints page, composed without widgets: state changes,
// drop, the exceptions table, and the ADD CONSTRAINT of the four kinds with its checks.
#pragma once

#include <QString>
#include <QStringList>

namespace ConstraintSql {

QString Disable(const QString& owner, const QString& table, const QString& name, bool validate,
                bool cascade);
QString Enable(const QString& owner, const QString& table, const QString& name, bool novalidate);
QString Drop(const QString& owner, const QString& table, const QString& name);

// An exceptions table as the user names it: OWNER.NAME or NAME, either part in double quotes.
struct ExceptionsTable {
    QString Owner, Name;
    bool Valid = false; // a name was given and no part holds a stray double quote
};
// Unquoted parts are upper-cased, quoted parts kept; without an owner the default owner.
ExceptionsTable ParseExceptionsTable(const QString& text, const QString& defaultOwner);
// ENABLE CONSTRAINT ... EXCEPTIONS INTO "OWNER"."NAME".
QString EnableExceptions(const QString& owner, const QString& table, const QString& name,
                         const ExceptionsTable& exceptions);
// The four lines of CREATE TABLE for an exceptions table.
QStringList CreateExceptionsTable(const QString& owner, const QString& table);
// Whether the column names (any order) are those of an exceptions table.
bool HasExceptionsLayout(const QStringList& columns);
// The query of the offending rows' table.
QString ExceptionsQuery(const ExceptionsTable& exceptions);

enum class Kind { PrimaryKey, Unique, Check, ForeignKey };
enum class State { Enable, Disable, Deferrable, NotDeferrable };

struct CreateChoices {
    QString Owner, Table;
    QString Name;
    Kind kind = Kind::PrimaryKey;
    State state = State::Enable;
    QStringList Columns;    // included, in list order
    QString Condition;      // check
    QString RefTable;       // foreign key: OWNER.TABLE
    QStringList RefColumns; // foreign key: included, in list order
};
struct CreateText {
    QString statement; // empty when refused
    QString error;     // the red message when refused
};
CreateText Create(const CreateChoices& choices);

// The check condition memo's starting text.
QStringList ConditionTemplate();
// "PRIMARY KEY", "CHECK", "UNIQUE", "REFERENCE" for P, C, U, R; empty otherwise.
QString TypeText(const QString& constraintType);
// The columns of a constraint, in key order.
QString ConsColumnsSql(const QString& owner, const QString& name);
// The table of a referenced constraint.
QString ReferencedTableSql(const QString& owner, const QString& constraint);

} // namespace ConstraintSql

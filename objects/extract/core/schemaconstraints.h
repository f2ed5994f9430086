// The table constraints of a whole schema as ALTER TABLE ... ADD statements, written after every
// table exists so that foreign keys may point at any of them. No database here: the query text
// and the composition of its rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orv::extract {

// The query, bound by :powner. Rows come by kind (P, U, C, O, R, others), constraint name, local
// column position and referenced column position; each constraint's rows are counted (YA) so
// they can be consumed as one group. A foreign key yields every pair of its local and
// referenced columns.
QString SchemaConstraintsSql();

// One row of that query.
struct TSchemaConstraintRow {
    QString head; // PRIMARY KEY("col"), UNIQUE("col"), CHECK, FOREIGN KEY( or the type letter
    QString searchCondition;
    int groupSize = 1; // YA: the rows of this constraint
    QString column;    // local column
    QString table;
    QString name;
    QString type; // P, U, C, R ...
    QString refOwner;
    QString refTable;
    QString refColumn;
    QString deleteRule; // a foreign key's: CASCADE, SET NULL or NO ACTION
};

// One statement per constraint, each ending with ";" and starting with one blank:
// ' ALTER TABLE "S"."T" ADD [CONSTRAINT "N" ]PRIMARY KEY("A","B");'.
QStringList SchemaConstraintStatements(const QList<TSchemaConstraintRow>& rows,
                                       const QString& owner, bool withNames);

} // namespace orv::extract

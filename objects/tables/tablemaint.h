// The statements of the table window's maintenance pages, composed without widgets: drop,
// truncate, comment, analyse, the ALTER TABLE operations, the column statements of the structure
// page and the reorganise script.
#pragma once

#include "objects/common/segmentclauses.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace TableMaint {

QString DropTable(const QString& owner, const QString& table, bool cascade);
QString TruncateTable(const QString& owner, const QString& table, bool reuseStorage);
QString CommentOnTable(const QString& owner, const QString& table, const QString& comment);
QString AnalyzeTable(const QString& owner, const QString& table, const TAnalyzeOptions& options);
QString AllocateExtent(const QString& owner, const QString& table, const QString& dataFile,
                       qint64 size);
QString DeallocateUnused(const QString& owner, const QString& table, const QString& unit,
                         qint64 keep);
QString Logging(const QString& owner, const QString& table, bool logging);
QString Cache(const QString& owner, const QString& table, bool cache);
QString Move(const QString& owner, const QString& table, const QString& tablespace);
QString Rename(const QString& owner, const QString& table, const QString& newName);
QString ColumnComment(const QString& owner, const QString& table, const QString& column,
                      const QString& comment);
QString DropColumn(const QString& owner, const QString& table, const QString& column);

// One column as the structure page's editor gives it; Type is the type code of the designer.
struct ColumnSpec {
    QString Name;
    int Type = 1;
    qint64 Length = 0;
    qint64 Scale = 0;
    bool NotNull = false;
    bool WasNotNull = false; // modify: the column is NOT NULL already
    QString Default;         // empty: none
};
// The column's type text, default and NOT NULL for ADD; dateFormat is the session's.
QString AddColumnText(const ColumnSpec& column, const QString& dateFormat);
// The same for MODIFY; none for LOB columns, which are not modified here.
std::optional<QString> ModifyColumnText(const ColumnSpec& column, const QString& dateFormat);
QString AddColumn(const QString& owner, const QString& table, const ColumnSpec& column,
                  const QString& dateFormat);
std::optional<QString> ModifyColumn(const QString& owner, const QString& table,
                                    const ColumnSpec& column, const QString& dateFormat);

// The structure page's query: one row per column in column order with name, type, length
// (precision for NUMBER), scale, NULLABLE, default and comment.
QString StructureSql(const QString& owner, const QString& table);
// A dictionary default as the editor shows it: one enclosing pair of quotes removed and inner
// doubled quotes made single, a TO_DATE('text', ...) reduced to its text; expressions as they are.
QString CleanDefault(const QString& dictionaryDefault);

// The reorganise script from the table's DDL text: copy the rows aside, drop, recreate from the
// DDL, insert the rows back; the copy's DROP stays a comment to run after checking the counts.
QString ReorganizeScript(const QString& owner, const QString& table, const QString& ddl);

// A name typed by the user goes between double quotes; one inside would end it early.
bool IsQuotableName(const QString& name);

} // namespace TableMaint

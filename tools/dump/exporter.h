// Writes the dump: per schema its sequences, tables with their rows, comments, indexes,
// constraints, grants and triggers, then views, stored code and synonyms; foreign keys after
// every table, so an import can run the records front to back.
#pragma once

#include "dumpformat.h"
#include "utillog.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class TOrabase;

namespace orv::dump {

struct ExportOptions {
    enum class Mode { User, Tables, Full };
    Mode mode = Mode::User;
    QStringList owners; // User mode; empty: the connected user
    QStringList tables; // Tables mode: TABLE or OWNER.TABLE
    bool rows = true;
    bool grants = true;
    bool indexes = true;
    bool constraints = true;
    bool triggers = true;
    bool direct = false;
    bool consistent = false;
    qint64 feedback = 0; // a dot every n rows, 0 none
    int fetchRows = 500;
};

class Exporter {
public:
    Exporter(TOrabase& db, UtilityLog& log, ExportOptions options);
    // False on a fatal error (the message is in the log).
    bool run(QFile& file);
    qint64 rowsExported() const { return rows_; }

private:
    void exportOwner(DumpWriter& out, const QString& owner, const QStringList& onlyTables);
    void exportTable(DumpWriter& out, const QString& owner, const QString& table);
    qint64 exportRows(DumpWriter& out, const QString& owner, const QString& table);
    void exportIndexes(DumpWriter& out, const QString& owner, const QString& table);
    // Primary and unique keys (keys), or checks and foreign keys (the latter kept for the end).
    void exportConstraints(DumpWriter& out, const QString& owner, const QString& table, bool keys);
    void exportGrants(DumpWriter& out, const QString& owner, const QString& table);
    void exportComments(DumpWriter& out, const QString& owner, const QString& table);
    void exportTriggers(DumpWriter& out, const QString& owner, const QString& table);
    void exportSequences(DumpWriter& out, const QString& owner);
    void exportViews(DumpWriter& out, const QString& owner);
    void exportCode(DumpWriter& out, const QString& owner);
    void exportSynonyms(DumpWriter& out, const QString& owner);
    void ddl(DumpWriter& out, DdlKind kind, const QString& name, const QString& table,
             const QString& statement);
    // Rows of a dictionary query bound by :o (and :t); a failure is a warning and no rows.
    QList<QStringList> dictionary(const QString& sql, const QString& owner,
                                  const QString& table = QString());
    QStringList existingOwners(const QStringList& wanted);
    void oracleWarning(int code, const QString& message);

    TOrabase& db_;
    UtilityLog& log_;
    ExportOptions options_;
    qint64 rows_ = 0;
    std::optional<QString> grantView_; // the grants view and its owner column, once known
    // Foreign keys wait until every table is written: owner -> records.
    QList<QPair<QString, QStringList>> pendingRefs_;
};

// "OWNER.TABLE" or "TABLE" (of defaultOwner) split into owner and table.
QPair<QString, QString> SplitTableName(const QString& spec, const QString& defaultOwner);

} // namespace orv::dump

// Reads a dump front to back: runs each schema's statements in the schema it is mapped to
// (FROMUSER/TOUSER), loads the rows of each table created (or found, with IGNORE=Y), and reports
// failures in the utilities' manner, going on with the next object.
#pragma once

#include "dumpformat.h"
#include "utillog.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>

class TOrabase;

namespace orv::dump {

struct ImportOptions {
    bool full = false;
    bool show = false;
    bool ignore = false;
    bool grants = true;
    bool indexes = true;
    bool rows = true;
    bool constraints = true;
    bool triggers = true;
    bool commit = false;
    QStringList fromUsers;
    QStringList toUsers;
    QStringList tables;
    qint64 buffer = 0;   // bytes; with COMMIT=Y the rows that fit are committed together
    qint64 feedback = 0; // a dot every n rows, 0 none
    QString indexFile;   // write index (and table) statements there, import nothing
};

class Importer {
public:
    Importer(TOrabase& db, UtilityLog& log, ImportOptions options);
    ~Importer();
    // False on a fatal error (the message is in the log).
    bool run(QFile& file);
    qint64 rowsImported() const { return rows_; }

private:
    bool checkHeader(DumpReader& in);
    void enterOwner(const QString& owner);
    void runDdl(const DumpReader& in);
    // Runs a statement; on failure reports it and returns false.
    bool execute(const QString& sql, bool isTable);
    // False when the file ends inside the table's rows.
    bool loadRows(DumpReader& in);
    bool wanted(const QString& table) const;
    bool showOnly() const { return options_.show || !options_.indexFile.isEmpty(); }
    void commit();

    TOrabase& db_;
    UtilityLog& log_;
    ImportOptions options_;
    QString me_;
    QString fromOwner_;           // the dump's owner of the records being read
    QString toOwner_;             // where they go; empty: skipped
    QSet<QString> skipRows_;      // tables whose rows are not loaded (create failed)
    QSet<QString> existedBefore_; // tables found existing with IGNORE=Y
    QSet<QString> ownersSeen_;
    QSet<QString> tablesSeen_;
    bool enableNoted_ = false;
    qint64 rows_ = 0;
    QFile indexFile_;
    QTextStream indexOut_;
};

// The statement with every quoted owner prefix "FROM". turned into "TO". (string literals left
// alone).
QString RemapOwner(const QString& sql, const QString& from, const QString& to);

} // namespace orv::dump

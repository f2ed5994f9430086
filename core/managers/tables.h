// The table cache: one record per table that ALL_TABLES shows, with storage and statistics; and
// the CREATE TABLE text of a table composed from the dictionary.
#pragma once

#include "core/managers/common.h"
#include "core/managers/storage.h"

class IOutputLog;

struct TOTable {
    QString TableName;
    QString Owner;
    QString Tablespace; // the partitioned table's default tablespace when the table has none
    QString Cluster;
    int PctFree = 0;
    int PctUsed = 0;
    qint64 InitialExtent = 0; // bytes
    qint64 NextExtent = 0;    // bytes
    int MinExtents = 0;
    int MaxExtents = 0;
    int PctIncrease = 0;
    TYesNo Logging = ynUnknown;
    qint64 NumRows = 0;
    qint64 AvgSpace = 0;
    qint64 ChainCnt = 0;
    qint64 AvgRowLen = 0;
    TYesNo Cache = ynUnknown;
    QDateTime LastAnalyzed; // invalid when never analysed
    TYesNo Partitioned = ynUnknown;
    TYesNo Temporary = ynUnknown;
    double SampleSize = 0;  // -1 when the dictionary has none
    double Blocks = 0;      // -1 when the dictionary has none
    double EmptyBlocks = 0; // -1 when the dictionary has none
    bool Found = false;

    const QString& objectName() const { return TableName; }
    int marker() const { return 1; }
};
using TCommonTables = QList<TOTable>;

// One column of a table (or of an index, with Expression).
struct TColumns {
    QString Name;
    QString DataType;
    int Length = 0; // the data length for a type whose name contains CHAR, else the precision
    int Scale = 0;
    bool Nullable = false;
    QString Expression; // the expression of a function-based index column
};

struct TColumnSet {
    QList<TColumns> Columns;
    bool Found = false; // the query returned at least one row
    int Count = 0;
};

// Where the time of the last GetTableDDL went: waiting for the dictionary (opening and fetching
// its queries) and in total; the rest is composing the text.
struct TDdlTimings {
    qint64 dictionaryNs = 0;
    qint64 totalNs = 0;
};

// The size written after a column's type in generated DDL: "(p,s)", "(*,s)" or nothing for NUMBER,
// "(n)" or "(n CHAR)" for character types (their declared length), "(n)" for RAW and other types
// of a fixed length, "(p)" for FLOAT, nothing for types whose name is complete on its own (DATE,
// LOBs, LONG, LONG RAW, ROWID, TIMESTAMP and INTERVAL types ...). Null values are empty texts.
QString ColumnSizeText(const QString& dataType, const QString& dataLength, const QString& precision,
                       const QString& scale, const QString& charLength, const QString& charUsed);

// One row of the constraint query of GetTableDDL.
struct TConstraintRow {
    QString head; // CONSTRAINT "name" and PRIMARY KEY("col"), UNIQUE("col"), CHECK, FOREIGN KEY(
    QString searchCondition;
    int groupSize = 1; // the rows of this constraint
    QString column;    // local column
    QString refColumn; // referenced column (foreign keys)
    QString type;
    QString refOwner;
    QString refTable;
    QString deleteRule; // DELETE_RULE of a foreign key: CASCADE, SET NULL or NO ACTION
};

// " ON DELETE CASCADE" or " ON DELETE SET NULL" for a foreign key's DELETE_RULE; empty for
// NO ACTION (the default, which has no clause).
QString OnDeleteClause(const QString& deleteRule);

// The constraint lines of a CREATE TABLE text, one per group of rows: "  ," HEAD with the
// condition in parentheses, the further key columns, or for a foreign key the local and
// referenced column lists with REFERENCES "OWNER"."TABLE".
QStringList ConstraintLines(const QList<TConstraintRow>& rows);

// One partition of a table, as ALL_TAB_PARTITIONS gives it; statistics are -1 when never
// analysed.
struct TPartition {
    QString PartitionName;
    QString TableOwner;
    QString TableName;
    int SubpartitionCount = 0;
    QString HighValue;
    int HighValueLength = 0;
    int PartitionPosition = 0;
    QString Tablespace;
    TStorageClause Storage; // PCT_FREE ... FREELIST_GROUPS as texts, BufferPool left empty
    bool Logging = false;
    qint64 NumRows = -1;
    qint64 Blocks = -1;
    qint64 EmptyBlocks = -1;
    qint64 AvgSpace = -1;
    qint64 ChainCnt = -1;
    qint64 AvgRowLen = -1;
    qint64 SampleSize = -1;
    QDateTime LastAnalyzed;
    QString BufferPool;
    bool GlobalStats = false;
    QString KeyColumns;       // "\"A\", \"B\""
    QString PartitioningType; // RANGE, LIST, HASH
};
using TPartitions = QList<TPartition>;

class TOTables : public TCachedManager<TOTable> {
public:
    using TCachedManager::TCachedManager;

    // Replaces the cache with the tables of one owner, or of every owner when it is empty.
    void LoadTables(const QString& owner = QString());
    // A copy of the first table with exactly that owner and name; Found false when none.
    TOTable FindTable(const QString& owner, const QString& table) const {
        return find(owner, table);
    }
    int TableCount() const { return count(); }
    // Clears the target, loads every owner when reload is set, then lists the owner's tables
    // (qualified: OWNER.TABLE), sorted; every marker is 1.
    void TableNames(TMarkedNames* target, const QString& owner, bool reload = false,
                    bool qualified = false) {
        fillNames(target, owner, reload, qualified);
    }
    // Whether the cache holds a table of exactly that owner and name.
    bool TableExists(const QString& owner, const QString& table) const {
        return FindTable(owner, table).Found;
    }

    // The storage attributes of a table: with no table name the defaults of a new table of the
    // owner, for a partitioned table the block attributes of its partition defaults, otherwise
    // the table's own block attributes with the extents of the owner's default tablespace.
    // Filled only when a row was read.
    TStorageClause GetStorageDefaults(const QString& owner, bool partitioned,
                                      const QString& table = QString());

    // The CREATE TABLE text of an existing table, without terminator: columns with defaults,
    // optionally the constraints and the storage lines, then the partition clause or the
    // tablespace. Empty when the columns cannot be read. Writes the time taken to the log.
    QStringList GetTableDDL(const QString& owner, const QString& table, bool withStorage,
                            bool withConstraints, IOutputLog* log = nullptr);
    // "  PARTITION BY TYPE("KEY",...) (", one line per partition by position, "  )"; empty when
    // the table is not partitioned. Subpartitions are not written.
    QStringList GetPartitionClause(const QString& owner, const QString& table);
    // The table's partitions by position; empty when it has none.
    TPartitions LoadPartitions(const QString& owner, const QString& table, IOutputLog* log = nullptr);
    // For a cached table: its key columns, each in double quotes, joined by ", "; else empty.
    QString GetPartitionKeyColumns(const QString& owner, const QString& table);
    // For a cached table: RANGE, LIST or HASH; else empty.
    QString GetPartitioningType(const QString& owner, const QString& table);
    static QString LoadPartitionsSql(const QString& owner, const QString& table);
    // The table's comment with every CR LF turned into one blank; empty when none.
    QString GetTableComment(const QString& owner, const QString& table);
    // The columns ordered by name.
    TColumnSet GetTableColumns(const QString& owner, const QString& table);
    // The columns of every table of that name that the user sees, by column name: the bare names,
    // or NAME "    (" OWNER "." TABLE ")".
    QStringList FindColumnsOfTable(const QString& table, bool namesOnly);

    // Where the last GetTableDDL spent its time.
    TDdlTimings LastDdlTimings() const { return timings_; }

    static QString LoadTablesSql(const QString& owner);
    // The queries of GetTableDDL, bound by :powner and :ptable (the storage defaults of a new
    // table, forTable false, by :powner alone). Servers of version 8 have no character lengths.
    static QString StorageDefaultsSql(bool partitioned, bool forTable);
    static QString DdlColumnsSql(bool version8 = false);
    static QString DdlConstraintsSql();
    static QString PartitionSql();
    static QString TableCommentSql(const QString& owner, const QString& table);
    static QString TableColumnsSql(const QString& owner, const QString& table);
    static QString ColumnsOfTableSql(const QString& table);

    void Load(const QString& owner = QString()) override { LoadTables(owner); }

private:
    TDdlTimings timings_;
};

/*
 * Builds the SQL text and the space figures for the tablespaces window from plain structs, with no
 * widgets or database calls. ComposeCreateTablespace checks the create page's choices and then
 * adds clauses in a fixed order, calling DataFileClause once per file. The drop, alter and
 * coalesce helpers each wrap the quoted name in a single statement. TablespaceFilesSql returns one
 * of two query texts that alias their columns to the same names, so their rows become the same
 * TFileSpace; SpaceTexts sums those rows and formats the totals through FormatMegabytes.
 */
#include "storage/tablespaces/tablespacesql.h"

#include "core/textconv.h"

#include <QLocale>
#include <cmath>

// Only the first upper-case "K" and the first "M" are removed. "512K" gives 512 K and "100M" gives
// 100 M, but "10KK" or "512k" leave text that toLongLong cannot read, so the value is 0. An empty
// text gives 0 M.
TDelimKM ParseDelimKM(const QString& text) {
    TDelimKM out;
    QString rest = text;
    const int k = rest.indexOf(QLatin1Char('K'));
    if (k >= 0) rest.remove(k, 1);
    const int m = rest.indexOf(QLatin1Char('M'));
    if (m >= 0) rest.remove(m, 1);
    out.Value = rest.trimmed().toLongLong();
    // The unit is tested on the original text, so "5KM" gives 5 with unit K even though both
    // letters were stripped.
    out.Unit = text.contains(QLatin1Char('K')) ? QStringLiteral("K") : QStringLiteral("M");
    return out;
}

// Size is appended as given, while Next and MaxSize are trimmed and left out when blank, and both
// are considered only with Autoextend. For example, Size "100M" with Autoextend, Next " 10K " and
// an empty MaxSize ends in " SIZE 100M AUTOEXTEND ON NEXT 10K".
QString DataFileClause(const TDataFileInfo& file) {
    QString s = QUOTE(file.FileName) + QStringLiteral(" SIZE ") + file.Size;
    if (file.Reuse) s += QStringLiteral(" REUSE");
    if (file.Autoextend) {
        s += QStringLiteral(" AUTOEXTEND ON");
        if (!file.Next.trimmed().isEmpty()) s += QStringLiteral(" NEXT ") + file.Next.trimmed();
        if (!file.MaxSize.trimmed().isEmpty())
            s += QStringLiteral(" MAXSIZE ") + file.MaxSize.trimmed();
    }
    return s;
}

// The checks stop at the first failure, so a blank name is reported even when no files are given.
// When error is not null it is always written, and it is left empty on success.
QString ComposeCreateTablespace(const TCreateTablespace& c, QString* error) {
    QString failure;
    if (c.Name.trimmed().isEmpty())
        failure = QStringLiteral("Not defined tablespace name ");
    else if (c.Files.isEmpty())
        failure = QStringLiteral("Not defined datafile(s) for new tablespace ");
    // the name goes between double quotes: one inside would end it and let the rest run as SQL
    else if (c.Name.contains(u'"'))
        failure = QStringLiteral("A tablespace name cannot contain a double quote");
    if (error) *error = failure;
    if (!failure.isEmpty()) return QString();

    const QChar lf = QLatin1Char('\n');
    QString s = c.Kind == TTablespaceKind::Undo ? QStringLiteral("CREATE UNDO ")
                                                : QStringLiteral("CREATE ");
    s += QStringLiteral(" TABLESPACE \"") + c.Name + QStringLiteral("\" DATAFILE") + lf;
    for (int i = 0; i < c.Files.size(); ++i) {
        s += QLatin1Char(' ') + DataFileClause(c.Files[i]);
        if (i + 1 < c.Files.size()) s += QLatin1Char(',');
        s += lf;
    }
    // Numeric options of zero or less are left out entirely, as is a TTriState of Default.
    if (c.MinimumExtent > 0)
        s += lf + QStringLiteral(" MINIMUM EXTENT ") + QString::number(c.MinimumExtent) +
             c.MinimumExtentUnit;
    if (c.BlockSize > 0) s += lf + QStringLiteral(" BLOCKSIZE ") + QString::number(c.BlockSize);
    if (c.Logging == TTriState::First) s += lf + QStringLiteral(" LOGGING");
    if (c.Logging == TTriState::Second) s += lf + QStringLiteral(" NOLOGGING");
    if (c.ForceLogging) s += lf + QStringLiteral(" FORCE LOGGING");
    if (c.OverrideStorage) {
        const QString storage = StorageText(c.Storage);
        // A storage text of just "()" carries no value, so the DEFAULT STORAGE clause is dropped.
        if (storage != QLatin1String("()")) {
            // Indexed by the TTriState value: Default (0) gives plain DEFAULT STORAGE, First (1)
            // COMPRESS and Second (2) NOCOMPRESS, so this order must follow the enum.
            static const char* heads[] = {"DEFAULT STORAGE ", "DEFAULT COMPRESS STORAGE ",
                                          "DEFAULT NOCOMPRESS STORAGE "};
            s += lf + QLatin1String(heads[int(c.Compress)]) + lf + storage;
        }
    }
    if (c.Permanent == TTriState::First) s += lf + QStringLiteral(" PERMANENT");
    if (c.Permanent == TTriState::Second) s += lf + QStringLiteral(" TEMPORARY");
    // Local with TLocalOption::Default writes only EXTENT MANAGEMENT LOCAL. A uniform size below 1
    // leaves UNIFORM without SIZE.
    if (c.OverrideExtent) {
        s += lf;
        if (c.Extent == TExtentManagement::Dictionary) {
            s += QStringLiteral(" EXTENT MANAGEMENT DICTIONARY");
        } else {
            s += QStringLiteral(" EXTENT MANAGEMENT LOCAL");
            if (c.Local == TLocalOption::Autoallocate) s += QStringLiteral(" AUTOALLOCATE");
            if (c.Local == TLocalOption::Uniform) {
                s += QStringLiteral(" UNIFORM ");
                if (c.UniformSize >= 1)
                    s += QStringLiteral(" SIZE ") + QString::number(c.UniformSize) + c.UniformUnit;
            }
        }
    }
    return s;
}

QString DropTablespaceSql(const QString& name, bool includingContents, bool cascadeConstraints) {
    QString s = QStringLiteral("drop tablespace \"") + name + QLatin1Char('"');
    if (includingContents) s += QStringLiteral(" including contents ");
    if (cascadeConstraints) s += QStringLiteral(" cascade constraints");
    return s;
}

// An item out of range falls back to the group's first text, so Online with item 7 gives "
// online". ReadWrite with item 1 gives alter tablespace "N" read write.
QString AlterTablespaceSql(const QString& name, TAlterGroup group, int item) {
    static const QStringList online = {QStringLiteral(" online"), QStringLiteral(" offline normal"),
                                       QStringLiteral(" offline temporary"),
                                       QStringLiteral(" offline immediate")};
    static const QStringList readWrite = {QStringLiteral(" read only"),
                                          QStringLiteral(" read write")};
    static const QStringList permanent = {QStringLiteral(" permanent"),
                                          QStringLiteral(" temporary")};
    static const QStringList logging = {QStringLiteral(" logging"), QStringLiteral(" nologging")};
    const QStringList* items[] = {&online, &readWrite, &permanent, &logging};
    const QStringList& texts = *items[int(group)];
    return QStringLiteral("alter tablespace \"") + name + QLatin1Char('"') +
           texts.value(item, texts.first());
}

QString CoalesceTablespaceSql(const QString& name) {
    return QStringLiteral("alter tablespace \"") + name + QStringLiteral("\" coalesce");
}

// The temp text takes used megabytes from the cached bytes and reports file id 0. The data text
// counts used as file bytes minus summed free space, and NVL makes a file with no free-space row
// count as fully used. It names :tabb twice, so it must be bound by name.
QString TablespaceFilesSql(bool temporaryContents, bool version9OrLater) {
    if (temporaryContents && version9OrLater)
        return QStringLiteral(
            "SELECT d.file_name filename,  v.status status, ROUND((d.bytes / 1024 / 1024), 2) "
            "valall, ROUND(NVL(t.bytes_cached, 0) / 1024 / 1024, 2) valused, 0 fileid, "
            "d.autoextensible exte, d.increment_by incby, d.maxblocks maxblo FROM "
            "sys.dba_temp_files d, v$temp_extent_pool t, v$tempfile v WHERE (t.file_id (+)= "
            "d.file_id) AND (d.tablespace_name = :tabb) AND (d.file_id = v.file#)");
    return QStringLiteral(
        "SELECT /*+ ordered */ d.file_name filename, v.status status, ROUND((d.bytes / 1024 / "
        "1024),2)  valall, NVL(ROUND(((d.bytes - s.bytes) / 1024 / 1024),2), ROUND((d.bytes / "
        "1024 / 1024),2))  valused, d.file_id fileid, d.autoextensible exte, d.increment_by "
        "incby, d.maxblocks maxblo FROM sys.dba_data_files d, v$datafile v, (SELECT file_id, "
        "SUM(bytes) bytes  FROM sys.dba_free_space WHERE tablespace_name = :tabb  GROUP BY "
        "file_id) s WHERE (s.file_id (+)= d.file_id) AND (d.tablespace_name = :tabb) AND "
        "(d.file_name = v.name) ");
}

QString FormatMegabytes(double value) {
    // With 15 significant digits, 1024.0 prints as "1024" and 12.5 as "12.5". Only the '.' is
    // swapped, so a comma locale shows "12,5".
    QString s = QString::number(value, 'g', 15);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".")) s.replace(QLatin1Char('.'), point);
    return s;
}

// Rows of 100 and 50 megabytes in all, with 40 and 35 used, give "Used space 75 M (50%)" and "All
// space 150 M (100%)".
TSpaceTexts SpaceTexts(const QList<TFileSpace>& files) {
    double used = 0, all = 0;
    for (const TFileSpace& f : files) {
        used += f.UsedMb;
        all += f.AllMb;
    }
    double percent = 0;
    if (all > 0) {
        percent = std::nearbyint(used / all * 100.0); // halves to the even neighbour
    } else {
        used = 0;
    }
    TSpaceTexts t;
    t.Used = QStringLiteral("Used space ") + FormatMegabytes(used) + QStringLiteral(" M (") +
             FormatMegabytes(percent) + QStringLiteral("%)");
    t.All = QStringLiteral("All space ") + FormatMegabytes(all) + QStringLiteral(" M (100%)");
    return t;
}

/*
 * Composes the Oracle statement text for the table window's maintenance actions and returns it as
 * strings; nothing here runs a statement. The statements name the table as a double-quoted owner
 * and table through qualified, so a name holding a double quote would break the text, and
 * IsQuotableName lets callers refuse such a name first. The column statements take a ColumnSpec
 * whose Type indexes kTypeNames: sizeText picks the size suffix and tail appends the default and
 * the nullability. ADD and MODIFY differ in which types get a size and in how NOT NULL is stated.
 * CleanDefault works the other way, turning a dictionary default into the editor's text, and
 * ReorganizeScript strings several statements into one script.
 */
#include "objects/tables/tablemaint.h"

#include "core/textconv.h"

namespace TableMaint {

namespace {

// Wraps each part in double quotes and joins them with a dot, so owner A and table B give "A"."B";
// the parts are not escaped, so a quote inside one ends the identifier early.
QString qualified(const QString& owner, const QString& table) {
    return QLatin1Char('"') + owner + QStringLiteral("\".\"") + table + QLatin1Char('"');
}

// Common prefix of the ALTER TABLE statements; each caller appends its clause with a leading
// space.
QString alterHead(const QString& owner, const QString& table) {
    return QStringLiteral("alter table ") + qualified(owner, table);
}

// The designer's type names by code.
const char* const kTypeNames[] = {"INTEGER", "VARCHAR2", "LONG", "DATE",    "NUMBER",
                                  "BLOB",    "RAW",      "LONG RAW", "CLOB", "NCLOB",
                                  "VARCHAR", "CHAR",     "BFILE"};

// A negative code or one past BFILE falls back to VARCHAR2, so an unknown code still yields a type
// name.
QString typeName(int code) {
    if (code >= 0 && code < int(std::size(kTypeNames))) return QLatin1String(kTypeNames[code]);
    return QLatin1String(kTypeNames[1]);
}

// Codes 5, 8 and 9 are BLOB, CLOB and NCLOB in kTypeNames; MODIFY refuses them, and neither path
// gives them a size.
bool isLob(int code) { return code == 5 || code == 8 || code == 9; }

// The size after the type name; modify writes none for INTEGER, LONG, DATE, LONG RAW, BFILE.
QString sizeText(const ColumnSpec& c, bool modify) {
    // NUMBER (code 4) carries precision and scale in both ADD and MODIFY, so Length 10 and Scale 2
    // give (10,2).
    if (c.Type == 4)
        return QStringLiteral("(%1,%2)").arg(c.Length).arg(c.Scale);
    // ADD sizes only VARCHAR2, RAW, VARCHAR, CHAR and codes past the table, while MODIFY sizes
    // everything except the listed types and the LOBs; within the table both agree, so VARCHAR2
    // with length 30 gives (30) either way.
    const bool sized = modify ? !(c.Type == 0 || c.Type == 2 || c.Type == 3 || c.Type == 7 ||
                                  c.Type == 12 || isLob(c.Type))
                              : (c.Type == 1 || c.Type == 6 || c.Type == 10 || c.Type == 11 ||
                                 c.Type > 12);
    return sized ? QStringLiteral("(%1)").arg(c.Length) : QString();
}

// Appends the DEFAULT clause and the nullability to the type text. The type text is tested by
// substring and already holds the size, so VARCHAR2(30) counts as CHAR.
QString tail(const QString& typeText, const ColumnSpec& c, const QString& dateFormat,
             bool modify) {
    QString s = typeText;
    // An empty Default writes no DEFAULT clause at all.
    if (!c.Default.isEmpty()) {
        // Character types quote the default, other non-DATE types write it as it is, as an
        // expression. DATE writes SYSDATE (any case) as it is and wraps any other text in TO_DATE
        // with the session's dateFormat, so the literal is parsed with that format.
        if (typeText.contains(QLatin1String("CHAR")))
            s += QStringLiteral(" DEFAULT ") + QUOTE(c.Default);
        else if (!typeText.contains(QLatin1String("DATE")))
            s += QStringLiteral(" DEFAULT ") + c.Default;
        else if (c.Default.compare(QLatin1String("SYSDATE"), Qt::CaseInsensitive) == 0)
            s += QStringLiteral(" DEFAULT ") + c.Default;
        else
            s += QStringLiteral(" DEFAULT TO_DATE(") + QUOTE(c.Default) + QLatin1Char(',') +
                 QUOTE(dateFormat) + QLatin1Char(')');
    }
    // A modify states nullability only when it changes: Oracle refuses NOT NULL on a column that
    // has it (ORA-01442) and NULL on one that has not (ORA-01451).
    if (c.NotNull && !(modify && c.WasNotNull))
        s += QStringLiteral(" CONSTRAINT NN_") + c.Name + QStringLiteral(" NOT NULL ");
    else if (modify && !c.NotNull && c.WasNotNull)
        s += QStringLiteral(" NULL");
    return s;
}

} // namespace

// With cascade off, the empty third argument leaves a trailing space; ReorganizeScript trims it
// before appending its own clause.
QString DropTable(const QString& owner, const QString& table, bool cascade) {
    return QStringLiteral("DROP TABLE \"%1\".\"%2\" %3")
        .arg(owner, table, cascade ? QStringLiteral(" cascade constraints") : QString());
}

QString TruncateTable(const QString& owner, const QString& table, bool reuseStorage) {
    return QStringLiteral("truncate table \"%1\".\"%2\" %3")
        .arg(owner, table, reuseStorage ? QStringLiteral(" reuse storage") : QString());
}

QString CommentOnTable(const QString& owner, const QString& table, const QString& comment) {
    return QStringLiteral("comment on table ") + qualified(owner, table) + QStringLiteral(" is ") +
           QUOTE(comment);
}

// The options' clause text comes from AnalyzeTail in the shared segment clauses.
QString AnalyzeTable(const QString& owner, const QString& table, const TAnalyzeOptions& options) {
    return QStringLiteral("analyze table ") + qualified(owner, table) + AnalyzeTail(options);
}

QString AllocateExtent(const QString& owner, const QString& table, const QString& dataFile,
                       qint64 size) {
    return alterHead(owner, table) + QStringLiteral(" allocate extent") +
           AllocateExtentOptions(dataFile, size);
}

QString DeallocateUnused(const QString& owner, const QString& table, const QString& unit,
                         qint64 keep) {
    return alterHead(owner, table) + QStringLiteral(" deallocate unused") + DeallocateKeep(unit, keep);
}

QString Logging(const QString& owner, const QString& table, bool logging) {
    return alterHead(owner, table) + (logging ? QStringLiteral(" logging") : QStringLiteral(" nologging"));
}

QString Cache(const QString& owner, const QString& table, bool cache) {
    return alterHead(owner, table) + (cache ? QStringLiteral(" cache") : QStringLiteral(" nocache"));
}

QString Move(const QString& owner, const QString& table, const QString& tablespace) {
    return alterHead(owner, table) + QStringLiteral(" move tablespace \"") + tablespace +
           QLatin1Char('"');
}

QString Rename(const QString& owner, const QString& table, const QString& newName) {
    return alterHead(owner, table) + QStringLiteral(" rename to \"") + newName + QLatin1Char('"');
}

// Written out in full rather than through qualified, giving "owner"."table"."column".
QString ColumnComment(const QString& owner, const QString& table, const QString& column,
                      const QString& comment) {
    return QStringLiteral("COMMENT ON COLUMN \"") + owner + QStringLiteral("\".\"") + table +
           QStringLiteral("\".\"") + column + QStringLiteral("\" IS ") + QUOTE(comment);
}

QString DropColumn(const QString& owner, const QString& table, const QString& column) {
    return alterHead(owner, table) + QStringLiteral(" drop column \"") + column + QLatin1Char('"');
}

// ADD has no earlier nullability to compare, so tail writes the NN_ constraint whenever NotNull is
// set and never writes NULL.
QString AddColumnText(const ColumnSpec& c, const QString& dateFormat) {
    return tail(typeName(c.Type) + sizeText(c, false), c, dateFormat, false);
}

// LOB codes return nullopt so that the caller reports them instead of running anything.
std::optional<QString> ModifyColumnText(const ColumnSpec& c, const QString& dateFormat) {
    if (isLob(c.Type)) return std::nullopt;
    // MODIFY writes INTEGER as INT with no size, while ADD writes INTEGER.
    const QString name = c.Type == 0 ? QStringLiteral("INT") : typeName(c.Type);
    return tail(name + sizeText(c, true), c, dateFormat, true);
}

QString AddColumn(const QString& owner, const QString& table, const ColumnSpec& c,
                  const QString& dateFormat) {
    // A column N of VARCHAR2 with length 20 gives: alter table "O"."T" add ("N" VARCHAR2(20)).
    return QStringLiteral("alter table %1 add (\"%2\" %3)")
        .arg(qualified(owner, table), c.Name, AddColumnText(c, dateFormat));
}

std::optional<QString> ModifyColumn(const QString& owner, const QString& table,
                                    const ColumnSpec& c, const QString& dateFormat) {
    const auto text = ModifyColumnText(c, dateFormat);
    // No statement when ModifyColumnText refused the type.
    if (!text) return std::nullopt;
    return QStringLiteral("alter table %1 modify (\"%2\" %3)")
        .arg(qualified(owner, table), c.Name, *text);
}

// Owner and table go in as QUOTE'd literals, not as quoted identifiers; the (+) outer joins keep
// columns that have no comment row. Length is the precision for NUMBER (1 when null), empty for
// DATE and data_length otherwise, and scale is filled only for NUMBER.
QString StructureSql(const QString& owner, const QString& table) {
    return QStringLiteral(
               "select a.column_name, a.data_type, decode(a.data_type,'NUMBER',"
               "nvl(a.data_precision,1),'DATE','', a.data_length), decode(a.data_type,'NUMBER',"
               "a.data_scale,''), a.nullable, a.data_default, co.comments from all_tab_columns a, "
               "all_col_comments co where a.owner = %1 and a.table_name = %2 and co.owner(+) = "
               "a.owner and co.table_name(+) = a.table_name and co.column_name(+) = "
               "a.column_name order by a.column_id")
        .arg(QUOTE(owner), QUOTE(table));
}

QString CleanDefault(const QString& dictionaryDefault) {
    QString d = dictionaryDefault.trimmed();
    // TO_DATE is matched in any case; the text between the first quote and its closing quote is
    // returned with doubled quotes made single, so TO_DATE('a''b', 'fmt') gives a'b.
    if (d.startsWith(QLatin1String("TO_DATE("), Qt::CaseInsensitive)) {
        // the first argument's literal
        const int open = d.indexOf(QLatin1Char('\''));
        // Without any quote, the trimmed text is returned as it came.
        if (open < 0) return d;
        QString text;
        for (int i = open + 1; i < d.size(); ++i) {
            if (d.at(i) != QLatin1Char('\'')) {
                text += d.at(i);
            } else if (i + 1 < d.size() && d.at(i + 1) == QLatin1Char('\'')) {
                text += QLatin1Char('\'');
                ++i;
            } else {
                break;
            }
        }
        // A literal that never closes returns everything after its opening quote.
        return text;
    }
    // Only a value that both starts and ends with a quote is unquoted, so 'a''b' gives a'b and ''
    // gives an empty string; anything else, such as a function call, stays as it is.
    if (d.size() >= 2 && d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')))
        return d.mid(1, d.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return d;
}

// Each statement ends with a semicolon and a blank line (CRLF twice). The DDL text goes in
// verbatim as the third statement, so the insert back only works if that DDL recreates the table
// under the same owner and name.
QString ReorganizeScript(const QString& owner, const QString& table, const QString& ddl) {
    const QString crlf = QStringLiteral("\r\n");
    // The copy takes the table's name with _NEW appended, in the same owner.
    const QString copy = table + QStringLiteral("_NEW");
    const QString a = QStringLiteral("CREATE TABLE %1 AS (SELECT * FROM %2)")
                          .arg(qualified(owner, copy), qualified(owner, table));
    // Cascade is appended here rather than through DropTable's flag, after trimming the trailing
    // space DropTable leaves.
    const QString b = DropTable(owner, table, false).trimmed() +
                      QStringLiteral(" CASCADE CONSTRAINTS");
    const QString c = QStringLiteral("INSERT INTO %1 (SELECT * FROM %2)")
                          .arg(qualified(owner, table), qualified(owner, copy));
    const QString e = DropTable(owner, copy, false).trimmed() +
                      QStringLiteral(" CASCADE CONSTRAINTS");
    // The copy holds the only rows until the insert has gone through, so its drop is left to the
    // user.
    return a + QLatin1Char(';') + crlf + crlf + b + QLatin1Char(';') + crlf + crlf + ddl +
           QLatin1Char(';') + crlf + crlf + c + QLatin1Char(';') + crlf + crlf +
           QStringLiteral("-- Check that both tables hold the same rows, then drop the copy:") +
           crlf + QStringLiteral("-- ") + e + QLatin1Char(';');
}

// Only the double quote is rejected; an empty name passes this check.
bool IsQuotableName(const QString& name) {
    return !name.contains(QLatin1Char('"'));
}

} // namespace TableMaint

// The dictionary statements the program sends, word for word with their values filled in for
// the demo schemas, run on a DBA connection and on normal ones; each row checks what the program
// reads from the result (columns by position, value conventions, the order it relies on).
// Texts the managers build come from their builders; the others are composed only inside windows
// and are copied here as those windows send them.
#include "core/managers/code.h"
#include "core/managers/constraints.h"
#include "core/managers/datafiles.h"
#include "core/managers/indexes.h"
#include "core/managers/profiles.h"
#include "core/managers/redologs.h"
#include "core/managers/tables.h"
#include "core/managers/tablespaces.h"
#include "core/managers/triggers.h"
#include "core/managers/views.h"
#include "core/orabase.h"
#include "core/textconv.h"
#include "template_runner.h"

#include <QtTest>

#include <algorithm>
#include <map>

using namespace orv::engine;
using namespace orv::engine::test;
using namespace orv::engine::test::templates;

namespace {

// ---- statement texts, from the managers' builders

// The builders pick their column lists by the server's version.
const QString kVersion = QString::fromLatin1(kServerVersion);

// Converts a builder's QString to the std::string that the row tables hold. QString::toStdString
// encodes as UTF-8, so texts made only of ASCII characters pass through byte for byte.
std::string text(const QString& sql) {
    return sql.toStdString();
}

// Built once, when this file's constants are initialised, with the DBA flag set and an empty
// second argument. The same text is sent on the Sys, Hr and Auditor connections, so the rows
// compare what each privilege level gets back from one statement.
const std::string kLoadUsersDba = text(TOUsers::LoadUsersSql(true, QString()));
// Carries no owner or table. Every row that sends it supplies them through the powner and ptable
// binds, so one text serves the HR, OE and SHOP tables below.
const std::string kQTabConstr = text(TOTables::DdlConstraintsSql());

// An empty owner gives the cross-owner listing and a name such as "HR" gives a single owner. The
// rows show the first returning the tables of HR, OE and SYS that Hr can see, and the second
// returning one owner's tables only.
std::string loadTables(const QString& owner) {
    return text(TOTables::LoadTablesSql(owner));
}

// The version defaults to the server version under test. Passing "8.1.7.0.0" makes the builder
// produce another select list, which one row checks against the ORDERS table.
std::string loadConstraints(const QString& owner, const QString& table,
                            const QString& version = kVersion) {
    return text(TOConstraints::LoadConstraintsSql(version, owner, table));
}

// Same owner convention as loadTables. "HR" lists HR's 13 indexes, and an empty owner adds the
// granted OE key, for 14 rows.
std::string loadIndexes(const QString& owner) {
    return text(TOIndexes::LoadIndexesSql(owner));
}

// The ordered flag defaults to false, and only the package rows pass true. The type string goes to
// the builder as given, e.g. "PROCEDURE", "FUNCTION" or "PACKAGE".
std::string loadCode(const QString& type, const QString& owner, bool ordered = false) {
    return text(TOSourceManager::LoadSourcesSql(type, owner, ordered));
}

// Package bodies have a builder of their own. The OE row shows a package without a body coming
// back as a marker row with 99 in the first column rather than being left out.
std::string loadPackageBodies(const QString& owner) {
    return text(TOPackages::LoadPackageBodiesSql(owner));
}

// Same owner convention: "OE" gives that owner's views, and an empty owner gives the views the
// connection can see.
std::string loadViews(const QString& owner) {
    return text(TOViews::LoadViewsSql(owner));
}

// The builder's flag is true only for Sys, so the Auditor and Hr connections both get the text
// meant for a normal connection.
std::string loadTriggers(Conn c, const QString& owner) {
    return text(TOTriggers::LoadTriggersSql(c == Sys, owner));
}

// Both flags go straight to the builder. The rows bind (false, false) with powner only. They bind
// (true, true) and (false, true) with powner and ptable both.
std::string storageDefaults(bool partitioned, bool forTable) {
    return text(TOTables::StorageDefaultsSql(partitioned, forTable));
}

// Reads kVersion, which is defined further up. Constants in one file are initialised in order of
// definition, so kVersion must stay above these two lines.
const std::string kLoadTablespaces = text(TOTablespaces::LoadTablespacesSql(kVersion));
const std::string kLoadRedologs = text(TORedologs::LoadRedologsSql(kVersion));

// ---- statement texts the managers do not build: windows compose them, copied as they send them

const std::string kQTabCol = "select a.column_name, a.data_type, \n"
                             "decode(a.data_type,'NUMBER','('||nvl(to_char(a.data_precision),'*')"
                             "||','||nvl(a.data_scale,0)||')','DATE','',\n"
                             "'BLOB','',\n"
                             "'CLOB','',\n"
                             "'NCLOB','',\n"
                             "'LONG','','('||a.data_length||')'),\n"
                             "a.data_default\n"
                             " from all_tab_columns a \n"
                             " where a.owner = :powner and a.table_name = :ptable\n"
                             " order by a.column_id";

// Composes the structure query with owner and table spliced between single quotes. For NUMBER the
// third column is the precision, or 1 when there is none, and the fourth is the scale. DATE yields
// an empty string, which the server returns as null, and other types yield their length;
// REGIONS.REGION_ID therefore reads 1|<null>. Constraints and comments are outer joins, so a
// column with two constraints gives two rows, which is why one row checks only the order of runs.
std::string fillStructure(const std::string& o, const std::string& t) {
    return "select a.column_name, a.data_type,decode(a.data_type,'NUMBER',nvl(a.data_precision,1),"
           "'DATE','', a.data_length), decode (a.data_type,'NUMBER',a.data_scale,''), "
           "c.search_condition,a.data_default, co.comments, c.constraint_type from "
           "all_tab_columns a, (select c.constraint_type, cc.column_name, cc.owner, "
           "cc.table_name, c.search_condition  from all_cons_columns cc, all_constraints c where "
           "cc.owner = '" +
           o + "' and cc.constraint_name=c.constraint_name) c, (select owner,table_name, "
               "column_name, comments from all_col_comments a where a.owner = '" +
           o + "' and a.table_name = '" + t + "') co where a.owner = '" + o +
           "' and a.table_name = '" + t +
           "' and c.column_name(+) = a.column_name and a.owner= c.owner(+) and a.table_name= "
           "c.table_name(+) and a.owner =co.owner(+) and a.table_name = co.table_name(+) and "
           "co.column_name(+)= a.column_name order by a.column_id";
}

// Thirty columns in a fixed order that the program reads by position, ending with GLOBAL_STATS and
// ordered by partition position. Owner and table are spliced in as quoted literals; the OE row
// reads high-value lengths 35, 35 and 8 for positions 1 to 3.
std::string loadPartitions(const std::string& o, const std::string& t) {
    return "select p.PARTITION_NAME, p.TABLE_OWNER, p.TABLE_NAME, p.SUBPARTITION_COUNT, "
           "p.HIGH_VALUE,p.HIGH_VALUE_LENGTH, p.PARTITION_POSITION, p.TABLESPACE_NAME, "
           "p.PCT_FREE, p.PCT_USED, p.INI_TRANS, p.MAX_TRANS, p.INITIAL_EXTENT, p.NEXT_EXTENT, "
           "p.MIN_EXTENT, p.MAX_EXTENT, p.PCT_INCREASE, p.FREELISTS, p.FREELIST_GROUPS, "
           "p.LOGGING, p.NUM_ROWS, p.BLOCKS, p.EMPTY_BLOCKS, p.AVG_SPACE, p.CHAIN_CNT, "
           "p.AVG_ROW_LEN, p.SAMPLE_SIZE, p.LAST_ANALYZED, p.BUFFER_POOL, p.GLOBAL_STATS from "
           "all_tab_partitions p where p.TABLE_OWNER = '" +
           o + "' and p.TABLE_NAME = '" + t + "' order by p.partition_position";
}

// Outer-joins the expression view on index name and owner. Plain key columns therefore come back
// with a null expression, and a function-based column comes back with its expression text. The
// text has no ORDER BY.
std::string indexDdl(const std::string& o, const std::string& i) {
    return "select a.table_name, a.column_name, e.column_expression from all_ind_columns a, "
           "all_ind_expressions e where a.index_name = e.index_name(+) and a.index_owner = "
           "e.index_owner(+) and a.index_owner = '" +
           o + "' and a.index_name = '" + i + "'";
}

// Takes extents from the owner's default tablespace and the other numbers from the dba_indexes
// row. The NVLs turn a missing next extent into 1 and a missing increase into 0, as in
// 65536|1|...|0. The rows show Sys and Auditor reading it while Hr gets error 942.
std::string indexStorage(const std::string& o, const std::string& i) {
    return "select tb.pct_free, tb.ini_trans,tb.max_trans, t.initial_extent, "
           "nvl(t.next_extent,1), t.min_extents, t.max_extents, nvl(t.pct_increase,0), "
           "tb.freelists, tb.freelist_groups, tb.buffer_pool from dba_tablespaces t, dba_users "
           "u, dba_indexes tb where u.username = tb.owner and t.tablespace_name = "
           "u.default_tablespace and u.username = '" +
           o + "' and tb.index_name = '" + i + "'";
}

// Pairs the index column position with the table's column_id. Each result row therefore carries
// the type of whichever table column has that number. The expression view is outer-joined on index
// name and position, and rows come out in index position order.
std::string indexColumns(const std::string& o, const std::string& t, const std::string& i) {
    return "select ali.column_name, a.data_type,decode(a.data_type,'NUMBER',a.data_precision,"
           "'DATE','', a.data_length), decode (a.data_type,'NUMBER',a.data_scale,''), "
           "e.column_expression from all_tab_columns a, all_ind_columns ali, all_ind_expressions "
           "e where a.owner = '" +
           o + "' and a.table_name = '" + t + "' and ali.index_name = '" + i +
           "' and ali.table_name = a.table_name and ali.index_owner = a.owner and "
           "ali.column_position = a.column_id and e.index_name(+) = ali.index_name and "
           "e.column_position(+) = ali.column_position order by ali.column_position ";
}

// Read after the row runs analyze ... validate structure: EMP_NAME_IX then gives 160 leaf rows in
// column 1 and 30 distinct keys in column 5. The Auditor row runs no validation and gets no rows.
const std::string kValidateReport =
    "select a.height, a.lf_rows, a.lf_blks, a.lf_rows_len, a.lf_blk_len,\na.distinct_keys, "
    "a.most_repeated_key, a.btree_space, a.used_space, a.rows_per_key\nfrom index_stats a";

// Selects the text lines of one object by owner, type and name. The text has no ORDER BY, and the
// rows named for line order compare the lines as they come back.
std::string source(const std::string& o, const std::string& type, const std::string& n) {
    return "select s.text from {P}source s where s.owner = '" + o + "' and s.type = '" + type +
           "' and s.name = '" + n + "'";
}

std::string tableDependencies(const std::string& o, const std::string& t) {
    return "select t.OWNER||'.'||t.TRIGGER_NAME, 'T' from {P}triggers t where t.TABLE_NAME = '" +
           t + "' and t.TABLE_OWNER = '" + o +
           "' union all select i.OWNER||'.'||i.INDEX_NAME, 'I' from {P}indexes i where "
           "i.TABLE_NAME = '" +
           t + "' and i.TABLE_OWNER = '" + o +
           "'union all select t.OWNER||'.'||t.NAME, 'V' from  all_dependencies t where t.TYPE = "
           "'VIEW' and t.REFERENCED_NAME = '" +
           t + "' and t.REFERENCED_OWNER = '" + o + "'";
}

// ---- checkers for what the program relies on beyond plain rows

// Rows of one constraint come together and there are as many as the count column says
// (the table DDL consumes them in groups of that size).
std::string constraintGroups(const Result& r) {
    // Walks the result in runs. The constraint name is the head of column 0 up to and including
    // its closing quote, e.g. CONSTRAINT "ORDER_ITEMS_PK" out of CONSTRAINT "ORDER_ITEMS_PK"
    // PRIMARY KEY("ORDER_ID"). The set records each name that opens a run, so a name that opens a
    // second run means its rows were split.
    std::set<std::string> done;
    size_t i = 0;
    while (i < r.values.size()) {
        const std::string head = r.cell(i, 0);
        const std::string name = head.substr(0, head.find("\" ") + 1);
        if (!done.insert(name).second) return "rows of " + name + " are not together";
        // Column 2 gives the group size, and the inner loop consumes exactly that many rows, each
        // starting with the same name. For ORDER_ITEMS_PK the count is 2, so the ORDER_ID and
        // LINE_ITEM_ID rows are both consumed before the next name. A count of 0 consumes nothing,
        // so the same name is read again and reported as not together.
        const auto size = std::stoul(r.cell(i, 2));
        for (size_t k = 0; k < size; ++k, ++i)
            if (i >= r.values.size() || r.cell(i, 0).rfind(name, 0) != 0)
                return "group of " + name + " is not " + std::to_string(size) + " rows";
    }
    // An empty result is a failure of its own, so a table whose constraints the connection cannot
    // see does not pass.
    return done.empty() ? "no rows" : "";
}

// The column names in column order, each once: the rows of one column come together.
std::function<std::string(const Result&)> columnRuns(const std::string& names) {
    // Collapses consecutive equal values of column 0 and joins the run heads with |, so a column
    // whose rows were split appears twice. For rows A, A, B, A the result is A|B|A, which does not
    // match A|B.
    return [names](const Result& r) -> std::string {
        std::string got, last;
        for (size_t i = 0; i < r.values.size(); ++i)
            if (r.cell(i, 0) != last) {
                last = r.cell(i, 0);
                got += (got.empty() ? "" : "|") + last;
            }
        return got == names ? std::string() : "expected " + names + ", got " + got;
    };
}

// n rows, sorted by the text of column c (non-decreasing).
std::function<std::string(const Result&)> sortedBy(int c, size_t n) {
    // Checks the row count first, then that column c never decreases from one row to the next. The
    // comparison is on cell text, so numbers compare as strings: "10" sorts before "9".
    return [c, n](const Result& r) -> std::string {
        if (r.values.size() != n) return std::to_string(r.values.size()) + " rows";
        for (size_t i = 1; i < r.values.size(); ++i)
            if (r.cell(i, c) < r.cell(i - 1, c)) return "not in order at row " + std::to_string(i);
        return {};
    };
}

// Built on the first call and kept in a function-local static, so connection_data and connection
// index the same vector: the int that addRows stores is looked up again by runRow. Each row gives
// a name, a connection, the statement and the expected result. Some rows add binds, and some add
// statements that the row's name says are run first.
const std::vector<Row>& connectionRows() {
    // Worked cases for kQTabCol's DECODE: NUMBER with precision 6 and scale 0 gives (6,0). A
    // NUMBER with neither, such as REGION_ID, gives (*,0) through the two NVLs. FLOAT has length
    // 22, so it gives (22). DATE, LONG, CLOB and BLOB give an empty string, which comes back null.
    // Bound charset ids 1 and 31 map to names, and 60 yields null.
    static const std::vector<Row> t = {
        {"load users", Sys, kLoadUsersDba,
         rowsOf({"HR", "OE", "SYS", "SYSTEM"},
                "HR|USERS|TEMP|OPEN|DEFAULT\nOE|USERS|TEMP|EXPIRED & LOCKED|DEFAULT\n"
                "SYS|SYSTEM|TEMP|OPEN|DEFAULT\nSYSTEM|SYSTEM|TEMP|OPEN|DEFAULT",
                {0, 1, 2, 4, 5})},
        {"load users", Hr, kLoadUsersDba, error(942)},
        {"load users", Auditor, kLoadUsersDba, contains("HR|USERS|TEMP", {0, 1, 2})},
        // no creation date (the program takes today) and an open account
        {"load users of a normal connection", Hr, text(TOUsers::LoadUsersSql(false, "hr")),
         rows("HR|<null>|<null>|<null>|OPEN|<null>")},
        {"load roles", Sys, text(TORoles::LoadRolesSql()),
         contains("CONNECT|NO\nRESOURCE|NO\nDBA|NO")},
        {"load roles", Hr, text(TORoles::LoadRolesSql()), error(942)},
        {"load roles", Auditor, text(TORoles::LoadRolesSql()), contains("CONNECT|NO\nDBA|NO")},
        {"charset name of id 1",
         Hr,
         "select nls_charset_name(:aa) from dual",
         rows("US7ASCII"),
         {{"aa", Value(1)}}},
        {"charset name of id 31",
         Hr,
         "select nls_charset_name(:aa) from dual",
         rows("WE8ISO8859P1"),
         {{"aa", Value(31)}}},
        {"charset name of an unused id",
         Hr,
         "select nls_charset_name(:aa) from dual",
         rows("<null>"),
         {{"aa", Value(60)}}},
        // assistant panel
        {"host dump directories", Sys, text(HostDumpDirsSql()),
         custom([](const Result& r) -> std::string {
             // Exactly one row whose first two columns are both non-null. The values depend on the
             // host, so only their presence is checked.
             if (r.values.size() != 1) return "rows: " + std::to_string(r.values.size());
             return r.values[0][0].isNull() || r.values[0][1].isNull() ? "a dump directory is null"
                                                                       : "";
         })},
        {"host dump directories", Hr, text(HostDumpDirsSql()), error(942)},
        {"object info of a package", Hr,
         "select object_id, object_type, created, last_ddl_time, status from all_objects where "
         "owner = 'HR' and object_name = 'EMP_ADMIN'",
         set("PACKAGE|VALID\nPACKAGE BODY|VALID", {1, 4})},
        {"object info of a granted table", Hr,
         "select object_id, object_type, created, last_ddl_time, status from all_objects where "
         "owner = 'OE' and object_name = 'CUSTOMERS'",
         rows("TABLE|VALID", {1, 4})},
        {"object info of a table not granted", Hr,
         "select object_id, object_type, created, last_ddl_time, status from all_objects where "
         "owner = 'OE' and object_name = 'ORDERS'",
         rows("")},
        {"object info of an invalid view", Sys,
         "select object_id, object_type, created, last_ddl_time, status from all_objects where "
         "owner = 'OE' and object_name = 'OLD_PROMOTIONS'",
         rows("VIEW|INVALID", {1, 4})},
        {"instance info", Sys,
         "select instance_name, host_name, version, startup_time, archiver from v$instance",
         custom([](const Result& r) -> std::string {
             // The version is compared exactly. Column 3 must hold variant alternative 4, the one
             // these checks treat as a date, and the archiver column must be one of three states.
             if (r.values.size() != 1) return "rows: " + std::to_string(r.values.size());
             if (r.cell(0, 2) != "10.2.0.1.0") return "version " + r.cell(0, 2);
             if (r.values[0][3].v.index() != 4) return "startup time is not a date";
             const auto a = r.cell(0, 4);
             return a == "STARTED" || a == "STOPPED" || a == "FAILED" ? "" : "archiver " + a;
         })},
        {"instance info", Hr,
         "select instance_name, host_name, version, startup_time, archiver from v$instance",
         error(942)},
        {"columns of a table",
         Hr,
         kQTabCol,
         rows("EMPLOYEE_ID|NUMBER|(6,0)\nFIRST_NAME|VARCHAR2|(20)\nLAST_NAME|VARCHAR2|(25)\n"
              "EMAIL|VARCHAR2|(25)\nPHONE_NUMBER|VARCHAR2|(20)\nHIRE_DATE|DATE|<null>\n"
              "JOB_ID|VARCHAR2|(10)\nSALARY|NUMBER|(8,2)\nCOMMISSION_PCT|NUMBER|(2,2)\n"
              "MANAGER_ID|NUMBER|(6,0)\nDEPARTMENT_ID|NUMBER|(4,0)",
              {0, 1, 2}),
         {{"powner", Value("HR")}, {"ptable", Value("EMPLOYEES")}}},
        {"columns of a table with a plain NUMBER and a CHAR",
         Hr,
         kQTabCol,
         rows("COUNTRY_ID|CHAR|(2)|<null>\nCOUNTRY_NAME|VARCHAR2|(40)|<null>\n"
              "REGION_ID|NUMBER|(*,0)|<null>"),
         {{"powner", Value("HR")}, {"ptable", Value("COUNTRIES")}}},
        {"columns of a view",
         Sys,
         kQTabCol,
         rows("CUSTOMER_ID|NUMBER|(6,0)\nCUST_LAST_NAME|VARCHAR2|(20)\nORDERS|NUMBER|(*,0)\n"
              "TOTAL|NUMBER|(*,0)",
              {0, 1, 2}),
         {{"powner", Value("OE")}, {"ptable", Value("CUSTOMER_TOTALS")}}},
        {"columns of each type",
         Sys,
         kQTabCol,
         rows("I|NUMBER|(*,0)\nS|NUMBER|(*,0)\nV|VARCHAR2|(10)\nC|CHAR|(3)\nF|FLOAT|(22)\n"
              "R|RAW|(16)\nD|DATE|<null>\nL|LONG|<null>\nCL|CLOB|<null>\nB|BLOB|<null>\n"
              "N|NUMBER|(5,2)\nZ|NUMBER|(*,0)\nP|NUMBER|(6,0)",
              {0, 1, 2}),
         {{"powner", Value("SHOP")}, {"ptable", Value("KINDS")}}},
        {"columns of a table not granted",
         Hr,
         kQTabCol,
         rows(""),
         {{"powner", Value("OE")}, {"ptable", Value("ORDERS")}}},
    };
    return t;
}


const std::vector<Row>& editorRows() {
    // Names are matched as typed, so the lower-case raise_salary returns nothing. For
    // ANNUAL_SALARY the ARGUMENT_NAME is not null filter leaves a single argument. Package members
    // are listed through trim(package_name), and Auditor gets none of them.
    static const std::vector<Row> t = {
        {"default query", Hr, "SELECT * FROM \"HR\".\"REGIONS\"",
         set("1|Europe\n2|Americas\n3|Asia\n4|Middle East and Africa")},
        {"default query on a table not granted", Hr, "SELECT * FROM \"OE\".\"ORDERS\"", error(942)},
        {"view as query", Sys, "SELECT  * FROM \"OE\".\"CUSTOMER_TOTALS\"",
         columns("CUSTOMER_ID|CUST_LAST_NAME|ORDERS|TOTAL")},
        {"view as query", Hr, "SELECT  * FROM \"HR\".\"EMP_DETAILS_VIEW\"",
         custom([](const Result& r) -> std::string {
             // The whole HR view is checked by shape only: 160 rows of 16 columns, with no data
             // compared.
             return r.values.size() == 160 && r.names.size() == 16
                        ? ""
                        : std::to_string(r.values.size()) + " rows of " +
                              std::to_string(r.names.size()) + " columns";
         })},
        // table-data mode edits single rows addressed by ROWID
        {"row addressed by its ROWID", Hr,
         "select region_name from \"HR\".\"REGIONS\" where "
         "rowid = (select rowid from \"HR\".\"REGIONS\" where "
         "region_id = 3)",
         rows("Asia")},
        {"procedure arguments", Hr,
         "select a.ARGUMENT_NAME, a.IN_OUT, a.PLS_TYPE from all_arguments a where a.ARGUMENT_NAME "
         "is not null and a.OWNER = 'HR' and a.OBJECT_NAME = 'RAISE_SALARY' order by a.position ",
         rows("P_EMPLOYEE_ID|IN|NUMBER\nP_PCT|IN|NUMBER")},
        {"function arguments leave out the result", Sys,
         "select a.ARGUMENT_NAME, a.IN_OUT, a.PLS_TYPE from all_arguments a where a.ARGUMENT_NAME "
         "is not null and a.OWNER = 'HR' and a.OBJECT_NAME = 'ANNUAL_SALARY' order by a.position ",
         rows("P_EMPLOYEE_ID|IN|NUMBER")},
        {"arguments of a name as typed", Hr,
         "select a.ARGUMENT_NAME, a.IN_OUT, a.PLS_TYPE from all_arguments a where a.ARGUMENT_NAME "
         "is not null and a.OWNER = 'HR' and a.OBJECT_NAME = 'raise_salary' order by a.position ",
         rows("")},
        {"package members", Hr,
         "select distinct object_name, owner from all_arguments where trim(package_name) = "
         "'EMP_ADMIN'",
         set("FIRE|HR\nHEADCOUNT|HR\nHIRE|HR")},
        {"package members", Auditor,
         "select distinct object_name, owner from all_arguments where trim(package_name) = "
         "'EMP_ADMIN'",
         rows("")},
        {"columns of a table by name", Hr, text(TOTables::ColumnsOfTableSql("CUSTOMERS")),
         rows("CREDIT_LIMIT|OE|CUSTOMERS\nCUSTOMER_ID|OE|CUSTOMERS\nCUST_EMAIL|OE|CUSTOMERS\n"
              "CUST_FIRST_NAME|OE|CUSTOMERS\nCUST_LAST_NAME|OE|CUSTOMERS\n"
              "NLS_TERRITORY|OE|CUSTOMERS")},
        {"columns of a table by name", Auditor, text(TOTables::ColumnsOfTableSql("CUSTOMERS")),
         rows("")},
    };
    return t;
}

const std::vector<Row>& tableRows() {
    // After delete statistics, JOBS reads null in columns 12 and 17 and -1 in 20 to 22. Storage
    // defaults show pct_used 40 for a new table but null for EMPLOYEES. Inserting 1.5, -2.5, 2.5
    // and 99999.5 into scale-0 columns reads back 2, -3, 3 and 100000, and 1.254 into NUMBER(5,2)
    // reads 1.25. CACHE is stored padded, so it comes back as "    N".
    static const std::vector<Row> t = {
        {"load tables", Hr, loadTables(""),
         rows("COUNTRIES|HR\nCUSTOMERS|OE\nDEPARTMENTS|HR\nEMPLOYEES|HR\nEMP_AUDIT|HR\n"
              "JOBS|HR\nLOCATIONS|HR\nPLAN_TABLE$|SYS\nREGIONS|HR",
              {0, 1})},
        {"load tables of an owner", Sys, loadTables("HR"),
         // name, tablespace, pct_free, pct_used (none in an automatically managed tablespace),
         // logging, num_rows, cache, partitioned, temporary, sample size, blocks
         rowsOf({"EMPLOYEES", "EMP_AUDIT"},
                "EMPLOYEES|USERS|10|<null>|Y|<null>|N|N|N|-1|-1\n"
                "EMP_AUDIT|<null>|<null>|<null>|<null>|<null>|N|Y|N|-1|-1",
                {0, 2, 4, 5, 11, 12, 16, 18, 19, 20, 21})},
        {"load tables after analyze",
         Hr,
         loadTables("HR"),
         custom([](const Result& r) -> std::string {
             // Only the JOBS row is examined. lines({12, 20}) joins those two columns with |, so
             // "12|12" means 12 rows and a sample of 12.
             for (size_t i = 0; i < r.values.size(); ++i) {
                 if (r.cell(i, 0) != "JOBS") continue;
                 // rows, sample size, blocks, empty blocks; the date of the analysis
                 if (r.lines({12, 20})[i] != "12|12" || r.cell(i, 21) == "-1" ||
                     r.cell(i, 22) == "-1" || r.values[i][17].v.index() != 4)
                     return r.lines()[i];
                 return {};
             }
             // Reached only when the listing has no JOBS row at all.
             return "no JOBS";
         }),
         {},
         {"analyze table \"HR\".\"JOBS\" compute statistics"}},
        {"load tables after delete statistics",
         Sys,
         loadTables("HR"),
         rowsOf({"JOBS"}, "JOBS|<null>|<null>|-1|-1|-1", {0, 12, 17, 20, 21, 22}),
         {},
         {"analyze table \"HR\".\"JOBS\" compute statistics",
          "analyze table \"HR\".\"JOBS\" delete statistics"}},
        {"storage defaults of a new table", Sys, storageDefaults(false, false),
         rows("10|40|1|255|65536|1|1|2147483645|0|1|1|DEFAULT"), {{"powner", Value("HR")}}},
        {"storage defaults of a new table", Hr, storageDefaults(false, false), error(942),
         {{"powner", Value("HR")}}},
        {"storage defaults of a partitioned table", Hr, storageDefaults(true, true),
         rows("10|40|1|255"), {{"powner", Value("HR")}, {"ptable", Value("EMP_AUDIT")}}},
        {"storage defaults of a table", Auditor, storageDefaults(false, true),
         rows("10|<null>|1|255|65536|1|1|2147483645|0|1|1|DEFAULT"),
         {{"powner", Value("HR")}, {"ptable", Value("EMPLOYEES")}}},
        {"table DDL constraints",
         Hr,
         kQTabConstr,
         contains("CONSTRAINT \"EMP_EMP_ID_PK\" PRIMARY KEY(\"EMPLOYEE_ID\")|<null>|1|EMPLOYEE_ID|"
                  "<null>|P|<null>|<null>|<null>\n"
                  "CONSTRAINT \"EMP_LAST_NAME_NN\" CHECK|\"LAST_NAME\" IS NOT NULL|1|LAST_NAME|"
                  "<null>|C|<null>|<null>|<null>\n"
                  "CONSTRAINT \"EMP_SALARY_MIN\" CHECK|salary > 0|1|SALARY|<null>|C|<null>|<null>|"
                  "<null>\n"
                  "CONSTRAINT \"EMP_EMAIL_UK\" UNIQUE(\"EMAIL\")|<null>|1|EMAIL|<null>|U|<null>|"
                  "<null>|<null>\n"
                  "CONSTRAINT \"EMP_DEPT_FK\" FOREIGN KEY(|<null>|1|DEPARTMENT_ID|DEPARTMENT_ID|R|"
                  "HR|DEPARTMENTS|NO ACTION\n"
                  "CONSTRAINT \"EMP_MANAGER_FK\" FOREIGN KEY(|<null>|1|MANAGER_ID|EMPLOYEE_ID|R|"
                  "HR|EMPLOYEES|NO ACTION"),
         {{"powner", Value("HR")}, {"ptable", Value("EMPLOYEES")}}},
        {"table DDL constraints come in groups",
         Sys,
         kQTabConstr,
         custom(constraintGroups),
         {{"powner", Value("OE")}, {"ptable", Value("ORDER_ITEMS")}}},
        {"table DDL constraints of a composite key",
         Sys,
         kQTabConstr,
         contains("CONSTRAINT \"ORDER_ITEMS_PK\" PRIMARY KEY(\"ORDER_ID\")|2|ORDER_ID\n"
                  "CONSTRAINT \"ORDER_ITEMS_PK\" PRIMARY KEY(\"LINE_ITEM_ID\")|2|LINE_ITEM_ID\n"
                  "CONSTRAINT \"ORDER_ITEMS_PRODUCT_ID_FK\" FOREIGN KEY(|1|PRODUCT_ID",
                  {0, 2, 3}),
         {{"powner", Value("OE")}, {"ptable", Value("ORDER_ITEMS")}}},
        // local and referenced columns paired by position, in key order, all in one group
        {"table DDL constraints of a two-column foreign key",
         Sys,
         kQTabConstr,
         custom([](const Result& r) -> std::string {
             // Runs the group check first, so the pairs below are read from rows already known to
             // be contiguous and sized by column 2.
             if (auto bad = constraintGroups(r); !bad.empty()) return bad;
             std::vector<std::string> pairs;
             for (size_t i = 0; i < r.values.size(); ++i)
                 if (r.cell(i, 5) == "R") {
                     // Every referencing row must carry the same head, a null condition, count 2,
                     // and SHOP and GRADES as the referenced owner and table. Columns 3 and 4 hold
                     // the local and the referenced column.
                     if (r.lines({0, 1, 2, 6, 7})[i] !=
                         "CONSTRAINT \"ASSIGN_GRADE_FK\" FOREIGN KEY(|<null>|2|SHOP|GRADES")
                         return r.lines()[i];
                     pairs.push_back(r.cell(i, 3) + ">" + r.cell(i, 4));
                 }
             // Order matters: the JOB_ID pair must come before the GRADE pair. The message gives
             // only the number of pairs found.
             return pairs == std::vector<std::string>{"JOB_ID>JOB_ID", "GRADE>GRADE"}
                        ? ""
                        : "pairs: " + std::to_string(pairs.size());
         }),
         {{"powner", Value("SHOP")}, {"ptable", Value("ASSIGNMENTS")}}},
        {"table DDL constraints of a granted table",
         Hr,
         kQTabConstr,
         contains("CONSTRAINT \"CUSTOMERS_PK\" PRIMARY KEY(\"CUSTOMER_ID\")|1|CUSTOMER_ID\n"
                  "CONSTRAINT \"CUST_LNAME_NN\" CHECK|1|CUST_LAST_NAME",
                  {0, 2, 3}),
         {{"powner", Value("OE")}, {"ptable", Value("CUSTOMERS")}}},
        {"table DDL constraints of a table not granted",
         Hr,
         kQTabConstr,
         rows(""),
         {{"powner", Value("OE")}, {"ptable", Value("ORDERS")}}},
        {"table DDL partitions", Hr, text(TOTables::PartitionSql()),
         custom([](const Result& r) -> std::string {
             // Expects four partitions, each with AUDIT_ID, HASH and a null in columns 0, 2 and 4.
             // Column 3 must read 1, 2, 3, 4 in turn, which is how the ordering by position is
             // checked.
             if (r.values.size() != 4) return "rows: " + std::to_string(r.values.size());
             for (size_t i = 0; i < 4; ++i) {
                 if (r.lines({0, 2, 4})[i] != "AUDIT_ID|HASH|<null>") return r.lines()[i];
                 if (r.cell(i, 3) != std::to_string(i + 1)) return "not ordered by position";
             }
             return {};
         }),
         {{"powner", Value("HR")}, {"ptable", Value("EMP_AUDIT")}}},
        {"table comment", Hr, text(TOTables::TableCommentSql("HR", "EMPLOYEES")),
         rows("Employees of the company, with their job, salary and manager")},
        {"table comment of a table without one", Hr,
         text(TOTables::TableCommentSql("HR", "REGIONS")), rows("<null>")},
        {"table columns by name", Hr, text(TOTables::TableColumnsSql("HR", "COUNTRIES")),
         rows("COUNTRY_ID|CHAR|2|<null>|N\nCOUNTRY_NAME|VARCHAR2|40|<null>|Y\n"
              "REGION_ID|NUMBER|<null>|<null>|Y")},
        {"table columns by name, NOT NULL and scale", Hr,
         text(TOTables::TableColumnsSql("HR", "JOBS")),
         rows("JOB_ID|VARCHAR2|10|<null>|N\nJOB_TITLE|VARCHAR2|35|<null>|N\n"
              "MAX_SALARY|NUMBER|6|0|Y\nMIN_SALARY|NUMBER|6|0|Y")},
        // the sizes behind the templates' DECODEs
        {"column sizes of each type", Sys,
         "select column_name, data_type, data_length, data_precision, data_scale from "
         "all_tab_columns where owner = 'SHOP' and table_name = 'KINDS' order by column_id",
         rows("I|NUMBER|22|<null>|0\nS|NUMBER|22|<null>|0\nV|VARCHAR2|10|<null>|<null>\n"
              "C|CHAR|3|<null>|<null>\nF|FLOAT|22|126|<null>\nR|RAW|16|<null>|<null>\n"
              "D|DATE|7|<null>|<null>\nL|LONG|0|<null>|<null>\nCL|CLOB|4000|<null>|<null>\n"
              "B|BLOB|4000|<null>|<null>\nN|NUMBER|22|5|2\nZ|NUMBER|22|<null>|0\n"
              "P|NUMBER|22|6|0")},
        // columns with a scale of 0 keep whole numbers
        {"whole-number columns round",
         Sys,
         "select i, s, z, p, n from shop.kinds",
         rows("2|-3|3|100000|1.25"),
         {},
         {"insert into shop.kinds (i, s, z, p, n) values (1.5, -2.5, 2.5, 99999.5, 1.254)"}},
        {"table flags as stored", Hr,
         "select logging, cache, temporary, partitioned from all_tables where owner = 'HR' and "
         "table_name = 'JOBS'",
         rows("YES|    N|N|NO")},
        {"plan table lookup", Hr,
         "select count(1) from {P}tables where owner ='HR' and table_name ='PLAN_TABLE'",
         rows("0")},
        {"plan table lookup", Sys,
         "select count(1) from {P}tables where owner ='HR' and table_name ='EMPLOYEES'", rows("1")},
        {"structure", Hr, fillStructure("HR", "REGIONS"),
         rows("REGION_ID|NUMBER|1|<null>|<null>|<null>|<null>|P\n"
              "REGION_NAME|VARCHAR2|25|<null>|<null>|<null>|<null>|<null>")},
        {"structure keeps column order", Hr, fillStructure("HR", "EMPLOYEES"),
         custom(columnRuns("EMPLOYEE_ID|FIRST_NAME|LAST_NAME|EMAIL|PHONE_NUMBER|HIRE_DATE|JOB_ID|"
                           "SALARY|COMMISSION_PCT|MANAGER_ID|DEPARTMENT_ID"))},
        {"structure of constrained and commented columns", Sys, fillStructure("HR", "EMPLOYEES"),
         contains("HIRE_DATE|DATE|<null>|<null>|\"HIRE_DATE\" IS NOT NULL|C\n"
                  "SALARY|NUMBER|8|2|salary > 0|C\n"
                  "EMAIL|VARCHAR2|25|<null>|<null>|U\n"
                  "COMMISSION_PCT|NUMBER|2|2|<null>|<null>",
                  {0, 1, 2, 3, 4, 7})},
        {"structure of a granted table", Hr, fillStructure("OE", "CUSTOMERS"),
         contains("CUSTOMER_ID|NUMBER|6|0|<null>|P\nCREDIT_LIMIT|NUMBER|9|2|credit_limit <= 5000|C",
                  {0, 1, 2, 3, 4, 7})},
        {"structure comment", Sys, fillStructure("HR", "EMPLOYEES"),
         contains("COMMISSION_PCT|Commission percentage; only for sales representatives", {0, 6})},
    };
    return t;
}


// A single value that may hold line breaks.
Check value(const std::string& text) {
    // Exactly one row, with column 0 equal to the whole text, line breaks included. View texts and
    // trigger bodies are thus matched in full, and a mismatch prints both versions.
    return custom([text](const Result& r) -> std::string {
        if (r.values.size() != 1) return "rows: " + std::to_string(r.values.size());
        return r.cell(0, 0) == text ? std::string() : "expected:\n" + text + "\ngot:\n" + r.cell(0, 0);
    });
}

const std::vector<Row>& constraintPartitionRows() {
    // For OE, 17 constraints sorted by column 17; for EMPLOYEES, 9. Column 17 reads 0 for the
    // primary key, 1 for the unique key, 2 for checks and 4 for foreign keys. The row without a
    // select list sends only a where and order by tail and expects error 900. Partitions of
    // ORDER_HISTORY come back in positions 1 to 3.
    static const std::vector<Row> t = {
        {"load constraints of an owner", Sys, loadConstraints("OE", ""), custom(sortedBy(17, 17))},
        {"load constraints of a table", Hr, loadConstraints("HR", "EMPLOYEES"),
         contains("EMP_EMP_ID_PK|P|<null>|<null>|<null>|ENABLED|NOT DEFERRABLE|IMMEDIATE|"
                  "VALIDATED|USER NAME|HR|EMP_EMP_ID_PK|<null>|0\n"
                  "EMP_EMAIL_UK|U|<null>|<null>|<null>|ENABLED|NOT DEFERRABLE|IMMEDIATE|"
                  "VALIDATED|USER NAME|HR|EMP_EMAIL_UK|<null>|1\n"
                  "EMP_SALARY_MIN|C|<null>|<null>|<null>|ENABLED|NOT DEFERRABLE|IMMEDIATE|"
                  "VALIDATED|USER NAME|<null>|<null>|<null>|2\n"
                  "EMP_DEPT_FK|R|HR|DEPT_ID_PK|NO ACTION|ENABLED|NOT DEFERRABLE|IMMEDIATE|"
                  "VALIDATED|USER NAME|<null>|<null>|<null>|4",
                  {0, 2, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17})},
        {"load constraints of a table by priority", Hr, loadConstraints("HR", "EMPLOYEES"),
         custom(sortedBy(17, 9))},
        {"load constraints with generated names", Sys, loadConstraints("OE", "ORDER_ITEMS"),
         custom([](const Result& r) -> std::string {
             // Counts rows whose column 12 marks a generated name. Each one must have the SYS_C
             // prefix, type C in column 2 and an IS NOT NULL condition in column 4, and
             // ORDER_ITEMS must have exactly two.
             int generated = 0;
             for (size_t i = 0; i < r.values.size(); ++i)
                 if (r.cell(i, 12) == "GENERATED NAME") {
                     ++generated;
                     if (r.cell(i, 0).rfind("SYS_C", 0) != 0 || r.cell(i, 2) != "C" ||
                         r.cell(i, 4).find("IS NOT NULL") == std::string::npos)
                         return "generated: " + r.lines()[i];
                 }
             return generated == 2 ? "" : "generated names: " + std::to_string(generated);
         })},
        {"load constraints of a server version 8", Sys,
         loadConstraints("OE", "ORDERS", "8.1.7.0.0"),
         contains("ORDER_PK|P|ENABLED|0\nORDER_TOTAL_MIN|C|DISABLED|2", {0, 2, 8, 14})},
        {"load constraints without a select list", Sys,
         " where c.owner = 'OE' and c.table_name = 'ORDERS' order by priority", error(900)},
        {"load constraints of a table not granted", Hr, loadConstraints("OE", "ORDERS"), rows("")},
        {"constraint columns by position", Sys,
         "select a.column_name, a.table_name from all_cons_columns a where a.constraint_name = "
         "'ORDER_ITEMS_PK' and a.owner = 'OE' order by a.position",
         rows("ORDER_ID|ORDER_ITEMS\nLINE_ITEM_ID|ORDER_ITEMS")},
        {"constraint columns by position", Hr,
         "select a.column_name, a.table_name from all_cons_columns a where a.constraint_name = "
         "'ORDER_ITEMS_PK' and a.owner = 'OE' order by a.position",
         rows("")},
        {"referenced table", Hr,
         "select owner, table_name from all_constraints where  owner = 'HR' and constraint_name = "
         "'DEPT_ID_PK'",
         rows("HR|DEPARTMENTS")},
        {"load partitions", Sys, loadPartitions("OE", "ORDER_HISTORY"),
         rows("OH_2005|0|35|1|USERS|YES|76\nOH_2006|0|35|2|USERS|YES|37\n"
              "OH_REST|0|8|3|SYSAUX|NO|37",
              {0, 3, 5, 6, 7, 19, 20})},
        {"load partitions reads thirty columns", Sys, loadPartitions("OE", "ORDER_HISTORY"),
         custom([](const Result& r) -> std::string {
             // Column names as the server reports them: 30 in all with GLOBAL_STATS last, matching
             // the positions the program reads.
             return r.names.size() == 30 && r.names[29] == "GLOBAL_STATS"
                        ? ""
                        : std::to_string(r.names.size()) + " columns";
         })},
        {"load partitions", Hr, loadPartitions("OE", "ORDER_HISTORY"), rows("")},
        {"load partitions of a hash table", Hr, loadPartitions("HR", "EMP_AUDIT"),
         rows("HR|EMP_AUDIT|<null>|1|USERS\nHR|EMP_AUDIT|<null>|2|SYSAUX\n"
              "HR|EMP_AUDIT|<null>|3|USERS\nHR|EMP_AUDIT|<null>|4|SYSAUX",
              {1, 2, 4, 6, 7})},
        {"partition key columns", Hr,
         "select column_name from all_part_key_columns where owner = 'HR' and name = "
         "'EMP_AUDIT'order by column_position",
         rows("AUDIT_ID")},
        {"partitioning type", Hr,
         "select partitioning_type from all_part_tables where owner = 'HR' and table_name = "
         "'EMP_AUDIT'",
         rows("HASH")},
        {"partitioning type", Sys,
         "select partitioning_type from all_part_tables where owner = 'OE' and table_name = "
         "'ORDER_HISTORY'",
         rows("RANGE")},
        {"partitioning type of a table not granted", Hr,
         "select partitioning_type from all_part_tables where owner = 'OE' and table_name = "
         "'ORDER_HISTORY'",
         rows("")},
    };
    return t;
}

const std::vector<Row>& indexRows() {
    // HR's listing is compared in name order with uniqueness in column 3. For both flagged
    // indexes, column 6 reads 10, column 7 reads -1 and column 19 VALID. After analyze,
    // EMP_NAME_IX reads 160 in columns 14 and 20 and 30 in column 15, the same figures the
    // validate structure report gives.
    static const std::vector<Row> t = {
        {"load indexes of an owner", Hr, loadIndexes("HR"),
         rows("COUNTRY_C_ID_PK|COUNTRIES|UNIQUE\nDEPT_ID_PK|DEPARTMENTS|UNIQUE\n"
              "DEPT_LOCATION_IX|DEPARTMENTS|NONUNIQUE\nEMP_AUDIT_PK|EMP_AUDIT|UNIQUE\n"
              "EMP_DEPARTMENT_IX|EMPLOYEES|NONUNIQUE\nEMP_EMAIL_UK|EMPLOYEES|UNIQUE\n"
              "EMP_EMP_ID_PK|EMPLOYEES|UNIQUE\nEMP_HIRED_IX|EMPLOYEES|NONUNIQUE\n"
              "EMP_NAME_IX|EMPLOYEES|NONUNIQUE\nEMP_UPPER_NAME_IX|EMPLOYEES|NONUNIQUE\n"
              "JOB_ID_PK|JOBS|UNIQUE\nLOC_ID_PK|LOCATIONS|UNIQUE\nREG_ID_PK|REGIONS|UNIQUE",
              {0, 2, 3})},
        {"load indexes", Hr, loadIndexes(""), custom([](const Result& r) -> std::string {
             // the granted table's key first (owner descending), then HR's own
             if (r.values.size() != 14) return "rows: " + std::to_string(r.values.size());
             // Only the first row and the owner of the last are checked. The other rows are
             // covered by the owner listing.
             return r.lines({0, 1})[0] == "CUSTOMERS_PK|OE" && r.cell(13, 1) == "HR"
                        ? ""
                        : r.lines({0, 1})[0];
         })},
        {"load indexes reads flags and defaults", Sys, loadIndexes("HR"),
         rowsOf({"EMP_NAME_IX", "EMP_EMP_ID_PK"},
                "EMP_EMP_ID_PK|USERS|10|-1|YES|VALID|NO\nEMP_NAME_IX|USERS|10|-1|YES|VALID|NO",
                {0, 4, 6, 7, 13, 19, 22})},
        {"load indexes after analyze",
         Hr,
         loadIndexes("HR"),
         rowsOf({"EMP_NAME_IX"}, "EMP_NAME_IX|160|30|160", {0, 14, 15, 20}),
         {},
         {"analyze index \"HR\".\"EMP_NAME_IX\" compute statistics"}},
        {"index DDL columns", Hr, indexDdl("HR", "EMP_NAME_IX"),
         rows("EMPLOYEES|LAST_NAME|<null>\nEMPLOYEES|FIRST_NAME|<null>")},
        {"index DDL columns", Sys, indexDdl("OE", "ORDER_ITEMS_PK"),
         rows("ORDER_ITEMS|ORDER_ID|<null>\nORDER_ITEMS|LINE_ITEM_ID|<null>")},
        {"index DDL columns of an expression", Hr, indexDdl("HR", "EMP_UPPER_NAME_IX"),
         custom([](const Result& r) -> std::string {
             // Exactly one row for the function-based index. The expression is upper-cased before
             // the UPPER( and LAST_NAME tests, and column 1 must start with SYS_NC.
             if (r.values.size() != 1) return "rows: " + std::to_string(r.values.size());
             auto e = r.cell(0, 2);
             std::transform(e.begin(), e.end(), e.begin(), ::toupper);
             return e.rfind("UPPER(", 0) == 0 && e.find("LAST_NAME") != std::string::npos &&
                            r.cell(0, 1).rfind("SYS_NC", 0) == 0
                        ? ""
                        : r.lines()[0];
         })},
        {"index DDL columns of a granted table's key", Hr, indexDdl("OE", "CUSTOMERS_PK"),
         rows("CUSTOMERS|CUSTOMER_ID|<null>")},
        {"index DDL columns of an index not granted", Hr, indexDdl("OE", "ORDER_ITEMS_PK"),
         rows("")},
        {"index storage", Sys, indexStorage("HR", "EMP_NAME_IX"),
         rows("10|2|255|65536|1|1|2147483645|0|<null>|<null>|DEFAULT")},
        {"index storage", Auditor, indexStorage("HR", "EMP_NAME_IX"),
         rows("10|2|255|65536|1|1|2147483645|0|<null>|<null>|DEFAULT")},
        {"index storage", Hr, indexStorage("HR", "EMP_NAME_IX"), error(942)},
        // the program joins the index position to the column number: the type shown is that
        // of the table's column with that number
        {"index columns", Hr, indexColumns("HR", "EMPLOYEES", "EMP_NAME_IX"),
         rows("LAST_NAME|NUMBER|6|0|<null>\nFIRST_NAME|VARCHAR2|20|<null>|<null>")},
        {"index columns of an expression", Sys,
         indexColumns("HR", "EMPLOYEES", "EMP_UPPER_NAME_IX"),
         custom([](const Result& r) -> std::string {
             // For the expression index at position 1, the join of position to column_id gives
             // EMPLOYEE_ID's type, NUMBER|6|0. Column 4 must hold the expression.
             if (r.values.size() != 1) return "rows: " + std::to_string(r.values.size());
             return r.lines({1, 2, 3})[0] == "NUMBER|6|0" && !r.values[0][4].isNull()
                        ? ""
                        : r.lines()[0];
         })},
        {"create index column list", Hr,
         "select column_name, data_type from all_tab_columns where owner ='HR'\n and table_name = "
         "'REGIONS'",
         rows("REGION_ID|NUMBER\nREGION_NAME|VARCHAR2")},
        {"validate structure report",
         Hr,
         kValidateReport,
         rows("160|30", {1, 5}),
         {},
         {" analyze index \"HR\".\"EMP_NAME_IX\" validate structure"}},
        {"validate structure report without a validation", Auditor, kValidateReport, rows("")},
    };
    return t;
}

const std::vector<Row>& viewCodeRows() {
    // Code listings compare name, owner and status in columns 0 to 2, and view listings compare
    // status in column 4. With the ordered flag, Hr sees only EMP_ADMIN of the two packages and
    // Sys sees both. The errors query on valid code returns no rows, and for Sys only its column
    // names are checked.
    static const std::vector<Row> t = {
        {"load views of an owner", Sys, loadViews("OE"),
         set("OE|CUSTOMER_TOTALS|VALID\nOE|OLD_PROMOTIONS|INVALID", {0, 1, 4})},
        {"load views", Hr, loadViews(""), rows("HR|EMP_DETAILS_VIEW|VALID", {0, 1, 4})},
        {"view text", Sys,
         "select v.text from all_views v, all_objects a where v.owner = a.owner and v.view_name = "
         "a.object_name and  v.owner = 'OE' and v.view_name = 'CUSTOMER_TOTALS'",
         value("SELECT c.customer_id, c.cust_last_name, COUNT(o.order_id) orders, "
               "NVL(SUM(o.order_total), 0) total FROM oe.customers c, oe.orders o WHERE "
               "o.customer_id(+) = c.customer_id GROUP BY c.customer_id, c.cust_last_name")},
        {"view column list", Sys,
         "select column_name from all_tab_columns where owner = 'OE' and table_name = "
         "'CUSTOMER_TOTALS' order by column_id",
         rows("CUSTOMER_ID\nCUST_LAST_NAME\nORDERS\nTOTAL")},
        {"view status", Sys, text(ObjectStatusSql("OE", "OLD_PROMOTIONS", "VIEW")),
         rows("INVALID")},
        {"view status", Hr, text(ObjectStatusSql("HR", "EMP_DETAILS_VIEW", "VIEW")), rows("VALID")},
        {"stored view text", Sys,
         "select obj#, text from sys.view$ where obj# = (select object_id from all_objects where "
         "owner = 'OE' and object_name = 'CUSTOMER_TOTALS')",
         custom([](const Result& r) -> std::string {
             // Only the start of the stored text is compared, and exactly one row is expected.
             if (r.values.size() != 1) return "rows: " + std::to_string(r.values.size());
             return r.cell(0, 1).rfind("SELECT c.customer_id", 0) == 0 ? "" : r.cell(0, 1);
         })},
        {"stored view text", Hr, "select obj#, text from sys.view$", error(942)},
        {"load procedures", Hr, loadCode("PROCEDURE", ""),
         rows("RAISE_SALARY|HR|VALID", {0, 1, 2})},
        {"load procedures of an owner", Sys, loadCode("PROCEDURE", "HR"),
         rows("RAISE_SALARY|HR|VALID", {0, 1, 2})},
        {"load functions", Hr, loadCode("FUNCTION", "HR"),
         rows("ANNUAL_SALARY|HR|VALID", {0, 1, 2})},
        {"load packages", Sys, loadCode("PACKAGE", "", true),
         rowsOf({"EMP_ADMIN", "ORDER_CONSTS"}, "EMP_ADMIN|HR|VALID\nORDER_CONSTS|OE|VALID",
                {0, 1, 2})},
        {"load packages", Hr, loadCode("PACKAGE", "", true),
         rowsOf({"EMP_ADMIN", "ORDER_CONSTS"}, "EMP_ADMIN|HR|VALID", {0, 1, 2})},
        {"load package bodies", Hr, loadPackageBodies("HR"), rows("EMP_ADMIN|HR|VALID", {0, 1, 2})},
        {"load package bodies marks a package without body", Sys, loadPackageBodies("OE"),
         custom([](const Result& r) -> std::string {
             // Comparing lines() to a one-element vector fixes the result at one row, with 99 in
             // column 0 and nulls in columns 1 and 2.
             if (r.lines({0, 1, 2}) != std::vector<std::string>{"99|<null>|<null>"})
                 return "rows: " + std::to_string(r.values.size());
             // The 99 must arrive as text, variant alternative 3, not as a number.
             return r.values[0][0].v.index() == 3 ? "" : "the marker is not text";
         })},
        {"source in line order", Sys, source("HR", "PROCEDURE", "RAISE_SALARY"),
         lines("PROCEDURE hr.raise_salary(p_employee_id IN NUMBER, p_pct IN NUMBER DEFAULT 5) IS\n"
               "BEGIN\n"
               "  UPDATE hr.employees SET salary = salary * (1 + p_pct / 100)\n"
               "   WHERE employee_id = p_employee_id;\n"
               "END raise_salary;\n")},
        {"source in line order", Hr, source("HR", "PACKAGE BODY", "EMP_ADMIN"),
         lines("PACKAGE BODY hr.emp_admin AS\n"
               "  PROCEDURE hire(p_last_name VARCHAR2, p_job_id VARCHAR2, p_department_id "
               "NUMBER) IS\n"
               "  BEGIN\n    NULL;\n  END;\n"
               "  PROCEDURE fire(p_employee_id NUMBER) IS\n"
               "  BEGIN\n    DELETE FROM hr.employees WHERE employee_id = p_employee_id;\n"
               "  END;\n"
               "  FUNCTION headcount(p_department_id NUMBER) RETURN PLS_INTEGER IS\n"
               "  BEGIN\n    RETURN 0;\n  END;\n"
               "  FUNCTION headcount RETURN PLS_INTEGER IS\n"
               "  BEGIN\n    RETURN 0;\n  END;\n"
               "END emp_admin;\n")},
        {"source of code not granted", Auditor, source("HR", "PROCEDURE", "RAISE_SALARY"),
         rows("")},
        {"errors of valid code", Hr,
         "select line, position, text from {P}errors where owner = 'HR' and  name = "
         "'RAISE_SALARY' and type = 'PROCEDURE'",
         rows("")},
        {"errors of valid code", Sys,
         "select line, position, text from {P}errors where owner = 'HR' and  name = "
         "'EMP_ADMIN' and type = 'PACKAGE BODY'",
         columns("LINE|POSITION|TEXT")},
    };
    return t;
}

const std::vector<Row>& triggerDependencyRows() {
    // Trigger listings compare twelve columns by position, including the REFERENCING clause and
    // the WHEN condition. The OE row shows a disabled statement trigger firing on three events.
    static const std::vector<Row> t = {
        {"load triggers", Hr, loadTriggers(Hr, ""),
         set("HR|EMPLOYEES_BI|BEFORE EACH ROW|INSERT|HR|TABLE|EMPLOYEES|<null>|"
             "REFERENCING NEW AS NEW OLD AS OLD|<null>|ENABLED|VALID\n"
             "HR|SALARY_AU|AFTER EACH ROW|UPDATE|HR|TABLE|EMPLOYEES|<null>|"
             "REFERENCING NEW AS N OLD AS O|n.salary > o.salary * 2|ENABLED|VALID",
             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        {"load triggers of an owner", Sys, loadTriggers(Sys, "OE"),
         rows("OE|ORDERS_BIUD|BEFORE STATEMENT|INSERT OR UPDATE OR DELETE|OE|TABLE|ORDERS|<null>|"
              "REFERENCING NEW AS NEW OLD AS OLD|<null>|DISABLED|VALID",
              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        {"trigger description", Hr, loadTriggers(Hr, "HR"),
         custom([](const Result& r) -> std::string {
             // re-usable after CREATE OR REPLACE TRIGGER: from the name up to WHEN or the body
             for (size_t i = 0; i < r.values.size(); ++i) {
                 // Column 12 is the description. The expected text is chosen by the trigger name
                 // in column 1, and trailing whitespace is trimmed before comparing.
                 const auto d = r.cell(i, 12);
                 const auto want = r.cell(i, 1) == "SALARY_AU"
                                       ? "hr.salary_au AFTER UPDATE OF salary ON hr.employees "
                                         "REFERENCING OLD AS o NEW AS n FOR EACH ROW"
                                       : "hr.employees_bi BEFORE INSERT ON hr.employees FOR EACH "
                                         "ROW";
                 auto trimmed = d;
                 while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
                     trimmed.pop_back();
                 // The message prints the untrimmed text in brackets, so trailing spaces and line
                 // breaks show.
                 if (trimmed != want) return "description: [" + d + "]";
             }
             // Reached only when every row matched. HR must have exactly two triggers.
             return r.values.size() == 2 ? "" : "rows: " + std::to_string(r.values.size());
         })},
        {"trigger body", Hr,
         "select s.trigger_body from {P}triggers s where s.owner = 'HR' and s.trigger_name = "
         "'EMPLOYEES_BI'",
         value("BEGIN\n  IF :new.hire_date IS NULL THEN\n    :new.hire_date := SYSDATE;\n"
               "  END IF;\nEND;")},
        {"trigger body", Sys,
         "select s.trigger_body from {P}triggers s where s.owner = 'OE' and s.trigger_name = "
         "'ORDERS_BIUD'",
         value("BEGIN\n  NULL;\nEND;")},
        {"trigger body of a table not granted", Hr,
         "select s.trigger_body from {P}triggers s where s.owner = 'OE' and s.trigger_name = "
         "'ORDERS_BIUD'",
         rows("")},
        {"table dependencies", Hr, tableDependencies("HR", "EMPLOYEES"),
         set("HR.EMPLOYEES_BI|T\nHR.SALARY_AU|T\nHR.EMP_DEPARTMENT_IX|I\nHR.EMP_EMAIL_UK|I\n"
             "HR.EMP_EMP_ID_PK|I\nHR.EMP_HIRED_IX|I\nHR.EMP_NAME_IX|I\nHR.EMP_UPPER_NAME_IX|I\n"
             "HR.EMP_DETAILS_VIEW|V")},
        {"table dependencies", Sys, tableDependencies("OE", "ORDERS"),
         set("OE.ORDERS_BIUD|T\nOE.ORDER_PK|I\nOE.ORD_CUSTOMER_IX|I\nOE.ORD_MODE_IX|I\n"
             "OE.CUSTOMER_TOTALS|V")},
        {"index dependencies", Hr,
         "select t.TABLE_OWNER||'.'||t.TABLE_NAME, 'T' from all_indexes t where t.INDEX_NAME = "
         "'EMP_NAME_IX' and t.OWNER = 'HR'",
         rows("HR.EMPLOYEES|T")},
        {"view dependencies", Hr,
         "select t.REFERENCED_OWNER||'.'||t.REFERENCED_NAME, 'T' from  all_dependencies t where "
         "t.REFERENCED_TYPE = 'TABLE' and t.NAME = 'EMP_DETAILS_VIEW' and t.OWNER = 'HR'",
         set("HR.EMPLOYEES|T\nHR.DEPARTMENTS|T\nHR.JOBS|T\nHR.LOCATIONS|T\nHR.COUNTRIES|T\n"
             "HR.REGIONS|T")},
        {"trigger dependencies", Hr,
         "select t.TABLE_OWNER||'.'||t.TABLE_NAME, t.base_object_type from {P}triggers t where "
         "t.TRIGGER_NAME = 'SALARY_AU' and t.OWNER = 'HR'",
         rows("HR.EMPLOYEES|TABLE")},
        {"trigger dependencies", Sys,
         "select t.TABLE_OWNER||'.'||t.TABLE_NAME, t.base_object_type from {P}triggers t where "
         "t.TRIGGER_NAME = 'ORDERS_BIUD' and t.OWNER = 'OE'",
         rows("OE.ORDERS|TABLE")},
    };
    return t;
}

// Unquoted aliases come back upper-cased, so the check finds column 5 named STAT. The join to
// all_users maps s.user# to a name.
const std::string kSessions =
    "select s.sid, s.serial#, u.username usern, s.osuser osus, s.program prog, s.status stat, "
    "s.machine mach, s.server serv, s.type protype, s.terminal, s.logon_time from v$session s, "
    "all_users u where s.user#=u.user_id";
// Sizes are megabytes rounded to two places. A 104857600-byte file with 52428800 bytes free gives
// valall 100 and valused 50. Free space is an outer join, so a file without free-space rows gets
// valused equal to valall through the NVL. The :tabb bind appears twice and is bound once.
const std::string kDataFileSpace =
    "SELECT /*+ ordered */ d.file_name filename, v.status status, ROUND((d.bytes / 1024 / "
    "1024),2)  valall, NVL(ROUND(((d.bytes - s.bytes) / 1024 / 1024),2), ROUND((d.bytes / 1024 "
    "/ 1024),2))  valused, d.file_id fileid, d.autoextensible exte, d.increment_by incby, "
    "d.maxblocks maxblo FROM sys.dba_data_files d, v$datafile v, (SELECT file_id, SUM(bytes) "
    "bytes  FROM sys.dba_free_space WHERE tablespace_name = :tabb  GROUP BY file_id) s WHERE "
    "(s.file_id (+)= d.file_id) AND (d.tablespace_name = :tabb) AND (d.file_name = v.name) ";
// The quota comes through an outer join with nvl(..., -1), so a user without a quota reads -1.
// After alter user hr quota 50m on users it reads 52428800, which is 50 × 1024 × 1024.
const std::string kUserDdl =
    "select a.name,b.name,c.name,u.profile,nvl(q.max_bytes,-1) from sys.user$ a,v$tablespace "
    "b,v$tablespace c,dba_users u,dba_ts_quotas q where a.datats#=b.ts# and a.user# = "
    "u.user_id and a.tempts#=c.ts# and a.type#=1 and a.name='HR' and a.name=q.username(+)";

// What a DBA connection reads while building its tree and for its administration windows.
const std::vector<Row>& dbaRows() {
    // Each Hr row here expects error 942, while Auditor can read the tablespace listing and gets
    // USERS as PERMANENT. Profiles must include DEFAULT's COMPOSITE_LIMIT, FAILED_LOGIN_ATTEMPTS
    // and PASSWORD_VERIFY_FUNCTION settings. The redo groups query expects exactly three groups.
    static const std::vector<Row> t = {
        {"load tablespaces", Sys, kLoadTablespaces,
         contains("SYSTEM|YES|PERMANENT|LOCAL|LOGGING|ONLINE\n"
                  "USERS|YES|PERMANENT|LOCAL|LOGGING|ONLINE\n"
                  "TEMP|YES|TEMPORARY|LOCAL|NOLOGGING|ONLINE",
                  {0, 1, 2, 3, 4, 5})},
        {"load tablespaces", Hr, kLoadTablespaces, error(942)},
        {"load tablespaces", Auditor, kLoadTablespaces, contains("USERS|PERMANENT", {0, 2})},
        {"count profiles", Sys, text(TOProfiles::ProfileCountSql()),
         custom([](const Result& r) -> std::string {
             // std::get<1> reads the count as variant alternative 1. If the value held another
             // alternative it would throw std::bad_variant_access rather than return a message.
             return r.values.size() == 1 && std::get<1>(r.values[0][0].v) >= 1 ? "" : "no count";
         })},
        {"load profiles", Sys, text(TOProfiles::LoadProfilesSql()),
         contains("DEFAULT|COMPOSITE_LIMIT|UNLIMITED\nDEFAULT|FAILED_LOGIN_ATTEMPTS|10\n"
                  "DEFAULT|PASSWORD_VERIFY_FUNCTION|NULL")},
        {"load profiles in order", Sys, text(TOProfiles::LoadProfilesSql()),
         custom([](const Result& r) -> std::string {
             // Compares the joined profile and resource columns as text, so the listing must be
             // ordered by profile and then by resource, with at least 16 rows.
             for (size_t i = 1; i < r.values.size(); ++i)
                 if (r.lines({0, 1})[i] < r.lines({0, 1})[i - 1]) return "not in order";
             return r.values.size() >= 16 ? "" : "rows: " + std::to_string(r.values.size());
         })},
        {"count profiles", Hr, text(TOProfiles::ProfileCountSql()), error(942)},
        {"load redo logs", Sys, kLoadRedologs, custom([](const Result& r) -> std::string {
             // Group numbers in column 0 must not decrease, compared as integers rather than text.
             // The listing must show at least two distinct groups and at least one CURRENT status
             // in column 9, and the first row's column 2 must read ONLINE.
             int current = 0;
             std::set<std::string> groups;
             for (size_t i = 0; i < r.values.size(); ++i) {
                 if (i && std::get<1>(r.values[i][0].v) < std::get<1>(r.values[i - 1][0].v))
                     return "groups not in order";
                 groups.insert(r.cell(i, 0));
                 if (r.cell(i, 9) == "CURRENT") ++current;
             }
             if (groups.size() < 2) return "groups: " + std::to_string(groups.size());
             return current >= 1 && r.cell(0, 2) == "ONLINE" ? "" : "no current log";
         })},
        {"load redo logs", Hr, kLoadRedologs, error(942)},
        {"redo groups", Sys, "select distinct group# from v$log order by group#",
         custom(sortedBy(0, 3))},
        {"control files", Sys, "select name from v$controlfile",
         custom([](const Result& r) -> std::string {
             // Only the first control file's name is checked for presence.
             return !r.values.empty() && !r.values[0][0].isNull() ? "" : "no control file";
         })},
        {"data files", Sys, text(TODataFiles::LoadDataFilesSql()),
         custom([](const Result& r) -> std::string {
             // Column 2 must contain ONLINE, SYSTEM or OFFLINE. Column 6 must equal column 7 times
             // column 8, e.g. 104857600 = 12800 × 8192. At least three data files are expected.
             for (size_t i = 0; i < r.values.size(); ++i) {
                 const auto st = r.cell(i, 2);
                 if (st.find("ONLINE") == std::string::npos && st.find("SYSTEM") == std::string::npos &&
                     st.find("OFFLINE") == std::string::npos)
                     return "status " + st;
                 if (std::get<1>(r.values[i][6].v) !=
                     std::get<1>(r.values[i][7].v) * std::get<1>(r.values[i][8].v))
                     return "bytes are not blocks times block size";
             }
             return r.values.size() >= 3 ? "" : "rows: " + std::to_string(r.values.size());
         })},
        {"data files of a tablespace",
         Sys,
         kDataFileSpace,
         custom([](const Result& r) -> std::string {
             if (r.values.empty()) return "no data file";
             for (size_t i = 0; i < r.values.size(); ++i) {
                 // Sizes are parsed from cell text with std::stod. The total must be positive and
                 // the used size must lie between 0 and the total.
                 const double all = std::stod(r.cell(i, 2)), used = std::stod(r.cell(i, 3));
                 if (!(all > 0 && used >= 0 && used <= all)) return r.lines()[i];
             }
             return r.names[0] == "FILENAME" && r.names[3] == "VALUSED" ? "" : r.names[0];
         }),
         {{"tabb", Value("USERS")}}},
        {"sessions", Sys, kSessions, custom([](const Result& r) -> std::string {
             // Looks for at least one user session of SYS and at least one session whose type in
             // column 8 is BACKGROUND.
             bool sys = false, background = false;
             for (size_t i = 0; i < r.values.size(); ++i) {
                 sys = sys || (r.cell(i, 2) == "SYS" && r.cell(i, 8) == "USER");
                 background = background || r.cell(i, 8) == "BACKGROUND";
             }
             return sys && background && r.names[5] == "STAT" ? "" : "sessions missing";
         })},
        {"sessions", Hr, kSessions, error(942)},
        {"user DDL", Sys, kUserDdl, rows("HR|USERS|TEMP|DEFAULT|-1")},
        {"user DDL with a quota",
         Sys,
         kUserDdl,
         rows("HR|USERS|TEMP|DEFAULT|52428800"),
         {},
         {"alter user hr quota 50m on users"}},
        {"user DDL", Hr, kUserDdl, error(942)},
        {"privileges of a grantee",
         Sys,
         "select a.privilege from dba_sys_privs a where a.grantee =:pri",
         set("CREATE SESSION\nSELECT ANY DICTIONARY"),
         {{"pri", Value("AUDITOR")}}},
        {"grantable privileges", Sys, "select distinct a.privilege from dba_sys_privs a order by 1",
         custom([](const Result& r) -> std::string {
             // The DISTINCT and ORDER BY 1 are checked directly: no privilege twice and
             // non-decreasing text order. Both privileges granted to AUDITOR must be present.
             std::set<std::string> seen;
             for (size_t i = 0; i < r.values.size(); ++i) {
                 if (!seen.insert(r.cell(i, 0)).second) return "repeated " + r.cell(i, 0);
                 if (i && r.cell(i, 0) < r.cell(i - 1, 0)) return "not in order";
             }
             return seen.count("CREATE SESSION") && seen.count("SELECT ANY DICTIONARY")
                        ? ""
                        : "privileges missing";
         })},
        {"users and roles", Sys,
         "select u.username, 0 from all_users u union all select r.role, 1 from dba_roles r",
         contains("HR|0\nAUDITOR|0\nSYS|0\nDBA|1\nCONNECT|1")},
        {"users and roles", Hr,
         "select u.username, 0 from all_users u union all select r.role, 1 from dba_roles r",
         error(942)},
        {"all users", Hr, "select username from all_users where username not like 'SYS%'",
         custom([](const Result& r) -> std::string {
             // The NOT LIKE 'SYS%' filter must drop SYS and SYSTEM while keeping HR, OE and
             // AUDITOR. Collecting into a set makes duplicates harmless.
             std::set<std::string> names;
             for (size_t i = 0; i < r.values.size(); ++i)
                 names.insert(r.cell(i, 0));
             if (names.count("SYS") || names.count("SYSTEM")) return "SYS users listed";
             return names.count("HR") && names.count("OE") && names.count("AUDITOR")
                        ? ""
                        : "users missing";
         })},
        {"grantees of a role", Sys,
         "select d.grantee, d.admin_option, d.default_role, decode(r.role,null,0,1) from "
         "dba_role_privs d, (select role from dba_roles) r where d.granted_role = 'RESOURCE' and "
         "d.grantee = r.role(+)",
         contains("HR|NO|YES|0\nOE|NO|YES|0")},
    };
    return t;
}

} // namespace

// One fixture is opened once in initTestCase and shared by every test function. Each _data and
// test pair drives one row table above. QtTest calls the _data function first to build the rows
// and then runs the test once per row.
class TstEngineTemplates : public QObject {
    Q_OBJECT
    Fixture f_;

private slots:
    // A failed open, whether it returns false or throws OraError, fails initTestCase, and QtTest
    // then runs none of the test functions.
    void initTestCase() {
        try {
            QVERIFY(f_.open());
        } catch (const OraError& e) {
            QFAIL(e.what());
        }
    }

    void connection_data() { addRows(connectionRows()); }
    void connection() {
        // The fetched int is an index into the same static vector that connection_data passed to
        // addRows.
        QFETCH(int, row);
        runRow(f_, connectionRows(), row);
    }

    void editor_data() { addRows(editorRows()); }
    void editor() {
        QFETCH(int, row);
        runRow(f_, editorRows(), row);
    }

    void tables_data() { addRows(tableRows()); }
    void tables() {
        QFETCH(int, row);
        runRow(f_, tableRows(), row);
    }

    void constraintsPartitions_data() { addRows(constraintPartitionRows()); }
    void constraintsPartitions() {
        QFETCH(int, row);
        runRow(f_, constraintPartitionRows(), row);
    }

    void indexes_data() { addRows(indexRows()); }
    void indexes() {
        QFETCH(int, row);
        runRow(f_, indexRows(), row);
    }

    void viewsCode_data() { addRows(viewCodeRows()); }
    void viewsCode() {
        QFETCH(int, row);
        runRow(f_, viewCodeRows(), row);
    }

    void triggersDependencies_data() { addRows(triggerDependencyRows()); }
    void triggersDependencies() {
        QFETCH(int, row);
        runRow(f_, triggerDependencyRows(), row);
    }

    void dba_data() { addRows(dbaRows()); }
    void dba() {
        QFETCH(int, row);
        runRow(f_, dbaRows(), row);
    }
};

// QTEST_GUILESS_MAIN provides main with a QCoreApplication and no GUI. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstEngineTemplates)
#include "tst_engine_templates.moc"

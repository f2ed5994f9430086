// Dictionary views of the language settings and the product: NLS_SESSION_PARAMETERS,
// NLS_DATABASE_PARAMETERS, NLS_INSTANCE_PARAMETERS, V$NLS_PARAMETERS,
// PRODUCT_COMPONENT_VERSION, DATABASE_PROPERTIES; and DICTIONARY (DICT), which lists the views
// of every family added before it.
#include "dictionary/views.h"

namespace orv::engine::dict {

namespace {

// One parameter row. The order of kNls is the row order of every NLS view built from it.
struct Nls {
    const char* name;
    const char* value; // nullptr: the session's date format
    bool instance;     // also set for the instance (NLS_INSTANCE_PARAMETERS)
};

// The settings of an AMERICAN_AMERICA.AL32UTF8 database, in Oracle's order.
const Nls kNls[] = {
    {"NLS_LANGUAGE", "AMERICAN", true},
    {"NLS_TERRITORY", "AMERICA", true},
    {"NLS_CURRENCY", "$", false},
    {"NLS_ISO_CURRENCY", "AMERICA", false},
    {"NLS_NUMERIC_CHARACTERS", ".,", false},
    {"NLS_CALENDAR", "GREGORIAN", false},
    {"NLS_DATE_FORMAT", nullptr, false},
    {"NLS_DATE_LANGUAGE", "AMERICAN", false},
    {"NLS_SORT", "BINARY", true},
    {"NLS_TIME_FORMAT", "HH.MI.SSXFF AM", false},
    {"NLS_TIMESTAMP_FORMAT", "DD-MON-RR HH.MI.SSXFF AM", false},
    {"NLS_TIME_TZ_FORMAT", "HH.MI.SSXFF AM TZR", false},
    {"NLS_TIMESTAMP_TZ_FORMAT", "DD-MON-RR HH.MI.SSXFF AM TZR", false},
    {"NLS_DUAL_CURRENCY", "$", false},
    {"NLS_COMP", "BINARY", true},
    {"NLS_LENGTH_SEMANTICS", "BYTE", true},
    {"NLS_NCHAR_CONV_EXCP", "FALSE", true},
};

// Quotes a string as an SQL literal by doubling each single quote; for example, O'Neil becomes
// 'O''Neil' and an empty string becomes ''.
std::string literal(const std::string& s) {
    std::string q = "'";
    for (char ch : s)
        q += ch == '\'' ? std::string("''") : std::string(1, ch);
    return q + "'";
}

// Parameters is the scope for V$NLS_PARAMETERS. It takes the live date format, like Session, and
// adds the character sets, like Database.
enum class NlsScope { Session, Database, Instance, Parameters };

// (VALUES (name, value), ...) r: the rows of one of the NLS views
std::string nlsRows(NlsScope scope) {
    std::string rows;
    // The first call opens the list with "(VALUES (" and each later call prefixes ", (". The list
    // is never empty because kNls has entries.
    auto row = [&](const std::string& name, const std::string& value) {
        rows += (rows.empty() ? "(VALUES (" : ", (") + literal(name) + ", " + value + ")";
    };
    // Only the Session and Parameters scopes read the date format at query time. Database and
    // Instance show the fixed 'DD-MON-RR'.
    const bool session = scope == NlsScope::Session || scope == NlsScope::Parameters;
    for (const Nls& n : kNls) {
        // Trace for NLS_DATE_FORMAT under Instance: the value starts as 'DD-MON-RR', is not
        // replaced because the scope is not a session scope, and then becomes NULL because
        // instance is false. NLS_SORT under Instance keeps 'BINARY'.
        std::string value = n.value ? literal(n.value) : "'DD-MON-RR'";
        if (!n.value && session) value = "ora_nls_date_format()";
        if (scope == NlsScope::Instance && !n.instance) value = "NULL";
        row(n.name, value);
    }
    if (scope == NlsScope::Database || scope == NlsScope::Parameters) {
        row("NLS_CHARACTERSET", "'AL32UTF8'");
        row("NLS_NCHAR_CHARACTERSET", "'AL16UTF16'");
    }
    // Only NLS_DATABASE_PARAMETERS gets NLS_RDBMS_VERSION, and it is computed by ora_version() at
    // query time.
    if (scope == NlsScope::Database) row("NLS_RDBMS_VERSION", "ora_version()");
    // SQLite names the columns of a VALUES list column1, column2, and so on, which is why the
    // views read r.column1 and r.column2.
    return rows + ") r";
}

// Each prefix is tested with rfind(…, 0) == 0. For example, "DBA_USERS" gives "USERS in the
// database" and "V$SYSSTAT" gives "Synonym for V_$SYSSTAT". Any other name gives an empty string,
// which DICTIONARY shows as NULL.
std::string comment(const std::string& view) {
    auto rest = [&](size_t n) { return view.substr(n); };
    if (view.rfind("DBA_", 0) == 0) return rest(4) + " in the database";
    if (view.rfind("ALL_", 0) == 0) return rest(4) + " accessible to the user";
    if (view.rfind("USER_", 0) == 0) return rest(5) + " of the user";
    if (view.rfind("V$", 0) == 0) return "Synonym for V_$" + rest(2);
    return "";
}

} // namespace

void nlsViews(std::vector<DictView>& v) {
    const std::vector<DictColumn> cols = {{"PARAMETER", CT::Varchar2, 30, "r.column1"},
                                          {"VALUE", CT::Varchar2, 40, "r.column2"}};
    add(v, "NLS_SESSION_PARAMETERS", P, cols, nlsRows(NlsScope::Session));
    add(v, "NLS_DATABASE_PARAMETERS", P, cols, nlsRows(NlsScope::Database));
    add(v, "NLS_INSTANCE_PARAMETERS", P, cols, nlsRows(NlsScope::Instance));
    add(v, "V$NLS_PARAMETERS", P,
        {{"PARAMETER", CT::Varchar2, 64, "r.column1"}, {"VALUE", CT::Varchar2, 64, "r.column2"}},
        nlsRows(NlsScope::Parameters));
    // Each of the four product names ends in a space, and every row gets the same VERSION from
    // ora_version().
    add(v, "PRODUCT_COMPONENT_VERSION", P,
        {{"PRODUCT", CT::Varchar2, 64, "r.column1"},
         {"VERSION", CT::Varchar2, 64, "ora_version()"},
         {"STATUS", CT::Varchar2, 64, "'Production'"}},
        "(VALUES ('NLSRTL '), ('Oracle Database Embedded Edition '), ('PL/SQL '), "
        "('TNS for Linux: ')) r");
    // All of the rows are fixed except NLS_RDBMS_VERSION and GLOBAL_DB_NAME, which are computed at
    // query time.
    add(v, "DATABASE_PROPERTIES", P,
        {{"PROPERTY_NAME", CT::Varchar2, 30, "r.column1"},
         {"PROPERTY_VALUE", CT::Varchar2, 4000, "r.column2"},
         {"DESCRIPTION", CT::Varchar2, 4000, "r.column3"}},
        "(VALUES ('DICT.BASE', '2', 'dictionary base tables version #'), "
        "('DEFAULT_TEMP_TABLESPACE', 'TEMP', 'Name of default temporary tablespace'), "
        "('DEFAULT_PERMANENT_TABLESPACE', 'USERS', 'Name of default permanent tablespace'), "
        "('DBTIMEZONE', '+00:00', 'DB time zone'), "
        "('NLS_LANGUAGE', 'AMERICAN', 'Language'), "
        "('NLS_TERRITORY', 'AMERICA', 'Territory'), "
        "('NLS_CHARACTERSET', 'AL32UTF8', 'Character set'), "
        "('NLS_NCHAR_CHARACTERSET', 'AL16UTF16', 'NCHAR Character set'), "
        "('NLS_RDBMS_VERSION', ora_version(), 'RDBMS version for NLS parameters'), "
        "('GLOBAL_DB_NAME', upper(ora_db_name()), 'Global database name')) r");
}

// DICTIONARY and DICT: every view added so far, the DBA_ and V$ ones to those who may read
// them.
void dictionaryListViews(std::vector<DictView>& v) {
    // The VALUES list is built the same way as in nlsRows. It always has at least the two rows
    // added below, even when v is empty.
    std::string rows;
    auto row = [&](const std::string& name, const std::string& text, bool restricted) {
        rows += (rows.empty() ? "(VALUES (" : ", (") + literal(name) + ", " + literal(text) + ", " +
                (restricted ? "1" : "0") + ")";
    };
    // Only the views already in v with publicSynonym set are listed, so this function must run
    // after every family it should describe. A view is marked restricted (column3 = 1) when its
    // access is DictAccess::Dictionary.
    for (const DictView& d : v)
        if (d.publicSynonym) row(d.name, comment(d.name), d.access == DictAccess::Dictionary);
    // DICTIONARY and DICT are added after the loop, so they are written in by hand.
    row("DICTIONARY", "Description of data dictionary tables and views", false);
    row("DICT", "Synonym for DICTIONARY", false);
    // nullif turns the empty comment that comment() returns for unprefixed names into NULL.
    const std::vector<DictColumn> cols = {
        {"TABLE_NAME", CT::Varchar2, 30, "r.column1"},
        {"COMMENTS", CT::Varchar2, 4000, "nullif(r.column2, '')"}};
    // The EXISTS test does not depend on the row. A session that holds any of the three privileges
    // sees every row; any other session sees only the rows with column3 = 0.
    const std::string where =
        "r.column3 = 0 OR EXISTS (SELECT 1 FROM temp.orv_session_privs p WHERE p.name IN "
        "('SELECT ANY DICTIONARY','SELECT_CATALOG_ROLE','SYSDBA'))";
    // Both views share the same rows and the same filter.
    add(v, "DICTIONARY", P, cols, rows + ") r", where);
    add(v, "DICT", P, cols, rows + ") r", where);
}

} // namespace orv::engine::dict

// The catalog's tables: a new database's catalog with its first rows, and the tables and
// indexes added to databases made by earlier versions.
#include "catalog/catalog.h"
#include "catalog/profiles.h"
#include "catalog/segments.h"
#include "catalog/undo.h"

namespace orv::engine {

// ---------------------------------------------------------------- catalog

namespace {

// stored code and triggers; databases made before them get these tables on opening
const char* kCodeTables = R"SQL(
CREATE TABLE IF NOT EXISTS orv_source(obj INTEGER NOT NULL, line INTEGER NOT NULL,
  text TEXT NOT NULL, PRIMARY KEY(obj, line));
CREATE TABLE IF NOT EXISTS orv_trigger(obj INTEGER PRIMARY KEY, trigger_type TEXT NOT NULL,
  event TEXT NOT NULL, base_type TEXT NOT NULL, tab INTEGER, update_cols TEXT,
  referencing TEXT NOT NULL, when_clause TEXT, status TEXT NOT NULL, description TEXT NOT NULL,
  action_type TEXT NOT NULL, body TEXT NOT NULL);
)SQL";

// compile errors of stored code; databases made before them get this table on opening
const char* kErrorTable = R"SQL(
CREATE TABLE IF NOT EXISTS orv_error(obj INTEGER NOT NULL, seq INTEGER NOT NULL,
  line INTEGER NOT NULL, position INTEGER NOT NULL, text TEXT NOT NULL,
  attribute TEXT NOT NULL, message_number INTEGER NOT NULL, PRIMARY KEY(obj, seq));
)SQL";

// dependencies of views and stored code (ref_obj NULL for the dictionary's views), expressions
// of function-based indexes, a view's own column list, and VIEW$'s OBJ# column; databases made
// before them get these on opening
const char* kViewTables = R"SQL(
CREATE TABLE IF NOT EXISTS orv_dep(obj INTEGER NOT NULL, ref_obj INTEGER, ref_owner TEXT NOT NULL,
  ref_name TEXT NOT NULL, ref_type TEXT NOT NULL, PRIMARY KEY(obj, ref_owner, ref_name, ref_type));
CREATE INDEX IF NOT EXISTS orv_dep_ref ON orv_dep(ref_obj);
CREATE TABLE IF NOT EXISTS orv_iexpr(obj INTEGER NOT NULL, pos INTEGER NOT NULL,
  expr TEXT NOT NULL, sql TEXT NOT NULL, PRIMARY KEY(obj, pos));
ALTER TABLE orv_view ADD COLUMN col_names TEXT;
ALTER TABLE orv_view ADD COLUMN "OBJ#" INTEGER GENERATED ALWAYS AS (obj) VIRTUAL;
)SQL";

// materialized views: the query, its container table (tab) and how it is refreshed; databases
// made before them get the table on opening
const char* kMViewTable = R"SQL(
CREATE TABLE IF NOT EXISTS orv_mview(obj INTEGER PRIMARY KEY, tab INTEGER NOT NULL,
  query TEXT NOT NULL, build_mode TEXT NOT NULL, refresh_method TEXT NOT NULL,
  refresh_mode TEXT NOT NULL, rewrite INTEGER NOT NULL, last_refresh TEXT,
  last_refresh_type TEXT, staleness TEXT NOT NULL);
)SQL";

// object and collection types: a collection's element (elem_*) or an object's attributes;
// a type_owner names a user-defined type, none a built-in one
const char* kTypeTables = R"SQL(
CREATE TABLE IF NOT EXISTS orv_type(obj INTEGER PRIMARY KEY, typecode TEXT NOT NULL,
  coll_type TEXT, upper_bound INTEGER, elem_type TEXT, elem_type_owner TEXT, length INTEGER,
  precision INTEGER, scale INTEGER);
CREATE TABLE IF NOT EXISTS orv_type_attr(obj INTEGER NOT NULL, pos INTEGER NOT NULL,
  name TEXT NOT NULL, type TEXT NOT NULL, type_owner TEXT, length INTEGER, precision INTEGER,
  scale INTEGER, PRIMARY KEY(obj, pos));
)SQL";

// arguments of stored code, taken from the headers, and synonyms' targets; databases made
// before get the tables (and their code no argument rows) on opening
const char* kArgTable = R"SQL(
CREATE TABLE IF NOT EXISTS orv_syn(obj INTEGER PRIMARY KEY, table_owner TEXT NOT NULL,
  table_name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS orv_arg(obj INTEGER NOT NULL, seq INTEGER NOT NULL,
  subprogram TEXT NOT NULL, overload INTEGER, position INTEGER NOT NULL, sequence INTEGER NOT NULL,
  name TEXT, data_type TEXT, in_out TEXT NOT NULL, pls_type TEXT, default_value TEXT,
  PRIMARY KEY(obj, seq));
)SQL";

// segment attributes, statistics and partitions; databases made before them get these tables
// on opening. An object without an orv_seg row has the default attributes.
const char* kSegTables = R"SQL(
CREATE TABLE IF NOT EXISTS orv_seg(obj INTEGER PRIMARY KEY, pct_free INTEGER, pct_used INTEGER,
  ini_trans INTEGER, max_trans INTEGER, initial_extent INTEGER, next_extent INTEGER,
  min_extents INTEGER, max_extents INTEGER, pct_increase INTEGER, freelists INTEGER,
  freelist_groups INTEGER, buffer_pool TEXT, logging TEXT, cache TEXT, temporary TEXT,
  duration TEXT, iot TEXT, partitioning TEXT, compress INTEGER, reverse TEXT,
  extra_bytes INTEGER NOT NULL DEFAULT 0,
  num_rows INTEGER, blocks INTEGER, empty_blocks INTEGER, avg_space INTEGER, chain_cnt INTEGER,
  avg_row_len INTEGER, sample_size INTEGER, last_analyzed TEXT, distinct_keys INTEGER,
  leaf_blocks INTEGER, blevel INTEGER, avg_leaf INTEGER, avg_data INTEGER, clustering INTEGER);
CREATE TABLE IF NOT EXISTS orv_part(id INTEGER PRIMARY KEY, obj INTEGER NOT NULL,
  pos INTEGER NOT NULL, name TEXT NOT NULL, high_value TEXT, ts INTEGER, UNIQUE(obj, name));
CREATE TABLE IF NOT EXISTS orv_partkey(obj INTEGER NOT NULL, pos INTEGER NOT NULL,
  name TEXT NOT NULL, PRIMARY KEY(obj, pos));
CREATE TABLE IF NOT EXISTS orv_constate(con INTEGER PRIMARY KEY, status TEXT NOT NULL,
  validated TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS orv_conrely(con INTEGER PRIMARY KEY);
CREATE TABLE IF NOT EXISTS orv_dir(obj INTEGER PRIMARY KEY, path TEXT NOT NULL);
)SQL";

// row movement switched on, partitioned indexes (their locality and method) and their
// partitions; databases made before them get these tables on opening
const char* kPartTables = R"SQL(
CREATE TABLE IF NOT EXISTS orv_rowmove(obj INTEGER PRIMARY KEY);
CREATE TABLE IF NOT EXISTS orv_pindex(obj INTEGER PRIMARY KEY, locality TEXT NOT NULL,
  type TEXT NOT NULL, def_ts INTEGER);
CREATE TABLE IF NOT EXISTS orv_ipart(id INTEGER PRIMARY KEY, obj INTEGER NOT NULL,
  pos INTEGER NOT NULL, name TEXT NOT NULL, high_value TEXT, ts INTEGER, UNIQUE(obj, name));
CREATE TABLE IF NOT EXISTS orv_ipartkey(obj INTEGER NOT NULL, pos INTEGER NOT NULL,
  name TEXT NOT NULL, PRIMARY KEY(obj, pos));
)SQL";

// tables that have held a NUMBER of more than 15 digits: their numbers sort exactly (see
// bind/number_order.cpp); databases made before it get it on opening
const char* kLongNumberTable = "CREATE TABLE IF NOT EXISTS orv_numlong(obj INTEGER PRIMARY KEY);";

// column statistics (ANALYZE, DBMS_STATS): low and high values in the server's internal form
const char* kColumnStatsTable = R"SQL(
CREATE TABLE IF NOT EXISTS orv_colstat(obj INTEGER NOT NULL, col TEXT NOT NULL,
  num_distinct INTEGER NOT NULL, low_value BLOB, high_value BLOB, num_nulls INTEGER NOT NULL,
  density REAL NOT NULL, sample_size INTEGER NOT NULL, avg_col_len INTEGER NOT NULL,
  last_analyzed TEXT NOT NULL, PRIMARY KEY(obj, col));
)SQL";

// Indexes for the lookups DDL and the dictionary views make by a column other than a key, so
// that their cost does not grow with the size of the schema. Databases made before them get
// them on opening.
const char* kCatalogIndexes = R"SQL(
CREATE INDEX IF NOT EXISTS orv_con_obj ON orv_con(obj);
CREATE INDEX IF NOT EXISTS orv_con_name ON orv_con(name);
CREATE INDEX IF NOT EXISTS orv_con_ref ON orv_con(ref_con);
CREATE INDEX IF NOT EXISTS orv_ind_tab ON orv_ind(tab);
CREATE INDEX IF NOT EXISTS orv_trigger_tab ON orv_trigger(tab);
CREATE INDEX IF NOT EXISTS orv_seg_part ON orv_seg(partitioning) WHERE partitioning IS NOT NULL;
CREATE INDEX IF NOT EXISTS orv_obj_kind ON orv_obj(owner, type, name);
CREATE INDEX IF NOT EXISTS orv_obj_type ON orv_obj(type, name);
)SQL";

// Base tables for a new database only. They use plain CREATE TABLE, so running this on a file that
// already has them fails. orv_con.cols holds a comma list that upgradeTables copies into orv_ccol
// for files made before that table.
const char* kSchema = R"SQL(
CREATE TABLE orv_db(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE orv_ts(ts INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, contents TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'ONLINE', block_size INTEGER NOT NULL DEFAULT 8192,
  extent_management TEXT NOT NULL DEFAULT 'LOCAL', file_name TEXT, bytes INTEGER);
CREATE TABLE orv_user(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, type INTEGER NOT NULL,
  password TEXT, datats INTEGER, tempts INTEGER, ctime TEXT NOT NULL, ptime TEXT,
  status TEXT NOT NULL DEFAULT 'OPEN', lock_date TEXT, expiry_date TEXT,
  profile TEXT NOT NULL DEFAULT 'DEFAULT', password_required TEXT);
CREATE TABLE orv_sysauth(grantee INTEGER NOT NULL, privilege TEXT NOT NULL, is_role INTEGER NOT NULL,
  admin_option INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(grantee, privilege));
CREATE TABLE orv_obj(id INTEGER PRIMARY KEY, owner INTEGER NOT NULL, name TEXT NOT NULL,
  type TEXT NOT NULL, namespace INTEGER NOT NULL, created TEXT NOT NULL, last_ddl TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'VALID', storage TEXT, ts INTEGER, UNIQUE(owner, name, namespace));
CREATE TABLE orv_col(obj INTEGER NOT NULL, col INTEGER NOT NULL, name TEXT NOT NULL,
  type TEXT NOT NULL, length INTEGER NOT NULL, precision INTEGER, scale INTEGER,
  nullable INTEGER NOT NULL, default_sql TEXT, PRIMARY KEY(obj, col), UNIQUE(obj, name));
CREATE TABLE orv_con(id INTEGER PRIMARY KEY, owner INTEGER NOT NULL, name TEXT NOT NULL,
  obj INTEGER NOT NULL, type TEXT NOT NULL, cols TEXT, ref_con INTEGER, delete_rule TEXT,
  search_condition TEXT, generated TEXT NOT NULL DEFAULT 'USER NAME', UNIQUE(owner, name));
CREATE TABLE orv_objauth(obj INTEGER NOT NULL, grantee INTEGER NOT NULL, privilege TEXT NOT NULL,
  grantor INTEGER NOT NULL, grantable INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(obj, grantee, privilege));
CREATE TABLE orv_ind(obj INTEGER PRIMARY KEY, tab INTEGER NOT NULL, uniqueness TEXT NOT NULL,
  index_type TEXT NOT NULL, con INTEGER);
CREATE TABLE orv_icol(obj INTEGER NOT NULL, pos INTEGER NOT NULL, name TEXT NOT NULL,
  descend TEXT NOT NULL, PRIMARY KEY(obj, pos));
CREATE TABLE orv_view(obj INTEGER PRIMARY KEY, text TEXT NOT NULL, read_only INTEGER NOT NULL);
CREATE TABLE orv_ccol(con INTEGER NOT NULL, pos INTEGER NOT NULL, name TEXT NOT NULL,
  PRIMARY KEY(con, pos));
CREATE TABLE orv_comment(obj INTEGER NOT NULL, col TEXT NOT NULL, text TEXT NOT NULL,
  PRIMARY KEY(obj, col));
CREATE TABLE orv_seq(obj INTEGER PRIMARY KEY, min_value INTEGER NOT NULL, max_value INTEGER NOT NULL,
  increment INTEGER NOT NULL, cycle INTEGER NOT NULL, ord INTEGER NOT NULL, cache INTEGER NOT NULL,
  next_value INTEGER NOT NULL);
CREATE TABLE orv_param(num INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, type INTEGER NOT NULL,
  value TEXT, isdefault TEXT NOT NULL DEFAULT 'TRUE', description TEXT);
)SQL";

} // namespace

// Builds a new database. Tables come first, then the first rows: orv_db keys, tablespaces, storage
// and security catalogs, accounts, system grants and parameters.
void Catalog::create(const std::string& password, const std::string& version,
                     const std::string& dbName) {
    exec(db_, kSchema);
    undo::ensureSchema(db_);
    // Must follow kSchema, because it alters orv_view, which kSchema creates.
    exec(db_, kViewTables);
    exec(db_, kCodeTables);
    exec(db_, kSegTables);
    exec(db_, kArgTable);
    exec(db_, kMViewTable);
    exec(db_, kTypeTables);
    exec(db_, kErrorTable);
    exec(db_, kPartTables);
    exec(db_, kLongNumberTable);
    exec(db_, kColumnStatsTable);
    // Last, since its indexes cover tables from kSchema, kCodeTables and kSegTables.
    exec(db_, kCatalogIndexes);
    // One timestamp serves as the creation date, as ctime and ptime of every account.
    const std::string now = dateToStorage(nowLocal());
    {
        Stmt s(db_, "INSERT INTO orv_db VALUES(?,?)");
        // The statement is reset after each row so the same prepared statement takes the next key
        // and value; both parameters are rebound each call.
        auto put = [&](const std::string& k, const std::string& v) {
            s.bind(1, k).bind(2, v).run();
            sqlite3_reset(s.handle());
        };
        put("format", "1");
        put("version", version);
        put("name", dbName);
        put("created", now);
        // The hash modulo 999999999 lies in 0..999999998, so the dbid falls in
        // 1000000000..1999999998 and always has ten digits. std::hash output is
        // implementation-defined, so the same name and time may give other ids on other builds.
        put("dbid",
            std::to_string(1000000000 + (std::hash<std::string>{}(dbName + now) % 999999999)));
    }
    // Tablespace 1 is the one named by the undo_tablespace parameter. Tablespace 3 is the
    // temporary tablespace given to type 1 accounts in add.
    exec(db_, "INSERT INTO orv_ts(ts,name,contents) VALUES (0,'SYSTEM','PERMANENT'),"
              "(1,'UNDOTBS1','UNDO'),(2,'SYSAUX','PERMANENT'),(3,'TEMP','TEMPORARY'),"
              "(4,'USERS','PERMANENT')");
    createStorageCatalog(db_);
    ensureSecurityCatalog(db_);
    {
        Stmt u(db_, "INSERT INTO orv_user(id,name,type,password,datats,tempts,ctime,ptime,"
                    "password_required) VALUES(?,?,?,?,?,?,?,?,?)");
        // Type 1 rows (SYS and SYSTEM here) get data tablespace dts and temporary tablespace 3.
        // Other rows get NULL for both. Only type 0 rows get password_required 'NO'. Accounts with
        // withPw get a hash of the password passed to create.
        auto add = [&](int id, const char* name, int type, bool withPw, int dts) {
            u.bind(1, id).bind(2, std::string(name)).bind(3, type);
            if (withPw) // each account its own salt: equal passwords must not show
                u.bind(4, hashPassword(password));
            else
                u.bindNull(4);
            if (type == 1)
                u.bind(5, dts).bind(6, 3);
            else
                u.bindNull(5).bindNull(6);
            u.bind(7, now).bind(8, now);
            if (type == 0)
                u.bind(9, std::string("NO"));
            else
                u.bindNull(9);
            u.run();
            sqlite3_reset(u.handle());
            sqlite3_clear_bindings(u.handle());
        };
        // The numeric ids 2, 3, 4, 9 and 10 must match the role-to-id mapping used for the grants
        // below.
        add(kSysId, "SYS", 1, true, 0);
        add(kPublicId, "PUBLIC", 0, false, 0);
        add(2, "CONNECT", 0, false, 0);
        add(3, "RESOURCE", 0, false, 0);
        add(4, "DBA", 0, false, 0);
        add(kSystemId, "SYSTEM", 1, true, 0);
        add(6, "SELECT_CATALOG_ROLE", 0, false, 0);
        add(7, "EXECUTE_CATALOG_ROLE", 0, false, 0);
        add(8, "DELETE_CATALOG_ROLE", 0, false, 0);
        add(9, "EXP_FULL_DATABASE", 0, false, 0);
        add(10, "IMP_FULL_DATABASE", 0, false, 0);
    }
    {
        Stmt g(db_,
               "INSERT INTO orv_sysauth(grantee,privilege,is_role,admin_option) VALUES(?,?,?,?)");
        auto grant = [&](int to, const std::string& what, bool role, bool admin) {
            g.bind(1, to).bind(2, what).bind(3, role ? 1 : 0).bind(4, admin ? 1 : 0).run();
            sqlite3_reset(g.handle());
        };
        for (const auto& g : predefinedRoleGrants()) {
            // Maps a role name to the id given in add, so "DBA" gives 4. Any name not listed falls
            // to 10, so an entry for another role would be granted to IMP_FULL_DATABASE.
            const int role = std::string(g.role) == "CONNECT"             ? 2
                             : std::string(g.role) == "RESOURCE"          ? 3
                             : std::string(g.role) == "DBA"               ? 4
                             : std::string(g.role) == "EXP_FULL_DATABASE" ? 9
                                                                          : 10;
            // Only grants to id 4 carry the admin option.
            grant(role, g.privilege, g.isRole, role == 4);
        }
        // Id 4 receives the catalog, export and import roles, each with admin option.
        for (const char* r : {"SELECT_CATALOG_ROLE", "EXECUTE_CATALOG_ROLE", "DELETE_CATALOG_ROLE",
                              "EXP_FULL_DATABASE", "IMP_FULL_DATABASE"})
            grant(4, r, true, true);
        // SYS and SYSTEM get the DBA role with admin option, plus SYSDBA and SYSOPER as privileges
        // (is_role 0).
        for (int who : {kSysId, kSystemId}) {
            grant(who, "DBA", true, true);
            grant(who, "SYSDBA", false, false);
            grant(who, "SYSOPER", false, false);
        }
        for (const char* r : {"CONNECT", "RESOURCE", "SELECT_CATALOG_ROLE", "EXECUTE_CATALOG_ROLE",
                              "DELETE_CATALOG_ROLE", "EXP_FULL_DATABASE", "IMP_FULL_DATABASE"})
            grant(kSysId, r, true, true);
        grant(kSystemId, "UNLIMITED TABLESPACE", false, true);
    }
    {
        // Values kept relative to the database file's folder are completed by V$PARAMETER.
        Stmt p(db_, "INSERT INTO orv_param(num,name,type,value,isdefault,description) "
                    "VALUES(?,?,?,?,?,?)");
        // Parameter numbers follow call order: processes is 1, sessions 2, and so on, so inserting
        // a call shifts every later number.
        int num = 1;
        // For example, dbName "orcl" gives "orcl.ctl" and the "orcl_dump/…" directories.
        const std::string stem = dbName;
        auto param = [&](const std::string& name, int type, const std::string& value,
                         const char* isdef, const char* desc) {
            p.bind(1, num++)
                .bind(2, name)
                .bind(3, type)
                .bind(4, value)
                .bind(5, std::string(isdef))
                .bind(6, std::string(desc));
            p.run();
            sqlite3_reset(p.handle());
        };
        param("processes", 3, "150", "FALSE", "user processes");
        param("sessions", 3, "170", "TRUE", "user and system sessions");
        param("sga_target", 6, "167772160", "FALSE", "Target size of SGA");
        param("control_files", 2, stem + ".ctl", "FALSE", "control file names list");
        param("db_block_size", 3, "8192", "FALSE", "Size of database block in bytes");
        // Set to the same version string stored under "version" in orv_db.
        param("compatible", 2, version, "FALSE",
              "Database will be completely compatible with this software version");
        param("db_files", 3, "200", "TRUE", "max allowable # db files");
        param("undo_management", 2, "AUTO", "FALSE",
              "instance runs in SMU mode if TRUE, else in RBU mode");
        param("undo_tablespace", 2, "UNDOTBS1", "FALSE", "use/switch undo tablespace");
        param("remote_login_passwordfile", 2, "EXCLUSIVE", "FALSE",
              "password file usage parameter");
        param("db_domain", 2, "", "TRUE",
              "directory part of global database name stored with CREATE DATABASE");
        param("instance_name", 2, stem, "TRUE", "instance name supported by the instance");
        param("db_name", 2, stem, "FALSE", "database name specified in CREATE DATABASE");
        param("open_cursors", 3, "300", "FALSE", "max # cursors per session");
        param("background_dump_dest", 2, stem + "_dump/bdump", "FALSE",
              "Detached process dump directory");
        param("user_dump_dest", 2, stem + "_dump/udump", "FALSE", "User process dump directory");
        param("core_dump_dest", 2, stem + "_dump/cdump", "FALSE", "Core dump directory");
        param("max_dump_file_size", 2, "UNLIMITED", "TRUE", "Maximum size (blocks) of dump file");
        param("audit_trail", 2, "NONE", "TRUE", "enable system auditing");
        param("timed_statistics", 1, "TRUE", "TRUE", "maintain internal timing statistics");
        param("nls_language", 2, "AMERICAN", "TRUE", "NLS language name");
        param("nls_territory", 2, "AMERICA", "TRUE", "NLS territory name");
        param("nls_date_format", 2, "", "TRUE", "NLS Oracle date format");
        param("log_archive_dest", 2, "", "TRUE", "archival destination text string");
        param("shared_pool_size", 6, "0", "TRUE", "size in bytes of shared pool");
        param("db_cache_size", 6, "0", "TRUE",
              "Size of DEFAULT buffer pool for standard block size buffers");
        param("pga_aggregate_target", 6, "16777216", "FALSE",
              "Target size for the aggregate PGA memory consumed by the instance");
        param("job_queue_processes", 3, "10", "FALSE", "number of job queue slave processes");
    }
}

// A file counts as a database when the orv_db table exists; the count is 0 or 1, since table names
// are unique.
bool Catalog::isDatabase() {
    Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_db'");
    s.step();
    return s.integer(0) == 1;
}

// orv_obj is not checked because it belongs to the base schema. Every statement in kCatalogIndexes
// uses IF NOT EXISTS, so running the script where some indexes exist is harmless.
void Catalog::upgradeIndexes() {
    // the indexes come after every table they cover; only a file without them is written
    for (const char* t : {"orv_con", "orv_ind", "orv_trigger", "orv_seg"}) {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
        s.bind(1, std::string(t));
        s.step();
        if (s.integer(0) == 0) return;
    }
    // the newest of them: the others are there when it is
    Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='index' AND name='orv_obj_type'");
    s.step();
    if (s.integer(0) == 0) exec(db_, kCatalogIndexes);
}

// Indexes come after tables because upgradeTables may be what creates orv_trigger and orv_seg.
void Catalog::upgrade() {
    undo::ensureSchema(db_);
    upgradeTables();
    upgradeIndexes();
}

// Each probe checks one table of a group and runs the whole group when that table is missing.
// kViewTables contains ALTER TABLE ADD COLUMN, which fails if repeated, so orv_dep must be absent
// only while those columns are absent too.
void Catalog::upgradeTables() {
    // each step only writes when its table is missing: opening never needs the write lock
    upgradeStorageCatalog(db_);
    ensureSecurityCatalog(db_);
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_dep'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kViewTables);
    }
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_trigger'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kCodeTables);
    }
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_seg'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kSegTables);
    }
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_arg'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kArgTable);
    }
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_error'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kErrorTable);
    }
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_mview'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kMViewTable);
    }
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_type'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kTypeTables);
    }
    {
        Stmt s(db_,
               "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_ipartkey'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kPartTables);
    }
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_numlong'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kLongNumberTable);
    }
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_colstat'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kColumnStatsTable);
    }
    {
        // From here each probe returns as soon as its table exists, skipping every later step.
        // These steps therefore must stay last, and new groups belong above.
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_comment'");
        s.step();
        if (s.integer(0) == 1) return;
    }
    exec(db_, "CREATE TABLE IF NOT EXISTS orv_comment(obj INTEGER NOT NULL, col TEXT NOT NULL, "
              "text TEXT NOT NULL, PRIMARY KEY(obj, col))");
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_ccol'");
        s.step();
        if (s.integer(0) == 1) return;
    }
    exec(db_, "CREATE TABLE IF NOT EXISTS orv_ccol(con INTEGER NOT NULL, pos INTEGER NOT NULL, "
              "name TEXT NOT NULL, PRIMARY KEY(con, pos))");
    {
        // Copies each constraint's comma list into orv_ccol with positions from 1. For example,
        // "A,B" gives A at 1 and B at 2, while "A," gives A at 1 and an empty name at 2. An empty
        // list adds nothing, and names are taken as stored, without stripping. All rows are read
        // before any insert. INSERT OR IGNORE skips a (con, pos) pair that already exists.
        std::vector<std::pair<long long, std::string>> cons;
        Stmt c(db_, "SELECT id, cols FROM orv_con");
        while (c.step())
            cons.emplace_back(c.integer(0), c.text(1));
        Stmt ins(db_, "INSERT OR IGNORE INTO orv_ccol(con, pos, name) VALUES(?,?,?)");
        for (const auto& [id, cols] : cons) {
            int pos = 0;
            size_t b = 0;
            while (!cols.empty() && b <= cols.size()) {
                size_t e = cols.find(',', b);
                if (e == std::string::npos) e = cols.size();
                ins.bind(1, id).bind(2, ++pos).bind(3, cols.substr(b, e - b)).run();
                sqlite3_reset(ins.handle());
                b = e + 1;
            }
        }
    }
    // A file without orv_seq is given it together with orv_ind, orv_icol and orv_view in one
    // script.
    Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_seq'");
    s.step();
    if (s.integer(0) == 1) return;
    exec(db_,
         "CREATE TABLE IF NOT EXISTS orv_seq(obj INTEGER PRIMARY KEY, min_value INTEGER NOT "
         "NULL, max_value INTEGER NOT NULL, increment INTEGER NOT NULL, cycle INTEGER NOT NULL, "
         "ord INTEGER NOT NULL, cache INTEGER NOT NULL, next_value INTEGER NOT NULL)");
    exec(db_, "CREATE TABLE IF NOT EXISTS orv_ind(obj INTEGER PRIMARY KEY, tab INTEGER NOT NULL, "
              "uniqueness TEXT NOT NULL, index_type TEXT NOT NULL, con INTEGER);"
              "CREATE TABLE IF NOT EXISTS orv_icol(obj INTEGER NOT NULL, pos INTEGER NOT NULL, "
              "name TEXT NOT NULL, descend TEXT NOT NULL, PRIMARY KEY(obj, pos));"
              "CREATE TABLE IF NOT EXISTS orv_view(obj INTEGER PRIMARY KEY, text TEXT NOT NULL, "
              "read_only INTEGER NOT NULL)");
}

} // namespace orv::engine

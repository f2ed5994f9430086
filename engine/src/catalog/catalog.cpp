#include "catalog/catalog.h"
#include "catalog/segments.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orv::engine {

// ---------------------------------------------------------------- statements and errors

Stmt::Stmt(sqlite3* db, const std::string& sql) : db_(db) {
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st_, nullptr);
    if (rc != SQLITE_OK) throwSqlite(db, rc);
}
Stmt::~Stmt() {
    sqlite3_finalize(st_);
}
Stmt& Stmt::bind(int i, long long v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
}
Stmt& Stmt::bind(int i, const std::string& v) {
    sqlite3_bind_text(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
}
Stmt& Stmt::bindNull(int i) {
    sqlite3_bind_null(st_, i);
    return *this;
}
bool Stmt::step() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throwSqlite(db_, rc);
}
long long Stmt::integer(int c) const {
    return sqlite3_column_int64(st_, c);
}
std::string Stmt::text(int c) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
    return p ? std::string(p, size_t(sqlite3_column_bytes(st_, c))) : std::string();
}
bool Stmt::isNull(int c) const {
    return sqlite3_column_type(st_, c) == SQLITE_NULL;
}

void exec(sqlite3* db, const std::string& sql) {
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwSqlite(db, rc);
}

[[noreturn]] void throwSqlite(sqlite3* db, int rc, int offset) {
    const char* msg = db ? sqlite3_errmsg(db) : "";
    int prim = rc & 0xff;
    // Our own functions report Oracle errors as "ORA-nnnnn: text".
    if (msg && std::strncmp(msg, "ORA-", 4) == 0 && std::strlen(msg) > 11) {
        int code = std::atoi(msg + 4);
        throw OraError(code, std::string(msg + 11), offset);
    }
    switch (prim) {
    case SQLITE_INTERRUPT:
        throw OraError(1013, "user requested cancel of current operation", offset);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw OraError(54, "resource busy and acquire with NOWAIT specified", offset);
    case SQLITE_READONLY:
        throw OraError(16000, "database open for read-only access", offset);
    case SQLITE_FULL:
        throw OraError(1653, "unable to extend table: the storage is full", offset);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw OraError(1578, "ORACLE data block corrupted", offset);
    case SQLITE_NOMEM:
        throw OraError(4030, "out of process memory", offset);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        throw OraError(1115, "IO error reading block from file", offset);
    case SQLITE_TOOBIG:
        throw OraError(1489, "result of string concatenation is too long", offset);
    default: {
        char b[64];
        std::snprintf(b, sizeof b, "internal error code, arguments: [storage], [%d]", rc);
        throw OraError(600, b, offset);
    }
    }
}

// ---------------------------------------------------------------- passwords

namespace {

const int kIterations = 100000;

std::string hex(const unsigned char* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::vector<unsigned char> unhex(const std::string& s) {
    std::vector<unsigned char> out;
    auto v = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<unsigned char>(v(s[i]) * 16 + v(s[i + 1])));
    return out;
}

std::vector<unsigned char> derive(const std::string& pw, const std::vector<unsigned char>& salt,
                                  int iterations) {
    std::vector<unsigned char> out(32);
    if (PKCS5_PBKDF2_HMAC(pw.data(), int(pw.size()), salt.data(), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), out.data()) != 1)
        throw OraError(600, "internal error code, arguments: [password hash]");
    return out;
}

} // namespace

std::string hashPassword(const std::string& password) {
    std::vector<unsigned char> salt(16);
    if (RAND_bytes(salt.data(), int(salt.size())) != 1)
        throw OraError(600, "internal error code, arguments: [random]");
    auto h = derive(password, salt, kIterations);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + hex(salt.data(), salt.size()) +
           "$" + hex(h.data(), h.size());
}

bool verifyPassword(const std::string& password, const std::string& stored) {
    // format: pbkdf2-sha256$iterations$salt$hash
    const std::string prefix = "pbkdf2-sha256$";
    if (stored.compare(0, prefix.size(), prefix) != 0) return false;
    size_t a = stored.find('$', prefix.size());
    if (a == std::string::npos) return false;
    size_t b = stored.find('$', a + 1);
    if (b == std::string::npos) return false;
    int iterations = std::atoi(stored.substr(prefix.size(), a - prefix.size()).c_str());
    if (iterations < 1000 || iterations > 10000000) return false;
    auto salt = unhex(stored.substr(a + 1, b - a - 1));
    auto want = unhex(stored.substr(b + 1));
    if (salt.empty() || want.size() != 32) return false;
    auto got = derive(password, salt, iterations);
    return CRYPTO_memcmp(got.data(), want.data(), want.size()) == 0;
}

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
)SQL";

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

void Catalog::create(const std::string& password, const std::string& version,
                     const std::string& dbName) {
    exec(db_, kSchema);
    exec(db_, kViewTables);
    exec(db_, kCodeTables);
    exec(db_, kSegTables);
    exec(db_, kArgTable);
    exec(db_, kPartTables);
    exec(db_, kCatalogIndexes);
    const std::string now = dateToStorage(nowLocal());
    {
        Stmt s(db_, "INSERT INTO orv_db VALUES(?,?)");
        auto put = [&](const std::string& k, const std::string& v) {
            s.bind(1, k).bind(2, v).run();
            sqlite3_reset(s.handle());
        };
        put("format", "1");
        put("version", version);
        put("name", dbName);
        put("created", now);
        put("dbid",
            std::to_string(1000000000 + (std::hash<std::string>{}(dbName + now) % 999999999)));
    }
    exec(db_, "INSERT INTO orv_ts(ts,name,contents) VALUES (0,'SYSTEM','PERMANENT'),"
              "(1,'UNDOTBS1','UNDO'),(2,'SYSAUX','PERMANENT'),(3,'TEMP','TEMPORARY'),"
              "(4,'USERS','PERMANENT')");
    createStorageCatalog(db_);
    const std::string hash = hashPassword(password);
    {
        Stmt u(db_, "INSERT INTO orv_user(id,name,type,password,datats,tempts,ctime,ptime,"
                    "password_required) VALUES(?,?,?,?,?,?,?,?,?)");
        auto add = [&](int id, const char* name, int type, bool withPw, int dts) {
            u.bind(1, id).bind(2, std::string(name)).bind(3, type);
            if (withPw)
                u.bind(4, hash);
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
        grant(2, "CREATE SESSION", false, false);
        for (const char* p :
             {"CREATE TABLE", "CREATE SEQUENCE", "CREATE PROCEDURE", "CREATE TRIGGER",
              "CREATE TYPE", "CREATE CLUSTER", "CREATE INDEXTYPE", "CREATE OPERATOR"})
            grant(3, p, false, false);
        for (const auto& p : systemPrivileges())
            if (p != "SYSDBA" && p != "SYSOPER") grant(4, p, false, true);
        for (const char* r : {"SELECT_CATALOG_ROLE", "EXECUTE_CATALOG_ROLE", "DELETE_CATALOG_ROLE",
                              "EXP_FULL_DATABASE", "IMP_FULL_DATABASE"})
            grant(4, r, true, true);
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
        int num = 1;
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

bool Catalog::isDatabase() {
    Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_db'");
    s.step();
    return s.integer(0) == 1;
}

void Catalog::upgradeIndexes() {
    // the indexes come after every table they cover; only a file without them is written
    for (const char* t : {"orv_con", "orv_ind", "orv_trigger", "orv_seg"}) {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
        s.bind(1, std::string(t));
        s.step();
        if (s.integer(0) == 0) return;
    }
    Stmt s(db_, "SELECT count(*) FROM sqlite_master WHERE type='index' AND name='orv_seg_part'");
    s.step();
    if (s.integer(0) == 0) exec(db_, kCatalogIndexes);
}

void Catalog::upgrade() {
    upgradeTables();
    upgradeIndexes();
}

void Catalog::upgradeTables() {
    // each step only writes when its table is missing: opening never needs the write lock
    upgradeStorageCatalog(db_);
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
        Stmt s(db_,
               "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_ipartkey'");
        s.step();
        if (s.integer(0) == 0) exec(db_, kPartTables);
    }
    {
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

std::optional<int> Catalog::findIndex(int ownerId, const std::string& name) {
    Stmt s(db_, "SELECT id FROM orv_obj WHERE owner=? AND name=? AND namespace=4");
    s.bind(1, ownerId).bind(2, name);
    if (!s.step()) return {};
    return int(s.integer(0));
}

std::optional<ObjectRow> Catalog::findSequence(int ownerId, const std::string& name) {
    Stmt s(db_,
           "SELECT o.id, o.owner, u.name, o.name FROM orv_obj o JOIN orv_user u ON u.id=o.owner "
           "WHERE o.owner=? AND o.name=? AND o.type='SEQUENCE'");
    s.bind(1, ownerId).bind(2, name);
    if (!s.step()) return {};
    ObjectRow o;
    o.id = int(s.integer(0));
    o.ownerId = int(s.integer(1));
    o.owner = s.text(2);
    o.name = s.text(3);
    o.type = "SEQUENCE";
    return o;
}

std::string Catalog::viewText(int objId) {
    Stmt s(db_, "SELECT text FROM orv_view WHERE obj=?");
    s.bind(1, objId);
    return s.step() ? s.text(0) : std::string();
}

void Catalog::forgetObject(int objId) {
    // indexes of a table go with it
    std::vector<long long> indexes;
    {
        Stmt s(db_, "SELECT obj FROM orv_ind WHERE tab=?");
        s.bind(1, objId);
        while (s.step())
            indexes.push_back(s.integer(0));
    }
    // so do its triggers
    {
        Stmt s(db_, "SELECT obj FROM orv_trigger WHERE tab=?");
        s.bind(1, objId);
        while (s.step())
            indexes.push_back(s.integer(0));
    }
    for (long long i : indexes)
        forgetObject(int(i));
    for (const char* q :
         {"DELETE FROM orv_ccol WHERE con IN (SELECT id FROM orv_con WHERE obj=?)",
          "DELETE FROM orv_constate WHERE con IN (SELECT id FROM orv_con WHERE obj=?)",
          "DELETE FROM orv_comment WHERE obj=?", "DELETE FROM orv_col WHERE obj=?",
          "DELETE FROM orv_con WHERE obj=?", "DELETE FROM orv_objauth WHERE obj=?",
          "DELETE FROM orv_ind WHERE obj=?", "DELETE FROM orv_icol WHERE obj=?",
          "DELETE FROM orv_view WHERE obj=?", "DELETE FROM orv_seq WHERE obj=?",
          "DELETE FROM orv_dep WHERE obj=?1 OR ref_obj=?1", "DELETE FROM orv_iexpr WHERE obj=?",
          "DELETE FROM orv_source WHERE obj=?", "DELETE FROM orv_trigger WHERE obj=?",
          "DELETE FROM orv_arg WHERE obj=?", "DELETE FROM orv_syn WHERE obj=?",
          "DELETE FROM orv_seg WHERE obj IN (SELECT id FROM orv_part WHERE obj=?1)",
          "DELETE FROM orv_seg WHERE obj=?", "DELETE FROM orv_part WHERE obj=?",
          "DELETE FROM orv_partkey WHERE obj=?", "DELETE FROM orv_rowmove WHERE obj=?",
          "DELETE FROM orv_seg WHERE obj IN (SELECT id FROM orv_ipart WHERE obj=?1)",
          "DELETE FROM orv_ipart WHERE obj=?", "DELETE FROM orv_ipartkey WHERE obj=?",
          "DELETE FROM orv_pindex WHERE obj=?", "DELETE FROM orv_obj WHERE id=?"}) {
        Stmt d(db_, q);
        d.bind(1, objId).run();
    }
}

std::string Catalog::fact(const std::string& key) {
    Stmt s(db_, "SELECT value FROM orv_db WHERE key=?");
    s.bind(1, key);
    return s.step() ? s.text(0) : std::string();
}

namespace {
UserRow readUser(Stmt& s) {
    UserRow u;
    u.id = int(s.integer(0));
    u.name = s.text(1);
    u.type = int(s.integer(2));
    u.passwordHash = s.text(3);
    u.defaultTs = int(s.integer(4));
    u.tempTs = int(s.integer(5));
    u.status = s.text(6);
    u.profile = s.text(7);
    return u;
}
const char* kUserCols = "SELECT id,name,type,password,datats,tempts,status,profile FROM orv_user ";
} // namespace

std::optional<UserRow> Catalog::findUser(const std::string& name) {
    Stmt s(db_, std::string(kUserCols) + "WHERE name=?");
    s.bind(1, name);
    if (!s.step()) return {};
    return readUser(s);
}

std::optional<UserRow> Catalog::userById(int id) {
    Stmt s(db_, std::string(kUserCols) + "WHERE id=?");
    s.bind(1, id);
    if (!s.step()) return {};
    return readUser(s);
}

int Catalog::nextUserId() {
    Stmt s(db_, "SELECT max(max(id)+1, 30) FROM orv_user");
    s.step();
    return int(s.integer(0));
}

std::optional<int> Catalog::tablespaceId(const std::string& name) {
    Stmt s(db_, "SELECT ts FROM orv_ts WHERE name=?");
    s.bind(1, name);
    if (!s.step()) return {};
    return int(s.integer(0));
}

std::string Catalog::tablespaceName(int id) {
    Stmt s(db_, "SELECT name FROM orv_ts WHERE ts=?");
    s.bind(1, id);
    return s.step() ? s.text(0) : std::string();
}

std::set<int> Catalog::enabledIds(int userId) {
    std::set<int> ids{userId, kPublicId};
    std::vector<int> todo{userId, kPublicId};
    Stmt s(db_, "SELECT u.id FROM orv_sysauth a JOIN orv_user u ON u.name=a.privilege "
                "WHERE a.grantee=? AND a.is_role=1");
    while (!todo.empty()) {
        int g = todo.back();
        todo.pop_back();
        s.bind(1, g);
        while (s.step()) {
            int r = int(s.integer(0));
            if (ids.insert(r).second) todo.push_back(r);
        }
        sqlite3_reset(s.handle());
    }
    return ids;
}

std::set<std::string> Catalog::privilegesOf(int userId) {
    std::set<std::string> out;
    Stmt s(db_, "SELECT privilege FROM orv_sysauth WHERE grantee=?");
    for (int id : enabledIds(userId)) {
        s.bind(1, id);
        while (s.step())
            out.insert(s.text(0));
        sqlite3_reset(s.handle());
    }
    return out;
}

bool Catalog::holdsDirect(int granteeId, const std::string& priv) {
    Stmt s(db_, "SELECT 1 FROM orv_sysauth WHERE grantee=? AND privilege=?");
    s.bind(1, granteeId).bind(2, priv);
    return s.step();
}

std::optional<ObjectRow> Catalog::findObject(int ownerId, const std::string& name) {
    Stmt s(db_, "SELECT o.id, o.owner, u.name, o.name, o.type, o.storage FROM orv_obj o "
                "JOIN orv_user u ON u.id=o.owner WHERE o.owner=? AND o.name=? AND o.namespace=1");
    s.bind(1, ownerId).bind(2, name);
    if (!s.step()) return {};
    ObjectRow o;
    o.id = int(s.integer(0));
    o.ownerId = int(s.integer(1));
    o.owner = s.text(2);
    o.name = s.text(3);
    o.type = s.text(4);
    o.storage = s.text(5);
    Stmt c(db_, "SELECT col,name,type,length,precision,scale,nullable,default_sql FROM orv_col "
                "WHERE obj=? ORDER BY col");
    c.bind(1, o.id);
    while (c.step()) {
        ColumnRow r;
        r.colNo = int(c.integer(0));
        r.name = c.text(1);
        r.type = c.text(2);
        r.length = int(c.integer(3));
        r.hasPrecision = !c.isNull(4);
        r.precision = int(c.integer(4));
        r.scale = int(c.integer(5));
        r.hasScale = !c.isNull(5);
        r.nullable = c.integer(6) != 0;
        r.defaultSql = c.text(7);
        o.columns.push_back(std::move(r));
    }
    return o;
}

std::optional<ObjectRow> Catalog::objectByStorage(const std::string& storage) {
    Stmt s(db_, "SELECT owner, name FROM orv_obj WHERE storage=?");
    // a session's copy G<id> of a temporary table stands for T<id>
    if (storage.size() > 1 && storage[0] == 'G' &&
        storage.find_first_not_of("0123456789", 1) == std::string::npos)
        s.bind(1, "T" + storage.substr(1));
    else
        s.bind(1, storage);
    if (!s.step()) return {};
    return findObject(int(s.integer(0)), s.text(1));
}

std::vector<ConstraintRow> Catalog::constraintsOf(int objId) {
    std::vector<ConstraintRow> out;
    Stmt s(db_, "SELECT c.id, u.name, c.name, c.type, c.cols FROM orv_con c JOIN orv_user u "
                "ON u.id=c.owner WHERE c.obj=? ORDER BY c.id");
    s.bind(1, objId);
    while (s.step()) {
        ConstraintRow r;
        r.id = int(s.integer(0));
        r.owner = s.text(1);
        r.name = s.text(2);
        r.type = s.text(3);
        r.objId = objId;
        std::string cols = s.text(4);
        size_t b = 0;
        while (!cols.empty() && b <= cols.size()) {
            size_t e = cols.find(',', b);
            if (e == std::string::npos) e = cols.size();
            r.columns.push_back(cols.substr(b, e - b));
            b = e + 1;
        }
        out.push_back(std::move(r));
    }
    return out;
}

int Catalog::nextObjectId() {
    // never reused: a statement prepared before a DROP must not reach a newer object
    long long id;
    {
        Stmt s(db_,
               "SELECT max(coalesce((SELECT CAST(value AS INTEGER) FROM orv_db WHERE "
               "key='next_object'), 0), (SELECT coalesce(max(id), 0) + 1 FROM orv_obj), 50000)");
        s.step();
        id = s.integer(0);
    }
    Stmt u(db_, "INSERT INTO orv_db(key, value) VALUES('next_object', ?) ON CONFLICT(key) DO "
                "UPDATE SET value = excluded.value");
    u.bind(1, std::to_string(id + 1)).run();
    return int(id);
}

int Catalog::nextConstraintId() {
    Stmt s(db_, "SELECT max(coalesce(max(id),0)+1, 5000) FROM orv_con");
    s.step();
    return int(s.integer(0));
}

std::set<std::string> Catalog::objectPrivileges(int objId, const std::set<int>& grantees) {
    std::set<std::string> out;
    Stmt s(db_, "SELECT privilege FROM orv_objauth WHERE obj=? AND grantee=?");
    for (int g : grantees) {
        s.bind(1, objId).bind(2, g);
        while (s.step())
            out.insert(s.text(0));
        sqlite3_reset(s.handle());
    }
    return out;
}

const std::vector<std::string>& systemPrivileges() {
    static const std::vector<std::string> p = {"ALTER ANY INDEX",
                                               "ALTER ANY PROCEDURE",
                                               "ALTER ANY ROLE",
                                               "ALTER ANY SEQUENCE",
                                               "ALTER ANY TABLE",
                                               "ALTER ANY TRIGGER",
                                               "ALTER DATABASE",
                                               "ALTER PROFILE",
                                               "ALTER SESSION",
                                               "ALTER SYSTEM",
                                               "ALTER TABLESPACE",
                                               "ALTER USER",
                                               "ANALYZE ANY",
                                               "AUDIT ANY",
                                               "AUDIT SYSTEM",
                                               "BACKUP ANY TABLE",
                                               "COMMENT ANY TABLE",
                                               "CREATE ANY INDEX",
                                               "CREATE ANY PROCEDURE",
                                               "CREATE ANY SEQUENCE",
                                               "CREATE ANY SYNONYM",
                                               "CREATE ANY TABLE",
                                               "CREATE ANY TRIGGER",
                                               "CREATE ANY VIEW",
                                               "CREATE CLUSTER",
                                               "CREATE DATABASE LINK",
                                               "CREATE INDEXTYPE",
                                               "CREATE OPERATOR",
                                               "CREATE PROCEDURE",
                                               "CREATE PROFILE",
                                               "CREATE PUBLIC SYNONYM",
                                               "CREATE ROLE",
                                               "CREATE SEQUENCE",
                                               "CREATE SESSION",
                                               "CREATE SYNONYM",
                                               "CREATE TABLE",
                                               "CREATE TABLESPACE",
                                               "CREATE TRIGGER",
                                               "CREATE TYPE",
                                               "CREATE USER",
                                               "CREATE VIEW",
                                               "DELETE ANY TABLE",
                                               "DROP ANY INDEX",
                                               "DROP ANY PROCEDURE",
                                               "DROP ANY ROLE",
                                               "DROP ANY SEQUENCE",
                                               "DROP ANY SYNONYM",
                                               "DROP ANY TABLE",
                                               "DROP ANY TRIGGER",
                                               "DROP ANY VIEW",
                                               "DROP PROFILE",
                                               "DROP PUBLIC SYNONYM",
                                               "DROP TABLESPACE",
                                               "DROP USER",
                                               "EXECUTE ANY PROCEDURE",
                                               "GRANT ANY OBJECT PRIVILEGE",
                                               "GRANT ANY PRIVILEGE",
                                               "GRANT ANY ROLE",
                                               "INSERT ANY TABLE",
                                               "LOCK ANY TABLE",
                                               "MANAGE TABLESPACE",
                                               "RESTRICTED SESSION",
                                               "SELECT ANY DICTIONARY",
                                               "SELECT ANY SEQUENCE",
                                               "SELECT ANY TABLE",
                                               "UNLIMITED TABLESPACE",
                                               "UPDATE ANY TABLE",
                                               "SYSDBA",
                                               "SYSOPER"};
    return p;
}

bool isSystemPrivilege(const std::string& p) {
    for (const auto& s : systemPrivileges())
        if (s == p) return true;
    return false;
}

} // namespace orv::engine

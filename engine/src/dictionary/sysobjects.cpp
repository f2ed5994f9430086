// SYS's objects for ALL_OBJECTS and DBA_OBJECTS (sysobjects.h).
#include "dictionary/sysobjects.h"

#include "catalog/catalog.h"
#include "dictionary/dictionary.h"

namespace orv::engine::dict {

namespace {

struct Package {
    const char* name;
    bool publicSynonym; // DBMS_SYSTEM and DBMS_SUPPORT are SYS's alone
};

// the supplied packages the engine answers (plsql/supplied*.cpp, redo/supplied.cpp)
constexpr Package kPackages[] = {
    {"DBMS_APPLICATION_INFO", true}, {"DBMS_LOB", true},      {"DBMS_LOCK", true},
    {"DBMS_LOGMNR", true},           {"DBMS_LOGMNR_D", true}, {"DBMS_METADATA", true},
    {"DBMS_MONITOR", true},          {"DBMS_MVIEW", true},    {"DBMS_OUTPUT", true},
    {"DBMS_RANDOM", true},           {"DBMS_SESSION", true},  {"DBMS_STATS", true},
    {"DBMS_SUPPORT", false},         {"DBMS_SYSTEM", false},  {"DBMS_UTILITY", true},
    {"UTL_RAW", true},               {"DBMS_XPLAN", true},
};

// ids below the catalog's first (50000), in a range of their own
constexpr int kFirstId = 1000;

} // namespace

void fillSystemObjects(sqlite3* db) {
    exec(db, "CREATE TEMP TABLE IF NOT EXISTS orv_sysobj(id INTEGER PRIMARY KEY, owner INTEGER "
             "NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL, access INTEGER NOT NULL);"
             "DELETE FROM temp.orv_sysobj");
    Stmt ins(db, "INSERT INTO temp.orv_sysobj VALUES(?, ?, ?, ?, ?)");
    int id = kFirstId;
    auto row = [&](int owner, const std::string& name, const char* type, int access) {
        ins.bind(1, id++).bind(2, owner).bind(3, name).bind(4, std::string(type));
        ins.bind(5, access);
        ins.run();
        sqlite3_reset(ins.handle());
    };
    exec(db, "SAVEPOINT orv_sysobj");
    for (const DictView& v : dictViews()) {
        if (!v.publicSynonym) continue;
        const bool restricted = v.access == DictAccess::Dictionary;
        row(kSysId, v.name, v.name == "DUAL" ? "TABLE" : "VIEW", restricted ? 1 : 0);
        row(kPublicId, v.name, "SYNONYM", 0);
    }
    for (const Package& p : kPackages) {
        row(kSysId, p.name, "PACKAGE", p.publicSynonym ? 0 : 2);
        row(kSysId, p.name, "PACKAGE BODY", 2);
        if (p.publicSynonym) row(kPublicId, p.name, "SYNONYM", 0);
    }
    exec(db, "RELEASE orv_sysobj");
}

} // namespace orv::engine::dict

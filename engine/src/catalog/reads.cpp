// Catalog look-ups: users and roles, tablespaces, privileges, objects and constraints.
#include "catalog/catalog.h"
#include "catalog/column_list.h"

namespace orv::engine {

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

std::optional<SequenceRow> Catalog::sequence(int objId) {
    Stmt s(db_, "SELECT min_value, max_value, increment, cycle, ord, cache, next_value FROM orv_seq "
                "WHERE obj=?");
    s.bind(1, objId);
    if (!s.step()) return {};
    SequenceRow q;
    q.minValue = s.integer(0);
    q.maxValue = s.integer(1);
    q.increment = s.integer(2);
    q.cycle = s.integer(3) != 0;
    q.order = s.integer(4) != 0;
    q.cache = s.integer(5);
    q.nextValue = s.integer(6);
    return q;
}


std::string Catalog::viewText(int objId) {
    Stmt s(db_, "SELECT text FROM orv_view WHERE obj=?");
    s.bind(1, objId);
    return s.step() ? s.text(0) : std::string();
}

std::string Catalog::fact(const std::string& key) {
    Stmt s(db_, "SELECT value FROM orv_db WHERE key=?");
    s.bind(1, key);
    return s.step() ? s.text(0) : std::string();
}

bool Catalog::holdsLongNumbers(int objId) {
    Stmt s(db_, "SELECT 1 FROM orv_numlong WHERE obj=?");
    s.bind(1, objId);
    return s.step();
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
    u.failedLogons = int(s.integer(8));
    u.lockDate = s.text(9);
    u.expiryDate = s.text(10);
    u.passwordTime = s.text(11);
    return u;
}
const char* kUserCols = "SELECT id,name,type,password,datats,tempts,status,profile,lcount,lock_date,"
                        "expiry_date,ptime FROM orv_user ";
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

namespace {

// The ids and every role granted to them, directly or through other roles.
std::set<int> withGrantedRoles(sqlite3* db, std::set<int> ids) {
    std::vector<int> todo(ids.begin(), ids.end());
    Stmt s(db, "SELECT u.id FROM orv_sysauth a JOIN orv_user u ON u.name=a.privilege "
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

} // namespace

std::set<int> Catalog::enabledIds(int userId) {
    return withGrantedRoles(db_, {userId, kPublicId});
}

std::set<int> Catalog::sessionIds(int userId, const std::optional<std::set<int>>& roles) {
    std::set<int> start{kPublicId};
    if (roles) {
        start.insert(roles->begin(), roles->end());
    } else {
        Stmt d(db_, "SELECT u.id FROM orv_sysauth a JOIN orv_user u ON u.name=a.privilege "
                    "WHERE a.grantee=? AND a.is_role=1 AND a.default_role=1");
        d.bind(1, userId);
        while (d.step())
            start.insert(int(d.integer(0)));
    }
    std::set<int> ids = withGrantedRoles(db_, start);
    ids.insert(userId); // the user's own grants, but not the roles it has not enabled
    return ids;
}

// the system privileges of the ids, and the names of those ids that are roles: a role granted
// but not enabled is not held
std::set<std::string> Catalog::privilegesHeldBy(const std::set<int>& ids) {
    std::set<std::string> out;
    Stmt s(db_, "SELECT privilege FROM orv_sysauth WHERE grantee=?1 AND is_role=0 UNION ALL "
                "SELECT name FROM orv_user WHERE id=?1 AND type=0 AND id<>1");
    for (int id : ids) {
        s.bind(1, id);
        while (s.step())
            out.insert(s.text(0));
        sqlite3_reset(s.handle());
    }
    return out;
}

bool Catalog::hasColumnPrivileges(int objId, const std::set<int>& grantees) {
    Stmt s(db_, "SELECT 1 FROM orv_colauth WHERE obj=? AND grantee=? LIMIT 1");
    for (int g : grantees) {
        s.bind(1, objId).bind(2, g);
        if (s.step()) return true;
        sqlite3_reset(s.handle());
    }
    return false;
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

std::vector<std::string> splitColumns(const std::string& cols) {
    std::vector<std::string> out;
    size_t b = 0;
    while (!cols.empty() && b <= cols.size()) {
        size_t e = cols.find(',', b);
        if (e == std::string::npos) e = cols.size();
        out.push_back(cols.substr(b, e - b));
        b = e + 1;
    }
    return out;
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
        r.columns = splitColumns(s.text(4));
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<ChildKey> Catalog::childKeys(int parentId) {
    std::vector<ChildKey> out;
    Stmt s(db_, "SELECT k.id, ku.name, k.name, o.id, ou.name, o.name, o.storage, k.cols, p.cols, "
                "coalesce(k.delete_rule, 'NO ACTION') FROM orv_con k JOIN orv_con p ON p.id = "
                "k.ref_con JOIN orv_obj o ON o.id = k.obj JOIN orv_user ku ON ku.id = k.owner "
                "JOIN orv_user ou ON ou.id = o.owner LEFT JOIN orv_constate x ON x.con = k.id "
                "WHERE k.type = 'R' AND p.obj = ? AND coalesce(x.status, 'ENABLED') = 'ENABLED' "
                "ORDER BY k.id");
    s.bind(1, parentId);
    while (s.step()) {
        ChildKey k;
        k.id = int(s.integer(0));
        k.owner = s.text(1);
        k.name = s.text(2);
        k.childId = int(s.integer(3));
        k.childOwner = s.text(4);
        k.childTable = s.text(5);
        k.childStorage = s.text(6);
        k.columns = splitColumns(s.text(7));
        k.parentColumns = splitColumns(s.text(8));
        k.deleteRule = s.text(9);
        out.push_back(std::move(k));
    }
    return out;
}

std::optional<std::pair<int, std::string>> Catalog::findDirectory(const std::string& name) {
    Stmt s(db_, "SELECT o.id, d.path FROM orv_obj o JOIN orv_dir d ON d.obj = o.id WHERE "
                "o.owner = 0 AND o.type = 'DIRECTORY' AND o.name = ?");
    s.bind(1, name);
    if (!s.step()) return std::nullopt;
    return std::make_pair(int(s.integer(0)), s.text(1));
}

std::set<std::string> Catalog::columnPrivileges(int objId, const std::set<int>& grantees,
                                                const std::string& privilege) {
    std::set<std::string> out;
    Stmt s(db_, "SELECT col FROM orv_colauth WHERE obj=? AND grantee=? AND privilege=?");
    for (int g : grantees) {
        s.bind(1, objId).bind(2, g).bind(3, privilege);
        while (s.step())
            out.insert(s.text(0));
        sqlite3_reset(s.handle());
    }
    return out;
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

} // namespace orv::engine

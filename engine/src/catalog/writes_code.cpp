// Catalog writes of stored code (orv_source, orv_arg, orv_trigger) and of what views and units
// depend on (orv_dep).
#include "catalog/writer.h"

#include <cstdlib>

namespace orv::engine {

void CatalogWriter::clearCode(int objId) {
    for (const char* q :
         {"DELETE FROM orv_source WHERE obj=?", "DELETE FROM orv_trigger WHERE obj=?",
          "DELETE FROM orv_arg WHERE obj=?"}) {
        Stmt d(db_, q);
        d.bind(1, objId).run();
    }
}

void CatalogWriter::setErrors(int objId,
                              const std::vector<std::tuple<int, int, std::string>>& errors) {
    Stmt d(db_, "DELETE FROM orv_error WHERE obj=?");
    d.bind(1, objId).run();
    Stmt ins(db_, "INSERT INTO orv_error(obj,seq,line,position,text,attribute,message_number) "
                  "VALUES(?,?,?,?,?,?,?)");
    int seq = 0;
    for (const auto& [line, position, text] : errors) {
        // "PLS-00201: ..." is an error numbered 201; "PL/SQL: ..." lines carry 0
        int number = 0;
        if (text.size() > 9 && text.compare(0, 4, "PLS-") == 0) number = std::atoi(text.c_str() + 4);
        ins.bind(1, objId).bind(2, ++seq).bind(3, line).bind(4, position).bind(5, text);
        ins.bind(6, std::string("ERROR")).bind(7, number).run();
        sqlite3_reset(ins.handle());
    }
}

void CatalogWriter::addSource(int objId, const std::string& source) {
    // one row per line, each with its newline, as USER_SOURCE shows them
    Stmt line(db_, "INSERT INTO orv_source(obj,line,text) VALUES(?,?,?)");
    int no = 0;
    size_t b = 0;
    while (b < source.size()) {
        size_t e = source.find('\n', b);
        if (e == std::string::npos) e = source.size();
        std::string t = source.substr(b, e - b);
        if (!t.empty() && t.back() == '\r') t.pop_back();
        line.bind(1, objId).bind(2, ++no).bind(3, t + "\n").run();
        sqlite3_reset(line.handle());
        b = e + 1;
    }
}

void CatalogWriter::addArguments(int objId, const std::vector<CodeArgument>& args) {
    Stmt a(db_, "INSERT INTO orv_arg(obj,seq,subprogram,overload,position,sequence,name,"
                "data_type,in_out,pls_type,default_value) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    int seq = 0;
    for (const auto& arg : args) {
        a.bind(1, objId).bind(2, ++seq).bind(3, arg.subprogram);
        a.bindOrNull(4, arg.overload);
        a.bind(5, arg.position).bind(6, arg.sequence);
        a.bindOrNull(7, arg.name);
        a.bindOrNull(8, arg.dataType);
        a.bind(9, arg.inOut);
        a.bindOrNull(10, arg.plsType);
        a.bindOrNull(11, arg.defaultValue);
        a.run();
        sqlite3_reset(a.handle());
    }
}

void CatalogWriter::addTrigger(int objId, const TriggerRow& t) {
    Stmt s(db_, "INSERT INTO orv_trigger(obj,trigger_type,event,base_type,tab,update_cols,"
                "referencing,when_clause,status,description,action_type,body) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
    s.bind(1, objId).bind(2, t.triggerType).bind(3, t.event).bind(4, t.baseType);
    s.bindOrNull(5, t.tableId);
    s.bindOrNull(6, t.updateColumns.empty() ? std::nullopt : std::optional(t.updateColumns));
    s.bind(7, t.referencing);
    s.bindOrNull(8, t.when.empty() ? std::nullopt : std::optional(t.when));
    s.bind(9, std::string(t.enabled ? "ENABLED" : "DISABLED")).bind(10, t.description);
    s.bind(11, t.actionType).bind(12, t.body).run();
}

void CatalogWriter::setTriggerEnabled(int objId, bool enabled) {
    Stmt u(db_, "UPDATE orv_trigger SET status=? WHERE obj=?");
    u.bind(1, std::string(enabled ? "ENABLED" : "DISABLED")).bind(2, objId).run();
}

void CatalogWriter::setBodyStatus(int ownerId, const std::string& package,
                                  const std::string& status) {
    Stmt u(db_, "UPDATE orv_obj SET status=? WHERE owner=? AND name=? AND namespace=2");
    u.bind(1, status).bind(2, ownerId).bind(3, package).run();
}

void CatalogWriter::setBodyStatus(int ownerId, const std::string& package,
                                  const std::string& status, const std::string& now) {
    Stmt u(db_, "UPDATE orv_obj SET status=?, last_ddl=? WHERE owner=? AND name=? AND namespace=2");
    u.bind(1, status).bind(2, now).bind(3, ownerId).bind(4, package).run();
}

void CatalogWriter::replaceDependencies(int objId, const std::vector<DependencyRow>& refs) {
    Stmt d(db_, "DELETE FROM orv_dep WHERE obj=?");
    d.bind(1, objId).run();
    Stmt ins(db_, "INSERT OR IGNORE INTO orv_dep(obj,ref_obj,ref_owner,ref_name,ref_type) "
                  "VALUES(?,?,?,?,?)");
    for (const auto& r : refs) {
        if (r.refObj == objId) continue; // an object never depends on itself
        ins.bind(1, objId);
        if (r.refObj >= 0)
            ins.bind(2, r.refObj);
        else
            ins.bindNull(2);
        ins.bind(3, r.owner).bind(4, r.name).bind(5, r.type).run();
        sqlite3_reset(ins.handle());
        sqlite3_clear_bindings(ins.handle());
    }
}

void CatalogWriter::invalidateDependants(int objId) {
    Stmt u(db_, "WITH RECURSIVE d(id) AS (SELECT obj FROM orv_dep WHERE ref_obj = ?1 UNION SELECT "
                "x.obj FROM orv_dep x JOIN d ON x.ref_obj = d.id) UPDATE orv_obj SET status = "
                "'INVALID' WHERE id IN (SELECT id FROM d) AND id <> ?1 AND status <> 'INVALID'");
    u.bind(1, objId).run();
}

} // namespace orv::engine

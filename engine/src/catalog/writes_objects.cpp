// Catalog writes of objects as a whole: orv_obj, and the rows of views, sequences, synonyms and
// comments that belong to one object.
#include "catalog/writer.h"

namespace orv::engine {

namespace {

// an empty text is stored as NULL
std::optional<std::string> textOrNull(const std::string& v) {
    return v.empty() ? std::nullopt : std::optional<std::string>(v);
}

} // namespace

void CatalogWriter::addObject(const NewObject& o, const std::string& now) {
    Stmt s(db_, "INSERT INTO orv_obj(id,owner,name,type,namespace,created,last_ddl,status,storage,"
                "ts) VALUES(?,?,?,?,?,?,?,?,?,?)");
    s.bind(1, o.id).bind(2, o.ownerId).bind(3, o.name).bind(4, o.type).bind(5, o.nameSpace);
    s.bind(6, now).bind(7, now).bind(8, o.status);
    s.bindOrNull(9, textOrNull(o.storage));
    s.bindOrNull(10, o.ts);
    s.run();
}

void CatalogWriter::forgetObject(int objId) {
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
          "DELETE FROM orv_conrely WHERE con IN (SELECT id FROM orv_con WHERE obj=?)",
          "DELETE FROM orv_dir WHERE obj=?",
          "DELETE FROM orv_comment WHERE obj=?",
          "DELETE FROM orv_col WHERE obj=?",
          "DELETE FROM orv_con WHERE obj=?",
          "DELETE FROM orv_objauth WHERE obj=?",
          "DELETE FROM orv_colauth WHERE obj=?",
          "DELETE FROM orv_ind WHERE obj=?",
          "DELETE FROM orv_icol WHERE obj=?",
          "DELETE FROM orv_view WHERE obj=?",
          "DELETE FROM orv_seq WHERE obj=?",
          "DELETE FROM orv_dep WHERE obj=?1 OR ref_obj=?1",
          "DELETE FROM orv_iexpr WHERE obj=?",
          "DELETE FROM orv_source WHERE obj=?",
          "DELETE FROM orv_trigger WHERE obj=?",
          "DELETE FROM orv_arg WHERE obj=?",
          "DELETE FROM orv_error WHERE obj=?",
          "DELETE FROM orv_syn WHERE obj=?",
          "DELETE FROM orv_seg WHERE obj IN (SELECT id FROM orv_part WHERE obj=?1)",
          "DELETE FROM orv_seg WHERE obj=?",
          "DELETE FROM orv_part WHERE obj=?",
          "DELETE FROM orv_partkey WHERE obj=?",
          "DELETE FROM orv_rowmove WHERE obj=?",
          "DELETE FROM orv_numlong WHERE obj=?",
          "DELETE FROM orv_colstat WHERE obj=?",
          "DELETE FROM orv_seg WHERE obj IN (SELECT id FROM orv_ipart WHERE obj=?1)",
          "DELETE FROM orv_ipart WHERE obj=?",
          "DELETE FROM orv_ipartkey WHERE obj=?",
          "DELETE FROM orv_pindex WHERE obj=?",
          "DELETE FROM orv_obj WHERE id=?"}) {
        Stmt d(db_, q);
        d.bind(1, objId).run();
    }
}

void CatalogWriter::touchObject(int objId, const std::string& now) {
    Stmt u(db_, "UPDATE orv_obj SET last_ddl=? WHERE id=?");
    u.bind(1, now).bind(2, objId).run();
}

void CatalogWriter::setObjectStatus(int objId, const std::string& status) {
    Stmt u(db_, "UPDATE orv_obj SET status=? WHERE id=?");
    u.bind(1, status).bind(2, objId).run();
}

void CatalogWriter::setObjectStatus(int objId, const std::string& status, const std::string& now) {
    Stmt u(db_, "UPDATE orv_obj SET status=?, last_ddl=? WHERE id=?");
    u.bind(1, status).bind(2, now).bind(3, objId).run();
}

void CatalogWriter::renameObject(int objId, const std::string& name) {
    Stmt u(db_, "UPDATE orv_obj SET name=? WHERE id=?");
    u.bind(1, name).bind(2, objId).run();
}

void CatalogWriter::setObjectTablespace(int objId, int ts) {
    Stmt u(db_, "UPDATE orv_obj SET ts=? WHERE id=?");
    u.bind(1, ts).bind(2, objId).run();
}

void CatalogWriter::setObjectStorage(int objId, const std::string& storage) {
    Stmt u(db_, "UPDATE orv_obj SET storage=? WHERE id=?");
    u.bind(1, storage).bind(2, objId).run();
}

void CatalogWriter::setRowMovement(int objId, bool on) {
    Stmt r(db_, on ? "INSERT OR IGNORE INTO orv_rowmove(obj) VALUES(?)"
                   : "DELETE FROM orv_rowmove WHERE obj=?");
    r.bind(1, objId).run();
}

void CatalogWriter::markLongNumbers(const std::set<int>& objIds) {
    for (int id : objIds) {
        Stmt s(db_, "INSERT OR IGNORE INTO orv_numlong(obj) VALUES(?)");
        s.bind(1, id).run();
    }
}

void CatalogWriter::setComment(int objId, const std::string& col, const std::string& text) {
    if (text.empty()) { // '' is NULL: the comment goes
        Stmt d(db_, "DELETE FROM orv_comment WHERE obj=? AND col=?");
        d.bind(1, objId).bind(2, col).run();
        return;
    }
    Stmt u(db_, "INSERT INTO orv_comment(obj, col, text) VALUES(?,?,?) ON CONFLICT(obj, col) "
                "DO UPDATE SET text = excluded.text");
    u.bind(1, objId).bind(2, col).bind(3, text).run();
}

void CatalogWriter::addSynonym(int objId, const std::string& tableOwner,
                               const std::string& tableName) {
    Stmt y(db_, "INSERT INTO orv_syn(obj,table_owner,table_name) VALUES(?,?,?)");
    y.bind(1, objId).bind(2, tableOwner).bind(3, tableName).run();
}

void CatalogWriter::removeSynonymTarget(int objId) {
    Stmt d(db_, "DELETE FROM orv_syn WHERE obj=?");
    d.bind(1, objId).run();
}

void CatalogWriter::addSequence(int objId, long long minValue, long long maxValue,
                                long long increment, bool cycle, bool order, long long cache,
                                long long start) {
    Stmt r(db_, "INSERT INTO orv_seq(obj,min_value,max_value,increment,cycle,ord,cache,next_value)"
                " VALUES(?,?,?,?,?,?,?,?)");
    r.bind(1, objId).bind(2, minValue).bind(3, maxValue).bind(4, increment).bind(5, cycle ? 1 : 0);
    r.bind(6, order ? 1 : 0).bind(7, cache).bind(8, start).run();
}

void CatalogWriter::setSequence(int objId, const SequenceRow& q) {
    Stmt u(db_, "UPDATE orv_seq SET min_value=?, max_value=?, increment=?, cycle=?, ord=?, cache=? "
                "WHERE obj=?");
    u.bind(1, q.minValue).bind(2, q.maxValue).bind(3, q.increment).bind(4, q.cycle ? 1 : 0);
    u.bind(5, q.order ? 1 : 0).bind(6, q.cache).bind(7, objId).run();
}

void CatalogWriter::keepSequenceNumber(int objId, long long next, long long increment) {
    Stmt u(db_, increment > 0 ? "UPDATE orv_seq SET next_value = max(next_value, ?) WHERE obj = ?"
                              : "UPDATE orv_seq SET next_value = min(next_value, ?) WHERE obj = ?");
    u.bind(1, next).bind(2, objId).run();
}

void CatalogWriter::addView(int objId, const std::string& text, bool readOnly,
                            const std::string& colNames) {
    Stmt t(db_, "INSERT INTO orv_view(obj,text,read_only,col_names) VALUES(?,?,?,?)");
    t.bind(1, objId).bind(2, text).bind(3, readOnly ? 1 : 0);
    t.bindOrNull(4, textOrNull(colNames));
    t.run();
}

void CatalogWriter::clearView(int objId) {
    for (const char* q :
         {"DELETE FROM orv_col WHERE obj=?", "DELETE FROM orv_view WHERE obj=?",
          "DELETE FROM orv_constate WHERE con IN (SELECT id FROM orv_con WHERE obj=?1)",
          "DELETE FROM orv_con WHERE obj=?"}) {
        Stmt d(db_, q);
        d.bind(1, objId).run();
    }
}

void CatalogWriter::setDirectoryPath(int objId, const std::string& path) {
    Stmt s(db_, "INSERT OR REPLACE INTO orv_dir(obj, path) VALUES(?, ?)");
    s.bind(1, objId).bind(2, path).run();
}

} // namespace orv::engine

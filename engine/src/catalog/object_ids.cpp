// Object and constraint ids, and the removal of an object's catalog rows.
#include "catalog/catalog.h"

#include <vector>

namespace orv::engine {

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
          "DELETE FROM orv_comment WHERE obj=?",
          "DELETE FROM orv_col WHERE obj=?",
          "DELETE FROM orv_con WHERE obj=?",
          "DELETE FROM orv_objauth WHERE obj=?",
          "DELETE FROM orv_ind WHERE obj=?",
          "DELETE FROM orv_icol WHERE obj=?",
          "DELETE FROM orv_view WHERE obj=?",
          "DELETE FROM orv_seq WHERE obj=?",
          "DELETE FROM orv_dep WHERE obj=?1 OR ref_obj=?1",
          "DELETE FROM orv_iexpr WHERE obj=?",
          "DELETE FROM orv_source WHERE obj=?",
          "DELETE FROM orv_trigger WHERE obj=?",
          "DELETE FROM orv_arg WHERE obj=?",
          "DELETE FROM orv_syn WHERE obj=?",
          "DELETE FROM orv_seg WHERE obj IN (SELECT id FROM orv_part WHERE obj=?1)",
          "DELETE FROM orv_seg WHERE obj=?",
          "DELETE FROM orv_part WHERE obj=?",
          "DELETE FROM orv_partkey WHERE obj=?",
          "DELETE FROM orv_rowmove WHERE obj=?",
          "DELETE FROM orv_seg WHERE obj IN (SELECT id FROM orv_ipart WHERE obj=?1)",
          "DELETE FROM orv_ipart WHERE obj=?",
          "DELETE FROM orv_ipartkey WHERE obj=?",
          "DELETE FROM orv_pindex WHERE obj=?",
          "DELETE FROM orv_obj WHERE id=?"}) {
        Stmt d(db_, q);
        d.bind(1, objId).run();
    }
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

} // namespace orv::engine

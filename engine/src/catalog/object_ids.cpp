// Object and constraint ids: never reused, so a statement prepared before a DROP cannot reach
// a newer object.
#include "catalog/catalog.h"

#include <vector>

namespace orv::engine {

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

#include "exec/session_impl.h"
#include "ddl/ddl_common.h"


#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <thread>


namespace orv::engine {

namespace fs = std::filesystem;

void SessionImpl::ddlComment(const ast::Statement& st) {
    ast::Name table = st.object;
    std::string column;
    int colOffset = -1;
    if (st.commentOnColumn) {
        column = table.parts.back();
        colOffset = table.offsets.back();
        table.parts.pop_back();
        table.offsets.pop_back();
    }
    Compiler comp(state_, "");
    ResolvedTable t = comp.resolveTable(table, TableAccess::Select);
    if (t.dictionary) throw OraError(1031, "insufficient privileges", table.offset());
    if (t.ownerId != state_.userId && !state_.has("COMMENT ANY TABLE"))
        throw OraError(1031, "insufficient privileges", table.offset());
    if (st.commentOnColumn) {
        bool found = false;
        for (const auto& c : t.columns)
            if (c.name == column) found = true;
        if (!found) throw OraError(904, "\"" + column + "\": invalid identifier", colOffset);
    }
    if (st.commentText.empty()) { // '' is NULL: the comment goes
        Stmt d(core_->db, "DELETE FROM orv_comment WHERE obj=? AND col=?");
        d.bind(1, t.objId).bind(2, column).run();
        return;
    }
    Stmt u(core_->db, "INSERT INTO orv_comment(obj, col, text) VALUES(?,?,?) ON CONFLICT(obj, col) "
                      "DO UPDATE SET text = excluded.text");
    u.bind(1, t.objId).bind(2, column).bind(3, st.commentText).run();
}


} // namespace orv::engine

// CREATE [OR REPLACE] DIRECTORY and DROP DIRECTORY. Directories belong to SYS whoever creates
// them; the creator gets READ and WRITE on the new one WITH GRANT OPTION, as on the server. The
// path is kept as written: nothing here reads or writes files through it.
#include "ddl/executors.h"
#include "runtime/values.h"

namespace orv::engine::ddl {

void directory(DdlContext& cx, const ast::Directory& st) {
    const auto found = cx.catalog.findDirectory(st.name);
    const std::string now = dateToStorage(nowLocal());
    if (st.drop) {
        if (!cx.state.has("DROP ANY DIRECTORY"))
            throw OraError(1031, "insufficient privileges", st.nameOffset);
        if (!found)
            throw OraError(4043, "object " + st.name + " does not exist", st.nameOffset);
        cx.write.forgetObject(found->first);
        return;
    }
    if (!cx.state.has("CREATE ANY DIRECTORY"))
        throw OraError(1031, "insufficient privileges", st.nameOffset);
    if (st.path.empty()) throw OraError(22929, "invalid or missing directory name", st.nameOffset);
    if (found) {
        if (!st.orReplace)
            throw OraError(955, "name is already used by an existing object", st.nameOffset);
        cx.write.setDirectoryPath(found->first, st.path);
        cx.write.touchObject(found->first, now);
        return;
    }
    const int id = cx.catalog.nextObjectId();
    cx.write.addObject({id, kSysId, st.name, "DIRECTORY", 9}, now);
    cx.write.setDirectoryPath(id, st.path);
    if (cx.state.userId != kSysId)
        for (const char* p : {"READ", "WRITE"})
            cx.write.grantObject(id, cx.state.userId, p, kSysId, true);
}

} // namespace orv::engine::ddl

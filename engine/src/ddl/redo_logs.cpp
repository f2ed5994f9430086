// ALTER DATABASE on log groups, the log mode and control file backups.
#include "ddl/executors.h"
#include "redo/groups.h"

namespace orv::engine::ddl {

void alterDatabaseLog(DdlContext& cx, const ast::Statement& st) {
    cx.requirePrivilege("ALTER DATABASE", st.offset);
    redo::alterLogs(cx.db, st.as<ast::AlterDatabaseLog>());
}

} // namespace orv::engine::ddl

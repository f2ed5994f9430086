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

void SessionImpl::runDdl(const ast::Statement& st, const std::string& sql) {
    ddlText_ = &sql;
    commit(); // DDL commits what came before, even when it fails itself
    for (auto* st : core_->statements)
        st->endCursor();
    beginWrite();
    try {
        switch (st.kind) {
        case ast::StmtKind::CreateTable:
            ddlCreateTable(st);
            break;
        case ast::StmtKind::DropTable:
            if (auto id = namedObject(st.object)) invalidateDependants(*id);
            ddlDropTable(st, false);
            revalidateViews();
            break;
        case ast::StmtKind::TruncateTable:
            ddlDropTable(st, true);
            break;
        case ast::StmtKind::CreateUser:
            ddlCreateUser(*st.user);
            break;
        case ast::StmtKind::AlterUser:
            ddlAlterUser(*st.user);
            break;
        case ast::StmtKind::DropUser:
            ddlDropUser(*st.user);
            break;
        case ast::StmtKind::CreateRole:
            ddlCreateRole(*st.user);
            break;
        case ast::StmtKind::DropRole:
            ddlDropRole(*st.user);
            break;
        case ast::StmtKind::Grant:
            ddlGrant(*st.grant);
            break;
        case ast::StmtKind::CreateIndex:
            ddlCreateIndex(*st.createIndex);
            break;
        case ast::StmtKind::DropIndex:
            ddlDropIndex(st);
            break;
        case ast::StmtKind::CreateView:
            ddlCreateView(*st.createView);
            break;
        case ast::StmtKind::DropView:
            if (auto id = namedObject(st.object)) invalidateDependants(*id);
            ddlDropView(st);
            break;
        case ast::StmtKind::Comment:
            ddlComment(st);
            break;
        case ast::StmtKind::CreateSequence:
            ddlCreateSequence(*st.createSequence);
            break;
        case ast::StmtKind::DropSequence:
            if (auto id = namedObject(st.object)) invalidateDependants(*id);
            ddlDropSequence(st);
            break;
        case ast::StmtKind::CreateSynonym:
            ddlCreateSynonym(st);
            break;
        case ast::StmtKind::DropSynonym:
            ddlDropSynonym(st);
            break;
        case ast::StmtKind::CreateCode:
            ddlCreateCode(*st.code);
            break;
        case ast::StmtKind::AlterTable:
            // a changed shape or name invalidates what uses the table; storage changes do not
            if (st.alterAction == ast::AlterAction::Add ||
                st.alterAction == ast::AlterAction::Modify ||
                st.alterAction == ast::AlterAction::DropColumn ||
                st.alterAction == ast::AlterAction::Rename)
                if (auto id = namedObject(st.object)) invalidateDependants(*id);
            ddlAlterTable(st);
            revalidateViews();
            break;
        case ast::StmtKind::Rename: {
            auto obj = catalog_->findObject(state_.schemaId, st.object.last());
            if (!obj || (obj->type != "TABLE" && obj->type != "VIEW" && obj->type != "SEQUENCE"))
                throw OraError(942, "table or view does not exist", st.object.offset());
            invalidateDependants(obj->id);
            ddlRename(state_.schemaId, *obj, st.newName, st.newNameOffset);
            revalidateViews();
            break;
        }
        case ast::StmtKind::DropCode:
            if (st.objectType != ast::ObjectKind::PackageBody &&
                st.objectType != ast::ObjectKind::Trigger)
                if (auto id = namedObject(st.object)) invalidateDependants(*id);
            ddlDropCode(st);
            break;
        case ast::StmtKind::AlterCode:
            ddlAlterCode(st);
            break;
        case ast::StmtKind::Analyze:
            ddlAnalyze(st);
            break;
        case ast::StmtKind::AlterIndex:
            ddlAlterIndex(st);
            break;
        case ast::StmtKind::AlterStorage:
            requirePrivilege(st.objectType == ast::ObjectKind::Tablespace ? "ALTER TABLESPACE"
                                                                          : "ALTER DATABASE",
                             st.offset);
            alterStorage(core_->db, st);
            break;
        default:
            throw OraError(900, "invalid SQL statement", st.offset);
        }
        exec(core_->db, "COMMIT");
        inTxn_ = false;
    } catch (...) {
        sqlite3_exec(core_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        inTxn_ = false;
        throw;
    }
    // only users, roles and grants change what the session holds; other DDL leaves it alone
    switch (st.kind) {
    case ast::StmtKind::CreateUser:
    case ast::StmtKind::AlterUser:
    case ast::StmtKind::DropUser:
    case ast::StmtKind::CreateRole:
    case ast::StmtKind::DropRole:
    case ast::StmtKind::Grant:
        refreshPrivileges(true);
        break;
    default:
        break;
    }
}


SessionState SessionImpl::definerState(int ownerId, const std::string& owner) {
    SessionState d;
    d.catalog = catalog_.get();
    d.userId = d.schemaId = ownerId;
    d.user = d.schema = owner;
    d.sysdba = ownerId == kSysId;
    d.privileges = catalog_->privilegesOf(ownerId);
    d.ids = catalog_->enabledIds(ownerId);
    return d;
}


std::vector<std::pair<int, long long>>
SessionImpl::resolveQuotas(const std::vector<ast::UserSpec::Quota>& quotas) {
    std::vector<std::pair<int, long long>> out;
    for (const auto& q : quotas) {
        auto t = catalog_->tablespaceId(q.tablespace);
        if (!t) throw OraError(959, "tablespace '" + q.tablespace + "' does not exist", q.offset);
        Stmt c(core_->db, "SELECT contents FROM orv_ts WHERE ts = ?");
        c.bind(1, *t);
        if (c.step() && c.text(0) == "TEMPORARY")
            throw OraError(30041, "Cannot grant quota on the tablespace", q.offset);
        out.emplace_back(*t, q.bytes);
    }
    return out;
}

int SessionImpl::tablespaceOf(const std::string& name, int offset) {
    auto t = catalog_->tablespaceId(name);
    if (!t) throw OraError(959, "tablespace '" + name + "' does not exist", offset);
    Stmt c(core_->db, "SELECT contents FROM orv_ts WHERE ts=?");
    c.bind(1, *t);
    if (c.step() && c.text(0) == "TEMPORARY")
        throw OraError(2195, "Attempt to create PERMANENT object in a TEMPORARY tablespace",
                       offset);
    if (c.text(0) == "UNDO")
        throw OraError(30022, "Cannot create segments in undo tablespace", offset);
    return *t;
}


} // namespace orv::engine

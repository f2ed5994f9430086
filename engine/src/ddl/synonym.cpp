// CREATE and DROP SYNONYM, private and public.
#include "catalog/segments.h"
#include "ddl/executors.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace orv::engine::ddl {

// A synonym is an orv_obj row in the tables' namespace (owner PUBLIC for public ones) and its
// target in orv_syn; the target need not exist yet, as on the server.
void createSynonym(DdlContext& cx, const ast::CreateSynonym& st) {
    const int off = st.object.offset();
    int ownerId = st.publicSynonym ? kPublicId : cx.state.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = cx.catalog.findUser(st.object.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + st.object.parts[0] + "' does not exist", off);
        ownerId = u->id;
    }
    if (st.publicSynonym) {
        if (!cx.state.has("CREATE PUBLIC SYNONYM"))
            throw OraError(1031, "insufficient privileges", off);
    } else if (!((ownerId == cx.state.userId && cx.state.has("CREATE SYNONYM")) ||
                 cx.state.has("CREATE ANY SYNONYM"))) {
        throw OraError(1031, "insufficient privileges", off);
    }
    std::string tableOwner = cx.state.schema;
    if (st.synonymFor.parts.size() == 2) tableOwner = st.synonymFor.parts[0];
    const std::string& tableName = st.synonymFor.last();
    const std::string& name = st.object.last();
    const std::string ownerName =
        st.object.parts.size() == 2 ? st.object.parts[0] : cx.state.schema;
    if (!st.publicSynonym && tableOwner == ownerName && tableName == name)
        throw OraError(1471, "cannot create a synonym with same name as object", off);
    auto existing = cx.catalog.findObject(ownerId, name);
    if (existing && (existing->type != "SYNONYM" || !st.orReplace))
        throw OraError(955, "name is already used by an existing object", off);
    const std::string now = dateToStorage(nowLocal());
    int id;
    if (existing) {
        id = existing->id;
        cx.write.setObjectStatus(id, "VALID", now);
        cx.write.removeSynonymTarget(id);
    } else {
        id = cx.catalog.nextObjectId();
        cx.write.addObject({id, ownerId, name, "SYNONYM"}, now);
    }
    cx.write.addSynonym(id, tableOwner, tableName);
}

void dropSynonym(DdlContext& cx, const ast::DropSynonym& st) {
    const int off = st.object.offset();
    int ownerId = st.publicSynonym ? kPublicId : cx.state.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = cx.catalog.findUser(st.object.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1434, "private synonym to be dropped does not exist", off);
        ownerId = u->id;
    }
    auto syn = cx.catalog.findObject(ownerId, st.object.last());
    if (!syn || syn->type != "SYNONYM") {
        if (st.publicSynonym)
            throw OraError(1432, "public synonym to be dropped does not exist", off);
        throw OraError(1434, "private synonym to be dropped does not exist", off);
    }
    if (st.publicSynonym) {
        if (!cx.state.has("DROP PUBLIC SYNONYM"))
            throw OraError(1031, "insufficient privileges", off);
    } else if (ownerId != cx.state.userId && !cx.state.has("DROP ANY SYNONYM")) {
        throw OraError(1031, "insufficient privileges", off);
    }
    cx.write.forgetObject(syn->id);
}

} // namespace orv::engine::ddl

// COMMENT ON TABLE / COLUMN.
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

void comment(DdlContext& cx, const ast::Comment& st) {
    ast::Name table = st.object;
    std::string column;
    int colOffset = -1;
    if (st.commentOnColumn) {
        column = table.parts.back();
        colOffset = table.offsets.back();
        table.parts.pop_back();
        table.offsets.pop_back();
    }
    Compiler comp(cx.state, "");
    ResolvedTable t = comp.resolveTable(table, TableAccess::Select);
    if (t.dictionary) throw OraError(1031, "insufficient privileges", table.offset());
    if (t.ownerId != cx.state.userId && !cx.state.has("COMMENT ANY TABLE"))
        throw OraError(1031, "insufficient privileges", table.offset());
    if (st.commentOnColumn) {
        bool found = false;
        for (const auto& c : t.columns)
            if (c.name == column) found = true;
        if (!found) throw OraError(904, "\"" + column + "\": invalid identifier", colOffset);
    }
    cx.write.setComment(t.objId, column, st.commentText);
}

} // namespace orv::engine::ddl

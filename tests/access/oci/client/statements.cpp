// Prepare, binds, defines, execute, fetch and the select-list description.
#include "testclient.h"

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace testclient;

namespace {

// Returns null for a null pointer or a handle that is not an error handle. Each caller in this
// file then returns OCI_INVALID_HANDLE.
Error* errorOf(void* errhp) {
    auto* h = static_cast<Handle*>(errhp);
    return h && h->type == OCI_HTYPE_ERROR ? static_cast<Error*>(h) : nullptr;
}

// Gives null when the statement has no service context or session, or when the session has no
// engine session, either not yet begun or already ended.
orv::engine::Session* dbOf(Stmt* s) {
    return s->svc && s->svc->session ? s->svc->session->db.get() : nullptr;
}

// The server parses at the first describe or execute; its error offset stays on the statement.
bool parse(Stmt* s, Error* err) {
    // Once prepared, the engine statement is reused by every later execute, fetch and describe of
    // this handle.
    if (s->statement) return true;
    auto* db = dbOf(s);
    if (!db) {
        err->set(3114, "not connected to ORACLE");
        return false;
    }
    try {
        s->statement = db->prepare(s->sql);
        s->parseErrorOffset = 0;
        return true;
    } catch (const orv::engine::OraError& e) {
        err->set(e);
        // A negative engine offset is clamped to 0.
        s->parseErrorOffset = ub2(std::max(0, e.offset()));
        return false;
    }
}

// Stored code and views that do not compile are kept INVALID: the call succeeds with ORA-24344.
bool compiledWithErrors(Stmt* s) {
    const CreatedObject object = createdObject(s->sql);
    // When createdObject yields no name, nothing is queried and the result is false.
    if (object.name.empty()) return false;
    auto* db = dbOf(s);
    // nvl(:o, user) looks an unqualified name up in the current user's schema; an empty owner is
    // bound as a null Value.
    auto q = db->prepare("select status from all_objects where owner = nvl(:o, user) and "
                         "object_name = :n and object_type = :t");
    q->bind("O", object.owner.empty() ? orv::engine::Value() : orv::engine::Value(object.owner));
    q->bind("N", orv::engine::Value(object.name));
    q->bind("T", orv::engine::Value(object.type));
    q->execute();
    while (q->fetch())
        if (std::get<std::string>(q->value(0).v) == "INVALID") return true;
    return false;
}

sword runStatement(Stmt* s, Error* err, ub4 mode) {
    auto* db = dbOf(s);
    // Each bind's value is read from its buffers at every execute, so the application's buffers
    // must still hold the values then. A nonzero code stops the execute before anything runs.
    for (Bind* b : s->binds) {
        int code = 0;
        const orv::engine::Value v = valueOfBind(*b, &code);
        if (code) {
            err->set(code, "unsupported network datatype or representation");
            return OCI_ERROR;
        }
        s->statement->bind(b->name, v);
    }
    s->statement->execute();
    // The row count starts at the rows affected, and each fetched row then adds one. rowsFetched
    // and exhausted are reset for the new result.
    s->rowCount = ub4(s->statement->rowsAffected());
    s->rowsFetched = 0;
    s->exhausted = false;
    // The commit on success is skipped for queries, and it happens before the compile check. A DDL
    // that leaves its object INVALID is therefore already done when 24344 is reported.
    if ((mode & OCI_COMMIT_ON_SUCCESS) && s->statement->kind() != orv::engine::StatementKind::Select) db->commit();
    if (s->statement->kind() == orv::engine::StatementKind::Ddl && compiledWithErrors(s)) {
        err->set(24344, "success with compilation error");
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

} // namespace

extern "C" {

// Nothing reaches the engine here: parsing waits for the first execute. kind is taken from the
// text and is what OCI_ATTR_STMT_TYPE reports.
sword OCIStmtPrepare2(void* svchp, void** stmtp, void* errhp, const OraText* text, ub4 length,
                      const OraText*, ub4, ub4, ub4) {
    auto* svc = static_cast<SvcCtx*>(svchp);
    Error* err = errorOf(errhp);
    if (!svc || svc->type != OCI_HTYPE_SVCCTX || !err || !stmtp) return OCI_INVALID_HANDLE;
    err->clear();
    auto* s = svc->env->make<Stmt>();
    s->svc = svc;
    s->sql.assign(reinterpret_cast<const char*>(text), length);
    s->kind = statementKind(s->sql);
    *stmtp = s;
    return OCI_SUCCESS;
}

// Binds and defines are destroyed before the statement itself. Param descriptors from OCIParamGet
// are not released here.
sword OCIStmtRelease(void* stmtp, void*, const OraText*, ub4, ub4) {
    auto* s = static_cast<Stmt*>(stmtp);
    if (!s || s->type != OCI_HTYPE_STMT) return OCI_INVALID_HANDLE;
    Env* env = s->env;
    for (Bind* b : s->binds)
        env->destroy(b);
    for (Define* d : s->defines)
        env->destroy(d);
    env->destroy(s);
    return OCI_SUCCESS;
}

sword OCIStmtGetBindInfo(void* stmtp, void* errhp, ub4 size, ub4 start, sb4* found,
                         OraText* names[], ub1 nameLengths[], OraText* indicators[],
                         ub1 indicatorLengths[], ub1 duplicates[], void** handles) {
    auto* s = static_cast<Stmt*>(stmtp);
    Error* err = errorOf(errhp);
    if (!s || s->type != OCI_HTYPE_STMT || !err || !found || start < 1) return OCI_INVALID_HANDLE;
    err->clear();
    // The returned names point into this thread_local vector and stay valid only until the next
    // call on the same thread.
    static thread_local std::vector<std::string> held;
    held = bindNames(s->sql);
    if (held.empty()) {
        *found = 0;
        return OCI_NO_DATA;
    }
    const ub4 total = ub4(held.size());
    *found = total > size + start - 1 ? -sb4(total) : sb4(total - (start - 1));
    for (ub4 i = start - 1, k = 0; i < total && k < size; ++i, ++k) {
        names[k] = reinterpret_cast<OraText*>(held[i].data());
        nameLengths[k] = ub1(held[i].size());
        indicators[k] = nullptr;
        indicatorLengths[k] = 0;
        // A name is flagged as a duplicate when the same name appears earlier in the list.
        duplicates[k] = std::find(held.begin(), held.begin() + i, held[i]) != held.begin() + i;
        handles[k] = nullptr;
    }
    return OCI_SUCCESS;
}

sword OCIBindByName(void* stmtp, void** bindp, void* errhp, const OraText* placeholder,
                    sb4 length, void* value, sb4 size, ub2 type, void* indicator, ub2* lengthp,
                    ub2*, ub4, ub4*, ub4) {
    auto* s = static_cast<Stmt*>(stmtp);
    Error* err = errorOf(errhp);
    if (!s || s->type != OCI_HTYPE_STMT || !err || !bindp) return OCI_INVALID_HANDLE;
    err->clear();
    // ":tabb" becomes "TABB" before it is compared with the placeholder names of the SQL. An
    // unknown name fails with 1036.
    std::string name(reinterpret_cast<const char*>(placeholder), size_t(length));
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    const auto names = bindNames(s->sql);
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        err->set(1036, "illegal variable name/number");
        return OCI_ERROR;
    }
    Bind* b = nullptr;
    // Binding a name again reuses its Bind and updates it rather than adding a second one.
    for (Bind* existing : s->binds)
        if (existing->name == name) b = existing;
    if (!b) {
        b = s->env->make<Bind>();
        b->name = name;
        s->binds.push_back(b);
    }
    // Only pointers are kept, and they are read at execute time.
    b->value = value;
    b->size = size;
    b->type = type;
    b->indicator = static_cast<sb2*>(indicator);
    b->length = lengthp;
    *bindp = b;
    return OCI_SUCCESS;
}

sword OCIDefineByPos(void* stmtp, void** definep, void* errhp, ub4 position, void* value,
                     sb4 size, ub2 type, void* indicators, ub2* lengths, ub2* codes, ub4) {
    auto* s = static_cast<Stmt*>(stmtp);
    Error* err = errorOf(errhp);
    if (!s || s->type != OCI_HTYPE_STMT || !err || !definep || position < 1) return OCI_INVALID_HANDLE;
    err->clear();
    Define* d = nullptr;
    // Defining a position again replaces that define's buffers. A position beyond the select list
    // is skipped at fetch.
    for (Define* existing : s->defines)
        if (existing->position == position) d = existing;
    if (!d) {
        d = s->env->make<Define>();
        d->position = position;
        s->defines.push_back(d);
    }
    d->value = value;
    d->size = size;
    d->type = type;
    d->indicators = static_cast<sb2*>(indicators);
    d->lengths = lengths;
    d->codes = codes;
    *definep = d;
    return OCI_SUCCESS;
}

sword OCIStmtExecute(void* svchp, void* stmtp, void* errhp, ub4, ub4, const void*, void*,
                     ub4 mode) {
    auto* s = static_cast<Stmt*>(stmtp);
    Error* err = errorOf(errhp);
    // The statement must be executed on the same service context it was prepared on.
    if (!s || s->type != OCI_HTYPE_STMT || !err || static_cast<SvcCtx*>(svchp) != s->svc)
        return OCI_INVALID_HANDLE;
    err->clear();
    if (!parse(s, err)) return OCI_ERROR;
    // OCI_DESCRIBE_ONLY stops after parsing, so OCIParamGet can describe the select list without
    // running the statement.
    if (mode & OCI_DESCRIBE_ONLY) return OCI_SUCCESS;
    try {
        return runStatement(s, err, mode);
    } catch (const orv::engine::OraError& e) {
        err->set(e);
        s->parseErrorOffset = ub2(std::max(0, e.offset()));
        return OCI_ERROR;
    }
}

sword OCIStmtFetch2(void* stmtp, void* errhp, ub4 rows, ub2, sb4, ub4) {
    auto* s = static_cast<Stmt*>(stmtp);
    Error* err = errorOf(errhp);
    if (!s || s->type != OCI_HTYPE_STMT || !err || !s->statement) return OCI_INVALID_HANDLE;
    err->clear();
    // rowsFetched counts this call only. Once the result is exhausted, later calls return
    // OCI_NO_DATA at once without touching the engine.
    s->rowsFetched = 0;
    if (s->exhausted) return OCI_NO_DATA;
    try {
        for (ub4 row = 0; row < rows; ++row) {
            if (!s->statement->fetch()) {
                s->exhausted = true;
                break;
            }
            for (Define* d : s->defines) {
                const int column = int(d->position) - 1;
                if (column >= int(s->statement->columns().size())) continue;
                // Each row is written at index row of the define arrays. A value writeDefine
                // rejects ends the fetch with 1722.
                if (!writeDefine(*d, row, s->statement->value(column))) {
                    err->set(1722, "invalid number");
                    return OCI_ERROR;
                }
            }
            ++s->rowsFetched;
            ++s->rowCount;
        }
    } catch (const orv::engine::OraError& e) {
        err->set(e);
        return OCI_ERROR;
    }
    // Fewer rows than asked returns OCI_NO_DATA even when some rows arrived. With rows 10 and 3
    // left, rowsFetched is 3 and the result is OCI_NO_DATA; the next call gives 0 and OCI_NO_DATA.
    return s->rowsFetched < rows ? OCI_NO_DATA : OCI_SUCCESS;
}

sword OCIParamGet(const void* handle, ub4 type, void* errhp, void** out, ub4 position) {
    auto* s = const_cast<Stmt*>(static_cast<const Stmt*>(handle));
    Error* err = errorOf(errhp);
    if (!s || type != OCI_HTYPE_STMT || s->type != OCI_HTYPE_STMT || !err || !out) return OCI_INVALID_HANDLE;
    err->clear();
    // Positions are 1-based, and before the first parse no column exists, so any position fails
    // with 24334.
    if (!s->statement || position < 1 || position > s->statement->columns().size()) {
        err->set(24334, "no descriptor for this position");
        return OCI_ERROR;
    }
    *out = s->env->make<Param>(s->statement->columns()[position - 1]);
    return OCI_SUCCESS;
}

} // extern "C"

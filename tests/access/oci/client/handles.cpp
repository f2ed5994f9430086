// Environment, handles, attributes, errors, logon, transactions and breaks.
#include "testclient.h"

#include <cstring>

using namespace testclient;

// Every handle still in children is deleted here, so freeing the environment also frees any handle
// that was never freed on its own.
Env::~Env() {
    for (Handle* h : children)
        delete h;
}

// The lock covers only the removal from children. The delete runs after the lock is released, so
// the handle's destructor never runs while the mutex is held.
void Env::destroy(Handle* h) {
    {
        std::lock_guard lock(mutex);
        children.erase(h);
    }
    delete h;
}

namespace {

// Returns null both for a null pointer and for a handle of another type. Some callers then refuse
// the call, while others carry on without recording an error.
Error* errorOf(void* errhp) {
    auto* h = static_cast<Handle*>(errhp);
    return h && h->type == OCI_HTYPE_ERROR ? static_cast<Error*>(h) : nullptr;
}

// Records the error only when there is an error handle, but returns OCI_ERROR in every case, so a
// caller can simply return it.
sword fail(Error* err, int code, const std::string& text) {
    if (err) err->set(code, text);
    return OCI_ERROR;
}

// Copies the raw bytes of value, so T must match the width the caller's buffer expects. For
// example, put<ub2> writes 2 bytes and sets size to 2.
template <typename T> void put(void* target, ub4* size, T value) {
    std::memcpy(target, &value, sizeof value);
    if (size) *size = sizeof value;
}

sword stmtAttr(Stmt* s, void* out, ub4* size, ub4 attr, Error* err) {
    switch (attr) {
    case OCI_ATTR_STMT_TYPE:
        put<ub2>(out, size, s->kind);
        return OCI_SUCCESS;
    case OCI_ATTR_PARAM_COUNT: // select-list length
        // Reads 0 before the statement has been parsed, because no engine statement exists yet.
        put<ub4>(out, size, s->statement ? ub4(s->statement->columns().size()) : 0);
        return OCI_SUCCESS;
    case OCI_ATTR_ROW_COUNT: // rows affected or fetched
        put<ub4>(out, size, s->rowCount);
        return OCI_SUCCESS;
    case OCI_ATTR_ROWS_FETCHED:
        put<ub4>(out, size, s->rowsFetched);
        return OCI_SUCCESS;
    case OCI_ATTR_PARSE_ERROR_OFFSET:
        put<ub2>(out, size, s->parseErrorOffset);
        return OCI_SUCCESS;
    default:
        return fail(err, 24315, "illegal attribute type");
    }
}

sword paramAttr(Param* p, void* out, ub4* size, ub4 attr, Error* err) {
    using orv::engine::ColumnType;
    const auto& c = p->column;
    switch (attr) {
    case OCI_ATTR_DATA_TYPE: {
        // In the order of the engine's column types.
        static const ub2 types[] = {SQLT_NUM, SQLT_CHR,  SQLT_AFC,  SQLT_DAT, SQLT_TIMESTAMP,
                                    SQLT_CLOB, SQLT_BLOB, SQLT_BIN, SQLT_LNG, SQLT_RDD};
        // The column type's enum value is used directly as the index into this table.
        put<ub2>(out, size, types[int(c.type)]);
        return OCI_SUCCESS;
    }
    case OCI_ATTR_DATA_SIZE:
        // NUMBER always reports 22 and DATE 7. Every other type reports its column size narrowed
        // to ub2.
        put<ub2>(out, size, c.type == ColumnType::Number ? 22
                            : c.type == ColumnType::Date ? 7
                                                         : ub2(c.size));
        return OCI_SUCCESS;
    case OCI_ATTR_CHAR_SIZE:
        put<ub2>(out, size,
                 (c.type == ColumnType::Varchar2 || c.type == ColumnType::Char) ? ub2(c.size) : 0);
        return OCI_SUCCESS;
    case OCI_ATTR_PRECISION:
        put<sb2>(out, size, sb2(c.precision));
        return OCI_SUCCESS;
    case OCI_ATTR_SCALE: // a NUMBER without precision has the scale -127
        put<sb1>(out, size,
                 sb1(c.type == ColumnType::Number && c.precision == 0 ? -127 : c.scale));
        return OCI_SUCCESS;
    case OCI_ATTR_IS_NULL:
        put<ub1>(out, size, c.nullable ? 1 : 0);
        return OCI_SUCCESS;
    case OCI_ATTR_NAME: {
        // A pointer to the column name's own characters is handed out, not a copy. Size gets the
        // byte length, with no terminator counted.
        const OraText* name = reinterpret_cast<const OraText*>(c.name.c_str());
        std::memcpy(out, &name, sizeof name);
        if (size) *size = ub4(c.name.size());
        return OCI_SUCCESS;
    }
    default:
        return fail(err, 24315, "illegal attribute type");
    }
}

// The call needs an error handle and a session with a live engine session. Only engine OraError
// exceptions are turned into OCI_ERROR; anything else propagates.
sword endTransaction(void* svchp, void* errhp, bool commit) {
    auto* svc = static_cast<SvcCtx*>(svchp);
    Error* err = errorOf(errhp);
    if (!svc || !err || !svc->session || !svc->session->db) return OCI_INVALID_HANDLE;
    err->clear();
    try {
        if (commit)
            svc->session->db->commit();
        else
            svc->session->db->rollback();
    } catch (const orv::engine::OraError& e) {
        err->set(e);
        return OCI_ERROR;
    }
    return OCI_SUCCESS;
}

} // namespace

extern "C" {

// An environment comes only from here, via new, and is freed by OCIHandleFree with the ENV type. A
// rejected charset returns OCI_ERROR with no error handle to carry a message.
sword OCIEnvNlsCreate(void** envp, ub4, void*, void*, void*, void*, size_t, void**, ub2 charset,
                      ub2) {
    if (!envp) return OCI_INVALID_HANDLE;
    // Text crosses in UTF-8 only, which is what the engine keeps.
    if (charset != 0 && charset != OCI_CHARSET_AL32UTF8) return OCI_ERROR;
    *envp = new Env;
    return OCI_SUCCESS;
}

// The parent must be an environment handle. Statement handles are not made here; they come from
// OCIStmtPrepare2, and any type not listed returns OCI_INVALID_HANDLE.
sword OCIHandleAlloc(const void* parent, void** out, ub4 type, size_t, void**) {
    auto* h = static_cast<const Handle*>(parent);
    if (!h || h->type != OCI_HTYPE_ENV || !out) return OCI_INVALID_HANDLE;
    Env* env = h->env;
    switch (type) {
    case OCI_HTYPE_ERROR:
        *out = env->make<Error>();
        return OCI_SUCCESS;
    case OCI_HTYPE_SERVER:
        *out = env->make<Server>();
        return OCI_SUCCESS;
    case OCI_HTYPE_SVCCTX:
        *out = env->make<SvcCtx>();
        return OCI_SUCCESS;
    case OCI_HTYPE_SESSION:
        *out = env->make<Session>();
        return OCI_SUCCESS;
    default:
        return OCI_INVALID_HANDLE;
    }
}

// The type given must equal the handle's own type, or nothing is freed. Other handles go through
// destroy, which drops them from children so ~Env cannot delete them a second time.
sword OCIHandleFree(void* handle, ub4 type) {
    auto* h = static_cast<Handle*>(handle);
    if (!h || h->type != type) return OCI_INVALID_HANDLE;
    if (type == OCI_HTYPE_ENV)
        delete static_cast<Env*>(h);
    else
        h->env->destroy(h);
    return OCI_SUCCESS;
}

// Only LOB and timestamp descriptors are made here. Parameter descriptors come from OCIParamGet.
sword OCIDescriptorAlloc(const void* parent, void** out, ub4 type, size_t, void**) {
    auto* h = static_cast<const Handle*>(parent);
    if (!h || h->type != OCI_HTYPE_ENV || !out) return OCI_INVALID_HANDLE;
    if (type == OCI_DTYPE_LOB)
        *out = h->env->make<Lob>();
    else if (type == OCI_DTYPE_TIMESTAMP)
        *out = h->env->make<Timestamp>();
    else
        return OCI_INVALID_HANDLE;
    return OCI_SUCCESS;
}

sword OCIDescriptorFree(void* descriptor, ub4 type) {
    auto* h = static_cast<Handle*>(descriptor);
    if (!h || h->type != type) return OCI_INVALID_HANDLE;
    h->env->destroy(h);
    return OCI_SUCCESS;
}

// Only statement and parameter attributes can be read. Any other handle type fails with 24315
// after passing the type check.
sword OCIAttrGet(const void* target, ub4 type, void* out, ub4* size, ub4 attr, void* errhp) {
    auto* h = const_cast<Handle*>(static_cast<const Handle*>(target));
    Error* err = errorOf(errhp);
    if (!h || h->type != type || !out) return OCI_INVALID_HANDLE;
    if (err) err->clear();
    if (type == OCI_HTYPE_STMT) return stmtAttr(static_cast<Stmt*>(h), out, size, attr, err);
    if (type == OCI_DTYPE_PARAM) return paramAttr(static_cast<Param*>(h), out, size, attr, err);
    return fail(err, 24315, "illegal attribute type");
}

// The server and session are stored as pointers taken from value, which is not checked.
sword OCIAttrSet(void* target, ub4 type, void* value, ub4 size, ub4 attr, void* errhp) {
    auto* h = static_cast<Handle*>(target);
    Error* err = errorOf(errhp);
    if (!h || h->type != type) return OCI_INVALID_HANDLE;
    if (err) err->clear();
    if (type == OCI_HTYPE_SVCCTX && attr == OCI_ATTR_SERVER) {
        static_cast<SvcCtx*>(h)->server = static_cast<Server*>(value);
        return OCI_SUCCESS;
    }
    if (type == OCI_HTYPE_SVCCTX && attr == OCI_ATTR_SESSION) {
        static_cast<SvcCtx*>(h)->session = static_cast<Session*>(value);
        return OCI_SUCCESS;
    }
    if (type == OCI_HTYPE_SESSION && (attr == OCI_ATTR_USERNAME || attr == OCI_ATTR_PASSWORD)) {
        // Username and password are taken as exactly size bytes, so the text need not be
        // NUL-terminated.
        std::string text(static_cast<const char*>(value), size);
        (attr == OCI_ATTR_USERNAME ? static_cast<Session*>(h)->user : static_cast<Session*>(h)->password) = text;
        return OCI_SUCCESS;
    }
    if (type == OCI_HTYPE_STMT && (attr == OCI_ATTR_PREFETCH_ROWS || attr == OCI_ATTR_PREFETCH_MEMORY))
        return OCI_SUCCESS; // rows come as asked
    return fail(err, 24315, "illegal attribute type");
}

// Only record 1 exists. A code of 0 means nothing was recorded and gives OCI_NO_DATA. The sqlstate
// comes back as an empty string.
sword OCIErrorGet(void* handle, ub4 record, OraText* sqlstate, sb4* code, OraText* buffer,
                  ub4 size, ub4 type) {
    Error* err = type == OCI_HTYPE_ERROR ? errorOf(handle) : nullptr;
    if (!err) return OCI_INVALID_HANDLE;
    if (record != 1 || err->code == 0) return OCI_NO_DATA;
    if (sqlstate) sqlstate[0] = 0;
    if (code) *code = err->code;
    if (buffer && size > 0) {
        // A newline is appended, then the text is cut to size - 1 bytes and terminated. For
        // example, a 20-byte text with size 10 copies 9 bytes and a NUL.
        const std::string text = err->text + "\n";
        const size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    return OCI_SUCCESS;
}

sword OCIServerAttach(void* server, void* errhp, const OraText* link, sb4 length, ub4) {
    auto* s = static_cast<Server*>(server);
    Error* err = errorOf(errhp);
    if (!s || s->type != OCI_HTYPE_SERVER || !err) return OCI_INVALID_HANDLE;
    err->clear();
    const std::string identifier(reinterpret_cast<const char*>(link), size_t(length));
    int code = 0;
    // An empty path means failure. Code 12514 gets the listener message; any other code gets the
    // resolve message. attached is set only on success.
    s->path = resolveConnectIdentifier(identifier, &code);
    if (s->path.empty())
        return fail(err, code,
                    code == 12514 ? "TNS:listener does not currently know of service requested "
                                    "in connect descriptor"
                                  : "TNS:could not resolve the connect identifier specified");
    s->attached = true;
    return OCI_SUCCESS;
}

// Only clears the flag. A session already begun keeps its engine session, but beginning a new
// session on this server then returns OCI_INVALID_HANDLE.
sword OCIServerDetach(void* server, void*, ub4) {
    auto* s = static_cast<Server*>(server);
    if (!s || s->type != OCI_HTYPE_SERVER) return OCI_INVALID_HANDLE;
    s->attached = false;
    return OCI_SUCCESS;
}

namespace {

// The session begins on the engine; newPassword replaces an expired password on the way.
sword beginSession(void* svchp, void* errhp, void* sessionp, ub4 mode, const std::string& newPassword) {
    auto* svc = static_cast<SvcCtx*>(svchp);
    auto* session = static_cast<Session*>(sessionp);
    Error* err = errorOf(errhp);
    if (!svc || !session || !err || !svc->server || !svc->server->attached) return OCI_INVALID_HANDLE;
    err->clear();
    orv::engine::OpenOptions options;
    options.path = svc->server->path;
    options.newPassword = newPassword;
    // OCI_SYSOPER is tested last, so when both bits are set SYSOPER wins.
    auto engineMode = orv::engine::ConnectMode::Normal;
    if (mode & OCI_SYSDBA) engineMode = orv::engine::ConnectMode::SysDba;
    if (mode & OCI_SYSOPER) engineMode = orv::engine::ConnectMode::SysOper;
    try {
        // The engine session opens outside the lock; only the assignment holds dbMutex, the same
        // lock OCIBreak and OCISessionEnd take. Assigning replaces, and so drops, any engine
        // session already held.
        auto db = orv::engine::Session::open(options, session->user, session->password, engineMode);
        std::lock_guard lock(session->dbMutex);
        session->db = std::move(db);
    } catch (const orv::engine::OraError& e) {
        err->set(e);
        return OCI_ERROR;
    }
    // The stored password changes only after the open succeeds, so a failed change keeps the old
    // one.
    if (!newPassword.empty()) session->password = newPassword;
    return OCI_SUCCESS;
}

} // namespace

// The user and password are the ones set earlier on the session handle through OCIAttrSet.
sword OCISessionBegin(void* svchp, void* errhp, void* sessionp, ub4, ub4 mode) {
    return beginSession(svchp, errhp, sessionp, mode, {});
}

// Only the form that begins the session of the service context (OCI_AUTH) is offered.
sword OCIPasswordChange(void* svchp, void* errhp, const OraText* user, ub4 userLen,
                        const OraText* oldPassword, ub4 oldLen, const OraText* newPassword,
                        ub4 newLen, ub4 mode) {
    auto* svc = static_cast<SvcCtx*>(svchp);
    // User and old password overwrite the session's credentials before the session begins.
    // OCI_DEFAULT is passed on, so a password change always connects in normal mode.
    if (!svc || !svc->session || !(mode & OCI_AUTH)) return OCI_INVALID_HANDLE;
    svc->session->user.assign(reinterpret_cast<const char*>(user), userLen);
    svc->session->password.assign(reinterpret_cast<const char*>(oldPassword), oldLen);
    return beginSession(svchp, errhp, svc->session, OCI_DEFAULT,
                        std::string(reinterpret_cast<const char*>(newPassword), newLen));
}

sword OCISessionEnd(void*, void*, void* sessionp, ub4) {
    auto* session = static_cast<Session*>(sessionp);
    if (!session || session->type != OCI_HTYPE_SESSION) return OCI_INVALID_HANDLE;
    // The engine session is moved out under the lock and destroyed after it is released, so its
    // teardown does not hold dbMutex.
    std::unique_ptr<orv::engine::Session> gone;
    {
        std::lock_guard lock(session->dbMutex);
        gone = std::move(session->db);
    }
    gone.reset(); // a clean logoff commits
    return OCI_SUCCESS;
}

sword OCIServerVersion(void* handle, void* errhp, OraText* buffer, ub4 size, ub1 type) {
    auto* svc = static_cast<SvcCtx*>(handle);
    // A size of 0 is refused because size - 1 below would wrap around.
    if (type != OCI_HTYPE_SVCCTX || !svc || !svc->session || !svc->session->db || size == 0)
        return OCI_INVALID_HANDLE;
    if (Error* err = errorOf(errhp)) err->clear();
    const std::string banner = "Oracle Database 10g Enterprise Edition Release " +
                               svc->session->db->serverVersion() + " - Production";
    // The banner is cut to size - 1 bytes and always terminated.
    const size_t n = std::min<size_t>(banner.size(), size - 1);
    std::memcpy(buffer, banner.data(), n);
    buffer[n] = 0;
    return OCI_SUCCESS;
}

sword OCITransCommit(void* svchp, void* errhp, ub4) {
    return endTransaction(svchp, errhp, true);
}

sword OCITransRollback(void* svchp, void* errhp, ub4) {
    return endTransaction(svchp, errhp, false);
}

// From another thread: the running call ends with ORA-01013.
sword OCIBreak(void* handle, void*) {
    auto* svc = static_cast<SvcCtx*>(handle);
    if (!svc || svc->type != OCI_HTYPE_SVCCTX || !svc->session) return OCI_INVALID_HANDLE;
    // The lock stops OCISessionEnd or a new session begin from replacing or destroying db while
    // interrupt runs.
    std::lock_guard lock(svc->session->dbMutex);
    if (svc->session->db) svc->session->db->interrupt();
    return OCI_SUCCESS;
}

// Does no work apart from checking that the handle is a service context.
sword OCIReset(void* handle, void*) {
    auto* h = static_cast<Handle*>(handle);
    return h && h->type == OCI_HTYPE_SVCCTX ? OCI_SUCCESS : OCI_INVALID_HANDLE;
}

} // extern "C"

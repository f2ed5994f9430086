// Environment, handles, attributes, errors, logon, transactions and breaks.
#include "testclient.h"

#include <cstring>

using namespace testclient;

Env::~Env() {
    for (Handle* h : children)
        delete h;
}

void Env::destroy(Handle* h) {
    {
        std::lock_guard lock(mutex);
        children.erase(h);
    }
    delete h;
}

namespace {

Error* errorOf(void* errhp) {
    auto* h = static_cast<Handle*>(errhp);
    return h && h->type == kErrorHandle ? static_cast<Error*>(h) : nullptr;
}

sword fail(Error* err, int code, const std::string& text) {
    if (err) err->set(code, text);
    return kError;
}

template <typename T> void put(void* target, ub4* size, T value) {
    std::memcpy(target, &value, sizeof value);
    if (size) *size = sizeof value;
}

sword stmtAttr(Stmt* s, void* out, ub4* size, ub4 attr, Error* err) {
    switch (attr) {
    case 24: // statement type
        put<ub2>(out, size, s->kind);
        return kSuccess;
    case 18: // select-list length
        put<ub4>(out, size, s->statement ? ub4(s->statement->columns().size()) : 0);
        return kSuccess;
    case 9: // rows affected or fetched
        put<ub4>(out, size, s->rowCount);
        return kSuccess;
    case 197:
        put<ub4>(out, size, s->rowsFetched);
        return kSuccess;
    case 129:
        put<ub2>(out, size, s->parseErrorOffset);
        return kSuccess;
    default:
        return fail(err, 24315, "illegal attribute type");
    }
}

sword paramAttr(Param* p, void* out, ub4* size, ub4 attr, Error* err) {
    using orv::engine::ColumnType;
    const auto& c = p->column;
    switch (attr) {
    case 2: { // data type
        static const ub2 types[] = {2, 1, 96, 12, 187, 112, 113, 23, 8, 104};
        put<ub2>(out, size, types[int(c.type)]);
        return kSuccess;
    }
    case 1: // bytes
        put<ub2>(out, size, c.type == ColumnType::Number ? 22
                            : c.type == ColumnType::Date ? 7
                                                         : ub2(c.size));
        return kSuccess;
    case 286: // characters
        put<ub2>(out, size,
                 (c.type == ColumnType::Varchar2 || c.type == ColumnType::Char) ? ub2(c.size) : 0);
        return kSuccess;
    case 5:
        put<sb2>(out, size, sb2(c.precision));
        return kSuccess;
    case 6: // a NUMBER without precision has the scale -127
        put<sb1>(out, size,
                 sb1(c.type == ColumnType::Number && c.precision == 0 ? -127 : c.scale));
        return kSuccess;
    case 7:
        put<ub1>(out, size, c.nullable ? 1 : 0);
        return kSuccess;
    case 4: {
        const OraText* name = reinterpret_cast<const OraText*>(c.name.c_str());
        std::memcpy(out, &name, sizeof name);
        if (size) *size = ub4(c.name.size());
        return kSuccess;
    }
    default:
        return fail(err, 24315, "illegal attribute type");
    }
}

} // namespace

extern "C" {

sword OCIEnvNlsCreate(void** envp, ub4, void*, void*, void*, void*, size_t, void**, ub2 charset,
                      ub2) {
    if (!envp) return kInvalidHandle;
    // Text crosses in UTF-8 only, which is what the engine keeps.
    if (charset != 0 && charset != 873) return kError;
    *envp = new Env;
    return kSuccess;
}

sword OCIHandleAlloc(const void* parent, void** out, ub4 type, size_t, void**) {
    auto* h = static_cast<const Handle*>(parent);
    if (!h || h->type != kEnv || !out) return kInvalidHandle;
    Env* env = h->env;
    switch (type) {
    case kErrorHandle:
        *out = env->make<Error>();
        return kSuccess;
    case kServer:
        *out = env->make<Server>();
        return kSuccess;
    case kSvcCtx:
        *out = env->make<SvcCtx>();
        return kSuccess;
    case kSession:
        *out = env->make<Session>();
        return kSuccess;
    default:
        return kInvalidHandle;
    }
}

sword OCIHandleFree(void* handle, ub4 type) {
    auto* h = static_cast<Handle*>(handle);
    if (!h || h->type != type) return kInvalidHandle;
    if (type == kEnv)
        delete static_cast<Env*>(h);
    else
        h->env->destroy(h);
    return kSuccess;
}

sword OCIDescriptorAlloc(const void* parent, void** out, ub4 type, size_t, void**) {
    auto* h = static_cast<const Handle*>(parent);
    if (!h || h->type != kEnv || !out) return kInvalidHandle;
    if (type == kLob)
        *out = h->env->make<Lob>();
    else if (type == kTimestamp)
        *out = h->env->make<Timestamp>();
    else
        return kInvalidHandle;
    return kSuccess;
}

sword OCIDescriptorFree(void* descriptor, ub4 type) {
    auto* h = static_cast<Handle*>(descriptor);
    if (!h || h->type != type) return kInvalidHandle;
    h->env->destroy(h);
    return kSuccess;
}

sword OCIAttrGet(const void* target, ub4 type, void* out, ub4* size, ub4 attr, void* errhp) {
    auto* h = const_cast<Handle*>(static_cast<const Handle*>(target));
    Error* err = errorOf(errhp);
    if (!h || h->type != type || !out) return kInvalidHandle;
    if (err) err->clear();
    if (type == kStmt) return stmtAttr(static_cast<Stmt*>(h), out, size, attr, err);
    if (type == kParam) return paramAttr(static_cast<Param*>(h), out, size, attr, err);
    return fail(err, 24315, "illegal attribute type");
}

sword OCIAttrSet(void* target, ub4 type, void* value, ub4 size, ub4 attr, void* errhp) {
    auto* h = static_cast<Handle*>(target);
    Error* err = errorOf(errhp);
    if (!h || h->type != type) return kInvalidHandle;
    if (err) err->clear();
    if (type == kSvcCtx && attr == 6) {
        static_cast<SvcCtx*>(h)->server = static_cast<Server*>(value);
        return kSuccess;
    }
    if (type == kSvcCtx && attr == 7) {
        static_cast<SvcCtx*>(h)->session = static_cast<Session*>(value);
        return kSuccess;
    }
    if (type == kSession && (attr == 22 || attr == 23)) {
        std::string text(static_cast<const char*>(value), size);
        (attr == 22 ? static_cast<Session*>(h)->user : static_cast<Session*>(h)->password) = text;
        return kSuccess;
    }
    if (type == kStmt && (attr == 11 || attr == 13)) return kSuccess; // prefetch: rows come as asked
    return fail(err, 24315, "illegal attribute type");
}

sword OCIErrorGet(void* handle, ub4 record, OraText* sqlstate, sb4* code, OraText* buffer,
                  ub4 size, ub4 type) {
    Error* err = type == kErrorHandle ? errorOf(handle) : nullptr;
    if (!err) return kInvalidHandle;
    if (record != 1 || err->code == 0) return kNoData;
    if (sqlstate) sqlstate[0] = 0;
    if (code) *code = err->code;
    if (buffer && size > 0) {
        const std::string text = err->text + "\n";
        const size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    return kSuccess;
}

sword OCIServerAttach(void* server, void* errhp, const OraText* link, sb4 length, ub4) {
    auto* s = static_cast<Server*>(server);
    Error* err = errorOf(errhp);
    if (!s || s->type != kServer || !err) return kInvalidHandle;
    err->clear();
    const std::string identifier(reinterpret_cast<const char*>(link), size_t(length));
    int code = 0;
    s->path = resolveConnectIdentifier(identifier, &code);
    if (s->path.empty())
        return fail(err, code,
                    code == 12514 ? "TNS:listener does not currently know of service requested "
                                    "in connect descriptor"
                                  : "TNS:could not resolve the connect identifier specified");
    s->attached = true;
    return kSuccess;
}

sword OCIServerDetach(void* server, void*, ub4) {
    auto* s = static_cast<Server*>(server);
    if (!s || s->type != kServer) return kInvalidHandle;
    s->attached = false;
    return kSuccess;
}

sword OCISessionBegin(void* svchp, void* errhp, void* sessionp, ub4, ub4 mode) {
    auto* svc = static_cast<SvcCtx*>(svchp);
    auto* session = static_cast<Session*>(sessionp);
    Error* err = errorOf(errhp);
    if (!svc || !session || !err || !svc->server || !svc->server->attached) return kInvalidHandle;
    err->clear();
    orv::engine::OpenOptions options;
    options.path = svc->server->path;
    auto engineMode = orv::engine::ConnectMode::Normal;
    if (mode & 0x2) engineMode = orv::engine::ConnectMode::SysDba;
    if (mode & 0x4) engineMode = orv::engine::ConnectMode::SysOper;
    try {
        auto db = orv::engine::Session::open(options, session->user, session->password, engineMode);
        std::lock_guard lock(session->dbMutex);
        session->db = std::move(db);
    } catch (const orv::engine::OraError& e) {
        err->set(e);
        return kError;
    }
    return kSuccess;
}

sword OCISessionEnd(void*, void*, void* sessionp, ub4) {
    auto* session = static_cast<Session*>(sessionp);
    if (!session || session->type != kSession) return kInvalidHandle;
    std::unique_ptr<orv::engine::Session> gone;
    {
        std::lock_guard lock(session->dbMutex);
        gone = std::move(session->db);
    }
    gone.reset(); // a clean logoff commits
    return kSuccess;
}

sword OCIServerVersion(void* handle, void* errhp, OraText* buffer, ub4 size, ub1 type) {
    auto* svc = static_cast<SvcCtx*>(handle);
    if (type != kSvcCtx || !svc || !svc->session || !svc->session->db || size == 0)
        return kInvalidHandle;
    if (Error* err = errorOf(errhp)) err->clear();
    const std::string banner = "Oracle Database 10g Enterprise Edition Release " +
                               svc->session->db->serverVersion() + " - Production";
    const size_t n = std::min<size_t>(banner.size(), size - 1);
    std::memcpy(buffer, banner.data(), n);
    buffer[n] = 0;
    return kSuccess;
}

sword OCITransCommit(void* svchp, void* errhp, ub4) {
    auto* svc = static_cast<SvcCtx*>(svchp);
    Error* err = errorOf(errhp);
    if (!svc || !err || !svc->session || !svc->session->db) return kInvalidHandle;
    err->clear();
    try {
        svc->session->db->commit();
    } catch (const orv::engine::OraError& e) {
        err->set(e);
        return kError;
    }
    return kSuccess;
}

sword OCITransRollback(void* svchp, void* errhp, ub4) {
    auto* svc = static_cast<SvcCtx*>(svchp);
    Error* err = errorOf(errhp);
    if (!svc || !err || !svc->session || !svc->session->db) return kInvalidHandle;
    err->clear();
    try {
        svc->session->db->rollback();
    } catch (const orv::engine::OraError& e) {
        err->set(e);
        return kError;
    }
    return kSuccess;
}

// From another thread: the running call ends with ORA-01013.
sword OCIBreak(void* handle, void*) {
    auto* svc = static_cast<SvcCtx*>(handle);
    if (!svc || svc->type != kSvcCtx || !svc->session) return kInvalidHandle;
    std::lock_guard lock(svc->session->dbMutex);
    if (svc->session->db) svc->session->db->interrupt();
    return kSuccess;
}

sword OCIReset(void* handle, void*) {
    auto* h = static_cast<Handle*>(handle);
    return h && h->type == kSvcCtx ? kSuccess : kInvalidHandle;
}

} // extern "C"

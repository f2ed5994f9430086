// A client library for the tests: the entry points the driver calls, with the behaviour of the
// real client as far as the driver relies on it, over the embedded engine. Handles are C++
// objects; every one is owned by its environment and freed with it.
#pragma once

#include "oci_api.h"
#include "orv/engine/engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace testclient {

// The types, handle kinds, attributes and codes are the driver's own declarations of the API.
using namespace orv::access::oci;

struct Env;

struct Handle {
    explicit Handle(ub4 t, Env* e) : type(t), env(e) {}
    virtual ~Handle() = default;
    ub4 type;
    Env* env;
};

struct Env : Handle {
    Env() : Handle(OCI_HTYPE_ENV, this) {}
    ~Env() override;
    template <typename T, typename... A> T* make(A&&... args) {
        auto* h = new T(this, std::forward<A>(args)...);
        std::lock_guard lock(mutex);
        children.insert(h);
        return h;
    }
    void destroy(Handle* h);
    std::mutex mutex;
    std::set<Handle*> children;
};

struct Error : Handle {
    explicit Error(Env* e) : Handle(OCI_HTYPE_ERROR, e) {}
    void set(int c, const std::string& message) {
        code = c;
        text = orv::engine::formatError(c, message);
    }
    void set(const orv::engine::OraError& e) { set(e.code(), e.text()); }
    void clear() {
        code = 0;
        text.clear();
    }
    int code = 0;
    std::string text;
};

struct Server : Handle {
    explicit Server(Env* e) : Handle(OCI_HTYPE_SERVER, e) {}
    std::string path; // the database file the connect identifier names
    bool attached = false;
};

struct Session : Handle {
    explicit Session(Env* e) : Handle(OCI_HTYPE_SESSION, e) {}
    std::string user, password;
    std::unique_ptr<orv::engine::Session> db;
    std::mutex dbMutex; // a break reads db from another thread
};

struct SvcCtx : Handle {
    explicit SvcCtx(Env* e) : Handle(OCI_HTYPE_SVCCTX, e) {}
    Server* server = nullptr;
    Session* session = nullptr;
};

struct Lob : Handle {
    explicit Lob(Env* e) : Handle(OCI_DTYPE_LOB, e) {}
    bool character = true;
    std::string data; // UTF-8 text or bytes
};

struct Timestamp : Handle {
    explicit Timestamp(Env* e) : Handle(OCI_DTYPE_TIMESTAMP, e) {}
    orv::engine::DateTime value;
};

struct Param : Handle {
    Param(Env* e, orv::engine::Column c) : Handle(OCI_DTYPE_PARAM, e), column(std::move(c)) {}
    orv::engine::Column column;
};

struct Stmt;

struct Bind : Handle {
    explicit Bind(Env* e) : Handle(OCI_HTYPE_BIND, e) {}
    std::string name; // upper case, without ':'
    void* value = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    sb2* indicator = nullptr;
    ub2* length = nullptr;
};

struct Define : Handle {
    explicit Define(Env* e) : Handle(OCI_HTYPE_DEFINE, e) {}
    ub4 position = 0;
    void* value = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    sb2* indicators = nullptr;
    ub2* lengths = nullptr;
    ub2* codes = nullptr;
};

struct Stmt : Handle {
    explicit Stmt(Env* e) : Handle(OCI_HTYPE_STMT, e) {}
    SvcCtx* svc = nullptr;
    std::string sql;
    ub2 kind = 0; // as reported after prepare
    std::unique_ptr<orv::engine::Statement> statement;
    std::vector<Bind*> binds;
    std::vector<Define*> defines;
    ub2 parseErrorOffset = 0;
    ub4 rowCount = 0;
    ub4 rowsFetched = 0;
    bool exhausted = false;
};

// The statement type the client reports from the text alone; a query starting with WITH is
// reported as unknown, as older clients do.
ub2 statementKind(const std::string& sql);
// Bind names in order of appearance (upper case, without ':'), duplicates included.
std::vector<std::string> bindNames(const std::string& sql);
// The database file of a connect identifier (TNS alias, host[:port]/service or descriptor), or
// empty with the error code (12154 or 12514) set.
std::string resolveConnectIdentifier(const std::string& identifier, int* code);

// Values between the engine and the caller's buffers.
orv::engine::Value valueOfBind(const Bind& b, int* errorCode);
// Writes one value into row `row` of a define's arrays; returns false on a conversion error.
bool writeDefine(Define& d, ub4 row, const orv::engine::Value& v);

// The object a CREATE statement makes: its type and name as the dictionary keeps them, empty
// when the statement makes no stored code or view.
struct CreatedObject {
    std::string owner, name, type;
};
CreatedObject createdObject(const std::string& sql);

} // namespace testclient

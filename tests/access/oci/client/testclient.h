// A client library for the tests: the entry points the driver calls, with the behaviour of the
// real client as far as the driver relies on it, over the embedded engine. Handles are C++
// objects; every one is owned by its environment and freed with it.
#pragma once

#include "orv/engine/engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace testclient {

using ub1 = std::uint8_t;
using sb1 = std::int8_t;
using ub2 = std::uint16_t;
using sb2 = std::int16_t;
using ub4 = std::uint32_t;
using sb4 = std::int32_t;
using oraub8 = std::uint64_t;
using sword = int;
using OraText = unsigned char;

enum : sword {
    kSuccess = 0,
    kSuccessWithInfo = 1,
    kNoData = 100,
    kError = -1,
    kInvalidHandle = -2,
};

enum : ub4 {
    kEnv = 1,
    kErrorHandle = 2,
    kSvcCtx = 3,
    kStmt = 4,
    kBind = 5,
    kDefine = 6,
    kServer = 8,
    kSession = 9,
    kLob = 50,
    kParam = 53,
    kTimestamp = 68,
};

struct Env;

struct Handle {
    explicit Handle(ub4 t, Env* e) : type(t), env(e) {}
    virtual ~Handle() = default;
    ub4 type;
    Env* env;
};

struct Env : Handle {
    Env() : Handle(kEnv, this) {}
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
    explicit Error(Env* e) : Handle(kErrorHandle, e) {}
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
    explicit Server(Env* e) : Handle(kServer, e) {}
    std::string path; // the database file the connect identifier names
    bool attached = false;
};

struct Session : Handle {
    explicit Session(Env* e) : Handle(kSession, e) {}
    std::string user, password;
    std::unique_ptr<orv::engine::Session> db;
    std::mutex dbMutex; // a break reads db from another thread
};

struct SvcCtx : Handle {
    explicit SvcCtx(Env* e) : Handle(kSvcCtx, e) {}
    Server* server = nullptr;
    Session* session = nullptr;
};

struct Lob : Handle {
    explicit Lob(Env* e) : Handle(kLob, e) {}
    bool character = true;
    std::string data; // UTF-8 text or bytes
};

struct Timestamp : Handle {
    explicit Timestamp(Env* e) : Handle(kTimestamp, e) {}
    orv::engine::DateTime value;
};

struct Param : Handle {
    Param(Env* e, orv::engine::Column c) : Handle(kParam, e), column(std::move(c)) {}
    orv::engine::Column column;
};

struct Stmt;

struct Bind : Handle {
    explicit Bind(Env* e) : Handle(kBind, e) {}
    std::string name; // upper case, without ':'
    void* value = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    sb2* indicator = nullptr;
    ub2* length = nullptr;
};

struct Define : Handle {
    explicit Define(Env* e) : Handle(kDefine, e) {}
    ub4 position = 0;
    void* value = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    sb2* indicators = nullptr;
    ub2* lengths = nullptr;
    ub2* codes = nullptr;
};

struct Stmt : Handle {
    explicit Stmt(Env* e) : Handle(kStmt, e) {}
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

// The session's side of stored code: the runtime that runs it, what it reads from the catalog
// (with the right to execute checked), units compiled again when used INVALID, and ora_plsql(),
// through which SQL calls stored functions.
#include "exec/session_impl.h"

namespace orv::engine {

namespace {

Value fromSqlite(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Value(std::int64_t(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        std::string s(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                      size_t(sqlite3_value_bytes(v)));
        if (looksLikeStorageDate(s))
            if (auto d = dateFromStorage(s)) return Value(*d);
        return Value(std::move(s));
    }
    case SQLITE_BLOB: {
        auto p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        if (auto number = blobNumberValue(p, size_t(n))) return *number;
        return Value(Bytes(p, p + n));
    }
    default:
        return Value();
    }
}

void toSqlite(sqlite3_context* c, const Value& v) {
    switch (v.v.index()) {
    case 1:
        sqlite3_result_int64(c, std::get<1>(v.v));
        break;
    case 2:
        sqlite3_result_double(c, std::get<2>(v.v));
        break;
    case 3: {
        const auto& s = std::get<3>(v.v);
        if (s.empty())
            sqlite3_result_null(c);
        else
            sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case 4: {
        const auto& d = std::get<4>(v.v);
        std::string s = d.nanosecond ? timestampToStorage(d) : dateToStorage(d);
        sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case 5: {
        const auto& b = std::get<5>(v.v);
        sqlite3_result_blob(c, b.data(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        sqlite3_result_null(c);
    }
}

// ora_plsql('OWNER.NAME', args ...): a stored function called from SQL. Its error is kept by
// the connection and thrown as it is by the statement that ran the call.
void fPlsqlCall(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* core = static_cast<Core*>(sqlite3_user_data(ctx));
    if (!core->code || argc < 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_error(ctx, "ORA-06508", -1);
        return;
    }
    const std::string key(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    std::vector<Value> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(fromSqlite(argv[i]));
    try {
        toSqlite(ctx, core->code->callFunction(key, args));
    } catch (const OraError&) {
        core->pendingError = std::current_exception();
        sqlite3_result_error(ctx, "ORA-06512", -1);
    } catch (const std::exception& e) {
        core->pendingError = std::make_exception_ptr(OraError(6502, e.what()));
        sqlite3_result_error(ctx, "ORA-06502", -1);
    }
}

} // namespace

void SessionImpl::startCode() {
    BlockHost host;
    host.prepare = [this](const std::string& sql) { return prepare(sql); };
    host.cancelled = [this] { return core_->interrupted.load(); };
    host.lastInsertRowid = [this] { return lastInsertRowid(); };
    host.refreshMView = [this](const std::string& o, const std::string& n, bool fast) {
        refreshMView(o, n, fast);
    };
    host.supplied = [this](const std::string& n, const std::vector<Value>* a,
                           const std::vector<std::string>* names) {
        return suppliedCall(n, a, names);
    };
    CodeCatalog cat;
    cat.find = [this](const std::string& owner, const std::string& name,
                      bool body) -> std::optional<StoredUnit> {
        int ownerId = state_.schemaId;
        if (!owner.empty()) {
            auto u = catalog_->findUser(owner);
            if (!u || u->type != 1) return std::nullopt;
            ownerId = u->id;
        }
        auto r = catalog_->codeUnit(ownerId, name, body ? 2 : 1);
        if (!r) return std::nullopt;
        // another schema's code runs only with EXECUTE on it (the running unit's owner's own
        // code is its own)
        if (ownerId != state_.userId && ownerId != definerId_ &&
            !state_.has("EXECUTE ANY PROCEDURE") && !body) {
            auto privs = catalog_->objectPrivileges(r->id, state_.ids);
            if (!privs.count("EXECUTE")) return std::nullopt;
        }
        return StoredUnit{r->id, r->owner, r->name, r->type, r->status, r->source};
    };
    cat.isUser = [this](const std::string& name) {
        auto u = catalog_->findUser(name);
        return u && u->type == 1;
    };
    cat.schema = [this] { return state_.schema; };
    cat.revalidate = [this](int id) { return revalidateCode(id); };
    cat.enter = [this](const std::string& owner) { return enterDefiner(owner); };
    cat.generation = [this] { return codeGeneration_; };
    code_ = std::make_unique<CodeRuntime>(host, cat);
    core_->code = code_.get();
    state_.storedFunction = [this](const std::vector<std::string>& parts) {
        return code_->functionKey(parts);
    };
    sqlite3_create_function_v2(core_->db, "ora_plsql", -1, SQLITE_UTF8, core_.get(), fPlsqlCall,
                               nullptr, nullptr, nullptr);
}

// Stored code runs with its owner's rights: names resolve in the owner's schema, and only what
// was granted to the owner itself or to PUBLIC counts, never what comes through roles (the
// session's own roles neither, when the owner is the session's user).
std::function<void()> SessionImpl::enterDefiner(const std::string& owner) {
    if (owner.empty()) return {};
    auto u = catalog_->findUser(owner);
    if (!u || u->type != 1 || u->id == definerId_) return {};
    struct Saved {
        std::string user, schema;
        int userId, schemaId, definer;
        bool sysdba;
        std::set<std::string> privileges;
        std::set<int> ids;
    };
    auto saved =
        std::make_shared<Saved>(Saved{state_.user, state_.schema, state_.userId, state_.schemaId,
                                      definerId_, state_.sysdba, state_.privileges, state_.ids});
    state_.user = state_.schema = u->name;
    state_.userId = state_.schemaId = u->id;
    state_.sysdba = u->id == kSysId;
    auto known = definerRights_.find(u->id);
    if (known == definerRights_.end())
        known = definerRights_
                    .emplace(u->id, std::make_pair(catalog_->definerPrivileges(u->id),
                                                   catalog_->definerIds(u->id)))
                    .first;
    state_.privileges = known->second.first;
    state_.ids = known->second.second;
    definerId_ = u->id;
    return [this, saved] {
        state_.user = saved->user;
        state_.schema = saved->schema;
        state_.userId = saved->userId;
        state_.schemaId = saved->schemaId;
        state_.sysdba = saved->sysdba;
        state_.privileges = saved->privileges;
        state_.ids = saved->ids;
        definerId_ = saved->definer;
    };
}

// An INVALID unit about to run is compiled again, as the server does on first use.
bool SessionImpl::revalidateCode(int id) {
    Txn& t = *core_->txn;
    const bool own = !t.holding();
    if (own) {
        try {
            t.acquire();
        } catch (const OraError&) {
            return false;
        }
    }
    bool ok = false;
    try {
        exec(core_->db, "SAVEPOINT orv_recompile");
        static const std::string noText;
        DdlContext cx = ddlContext(noText);
        ok = ddl::compileCode(cx, id);
        exec(core_->db, "RELEASE orv_recompile");
    } catch (const OraError&) {
        sqlite3_exec(core_->db, "ROLLBACK TO orv_recompile; RELEASE orv_recompile", nullptr,
                     nullptr, nullptr);
        ok = false;
    }
    if (own) t.release();
    return ok;
}

} // namespace orv::engine

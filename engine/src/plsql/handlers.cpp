// Exception handlers: which handler of a block catches an error (user exceptions by identity,
// PRAGMA EXCEPTION_INIT and predefined names by code, a package's exceptions by name), and
// running it with SQLCODE, SQLERRM and a bare RAISE available for its duration.
#include "plsql/interpreter.h"

namespace orv::engine::plsql {

bool Interpreter::handle(const Block& b, const OraError& e) {
    // a cancel is never caught, and compile errors stop the block before it runs
    if (e.code() == 1013 || e.code() == 6550) return false;
    const auto* user = dynamic_cast<const UserException*>(&e);
    for (const auto& h : b.handlers) {
        bool match = false;
        for (const auto& n : h.names) {
            if (n == "OTHERS") {
                match = true;
            } else if (auto ex = n.find('.') == std::string::npos ? findException(n)
                                                                   : packageException(n)) {
                match = (*ex > 0 && user && user->id == *ex) ||
                        (*ex < 0 && !user && e.code() == -*ex);
            } else if (auto p = predefined().find(n); p != predefined().end()) {
                match = !user && e.code() == p->second;
            } else {
                throw OraError(6550, "PLS-00201: identifier '" + n + "' must be declared",
                               e.offset());
            }
            if (match) break;
        }
        if (!match) continue;
        errStack_->clear();
        handling_.emplace_back(user ? 1 : e.code(), formatError(e.code(), e.text()));
        if (user) handling_.back().second = "User-Defined Exception";
        struct Pop {
            std::vector<std::pair<int, std::string>>& h;
            const OraError*& current;
            const OraError* saved;
            ~Pop() {
                h.pop_back();
                current = saved;
            }
        } pop{handling_, rethrowing_, rethrowing_};
        rethrowing_ = &e;
        runList(h.body);
        return true;
    }
    return false;
}

} // namespace orv::engine::plsql

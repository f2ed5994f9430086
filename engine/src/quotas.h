// Tablespace quotas of users (CREATE/ALTER USER ... QUOTA n|UNLIMITED ON ts), kept in orv_quota
// and shown by DBA_TS_QUOTAS and USER_TS_QUOTAS.
#pragma once

#include "ast.h"

#include <vector>

struct sqlite3;

namespace orv::engine {

class Catalog;

struct QuotaRow {
    int ts = 0;
    long long maxBytes = -1; // -1: unlimited
};

// Looks the tablespaces up (ORA-00959 at the name when one is missing); the last clause for a
// tablespace wins, as in the server.
std::vector<QuotaRow> resolveQuotas(Catalog& catalog, const std::vector<ast::UserSpec::Quota>& q);

// Sets the user's quotas; a quota of 0 takes the tablespace off the user's list.
void storeQuotas(sqlite3* db, int userId, const std::vector<QuotaRow>& quotas);

} // namespace orv::engine

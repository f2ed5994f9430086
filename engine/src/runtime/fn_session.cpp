// SQL functions that read the session or the database: sequences, SYSDATE, USER, USERENV
// values, ROWID forms, and the helpers generated statements call (cancel checks, raised errors).
#include "exec/sqlite_handle.h"
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"
#include "catalog/segments.h"
#include "exec/session_registry.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orv::engine::fn {

// Sequences: the next value is kept in the catalog; the caller runs inside a write transaction.
ORV_FN(f_nextval) {
    GUARD_BEGIN(void) n;
    sqlite3* db = sqlite3_context_db_handle(c);
    const long long id = sqlite3_value_int64(a[0]);
    const std::string shown = str(a[1]);
    int rc = SQLITE_OK;
    long long mn, mx, inc, next;
    bool cycle;
    {
        StmtHandle st = prepareHandle(
            db, "SELECT min_value, max_value, increment, cycle, next_value FROM orv_seq WHERE obj=?",
            &rc);
        sqlite3_bind_int64(st.get(), 1, id);
        if (sqlite3_step(st.get()) != SQLITE_ROW) throw OraError(2289, "sequence does not exist");
        mn = sqlite3_column_int64(st.get(), 0);
        mx = sqlite3_column_int64(st.get(), 1);
        inc = sqlite3_column_int64(st.get(), 2);
        next = sqlite3_column_int64(st.get(), 4);
        cycle = sqlite3_column_int64(st.get(), 3) != 0;
    }
    long long value = next;
    if ((inc > 0 && value > mx) || (inc < 0 && value < mn)) {
        if (!cycle)
            throw OraError(8004, "sequence " + shown + ".NEXTVAL " +
                                     (inc > 0 ? "exceeds MAXVALUE" : "goes below MINVALUE") +
                                     " and cannot be instantiated");
        value = inc > 0 ? mn : mx;
    }
    long long after;
    if (__builtin_add_overflow(value, inc, &after))
        after = inc > 0 ? mx + (mx < INT64_MAX ? 1 : 0) : mn - 1;
    {
        StmtHandle st = prepareHandle(db, "UPDATE orv_seq SET next_value=? WHERE obj=?", &rc);
        sqlite3_bind_int64(st.get(), 1, after);
        sqlite3_bind_int64(st.get(), 2, id);
        rc = sqlite3_step(st.get());
    }
    if (rc != SQLITE_DONE) throw OraError(54, "resource busy and acquire with NOWAIT specified");
    sc(c)->currval[int(id)] = value;
    sc(c)->seqAdvance[int(id)] = {after, inc};
    sqlite3_result_int64(c, value);
    GUARD_END
}

ORV_FN(f_currval) {
    GUARD_BEGIN(void) n;
    auto it = sc(c)->currval.find(int(sqlite3_value_int64(a[0])));
    if (it == sc(c)->currval.end())
        throw OraError(8002,
                       "sequence " + str(a[1]) + ".CURRVAL is not yet defined in this session");
    sqlite3_result_int64(c, it->second);
    GUARD_END
}

// Checked on every row a DML statement touches: a cancel ends the statement with an ordinary
// error, so that only the statement is undone and the transaction stays.
ORV_FN(f_alive) {
    (void)n;
    (void)a;
    const auto* cancel = sc(c)->cancel;
    if (cancel && cancel->load())
        return sqlite3_result_error(c, "ORA-01013: user requested cancel of current operation", -1);
    sqlite3_result_int(c, 1);
}

ORV_FN(f_sysdate) {
    (void)n;
    (void)a;
    setText(c, dateToStorage(sc(c)->statementTime));
}

ORV_FN(f_systimestamp) {
    (void)n;
    (void)a;
    setText(c, timestampToStorage(sc(c)->statementTime));
}

ORV_FN(f_user) {
    (void)n;
    (void)a;
    setText(c, sc(c)->user);
}

ORV_FN(f_uid) {
    (void)n;
    (void)a;
    sqlite3_result_int64(c, sc(c)->userId);
}

ORV_FN(f_session_id) {
    (void)n;
    (void)a;
    sqlite3_result_int64(c, sc(c)->sessionId);
}

// DBMS_APPLICATION_INFO's texts: ora_app_info(kind) reads one, ora_set_app_info(kind, text)
// sets it, cut to the bytes the server keeps (never inside a character), and publishes all
// three for V$SESSION
ORV_FN(f_app_info) {
    (void)n;
    const long long k = sqlite3_value_int64(a[0]);
    if (k < 0 || k > 2 || sc(c)->appInfo[k].empty()) return sqlite3_result_null(c);
    setText(c, sc(c)->appInfo[k]);
}

ORV_FN(f_set_app_info) {
    (void)n;
    GUARD_BEGIN
    const long long k = sqlite3_value_int64(a[0]);
    if (k < 0 || k > 2) return sqlite3_result_null(c);
    std::string v = isNull(a[1]) ? std::string() : str(a[1]);
    size_t keep = std::min(v.size(), kAppInfoBytes[k]);
    while (keep < v.size() && keep > 0 && (static_cast<unsigned char>(v[keep]) & 0xC0) == 0x80)
        --keep;
    v.resize(keep);
    SessionContext& ctx = *sc(c);
    ctx.appInfo[k] = v;
    if (ctx.appInfoChanged) ctx.appInfoChanged(ctx);
    sqlite3_result_null(c);
    GUARD_END
}

ORV_FN(f_charset_name) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    Num v = num(a[0]);
    const char* name =
        v.d == std::floor(v.d) && v.d >= 0 && v.d < 100000 ? charsetName(int(v.d)) : nullptr;
    if (!name) return sqlite3_result_null(c);
    setText(c, name);
    GUARD_END
}

ORV_FN(f_charset_id) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = upperAscii(str(a[0]));
    // the database and national character sets by their role
    if (s == "CHAR_CS") return sqlite3_result_int64(c, 873);
    if (s == "NCHAR_CS") return sqlite3_result_int64(c, 2000);
    for (int id = 1; id <= 2000; ++id)
        if (auto nm = charsetName(id); nm && s == nm) return sqlite3_result_int64(c, id);
    sqlite3_result_null(c);
}

ORV_FN(f_dbdir) {
    (void)n;
    (void)a;
    setText(c, sc(c)->dbDir);
}

ORV_FN(f_startup) {
    (void)n;
    (void)a;
    setText(c, sc(c)->startupTime);
}

ORV_FN(f_host) {
    (void)n;
    (void)a;
    setText(c, sc(c)->hostName);
}

ORV_FN(f_version) {
    (void)n;
    (void)a;
    setText(c, sc(c)->version);
}

ORV_FN(f_dbname) {
    (void)n;
    (void)a;
    setText(c, sc(c)->dbName);
}

// ROWID text: object number and row number in a fixed-width form, as clients expect 18 characters.
ORV_FN(f_rowid) {
    (void)n;
    if (sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(c);
    setText(c, rowidText((unsigned long long)sqlite3_value_int64(a[0]),
                         (unsigned long long)sqlite3_value_int64(a[1])));
}

// The row number encoded in a ROWID text (NULL for text that is no ROWID of ours).
ORV_FN(f_rowid_row) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (s.size() != 18) throw OraError(1410, "invalid ROWID");
    unsigned long long obj = 0, row = 0;
    for (size_t k = 0; k < 18; ++k) {
        size_t p = digits.find(s[k]);
        if (p == std::string::npos) throw OraError(1410, "invalid ROWID");
        (k < 6 ? obj : row) = (k < 6 ? obj : row) * 64 + p;
    }
    if (n > 1 && (long long)obj != sqlite3_value_int64(a[1])) return sqlite3_result_null(c);
    sqlite3_result_int64(c, (long long)row);
    GUARD_END
}

// Raises the error given as text: used for checks generated into statements.
ORV_FN(f_raise) {
    (void)n;
    std::string s = str(a[0]);
    sqlite3_result_error(c, s.c_str(), -1);
}

} // namespace orv::engine::fn

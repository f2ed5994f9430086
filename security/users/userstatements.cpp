/*
 * Builds the statements of the user window from the operator's choices. Every builder quotes names
 * and passwords first and returns an empty string as soon as one of them is refused, so a caller
 * that gets empty text runs nothing. The read queries only hold text with :OWNER or :NAME binds.
 * UserDdlLines turns the facts those :NAME queries return into script lines, each statement closed
 * by its own "/" line.
 */
#include "security/users/userstatements.h"

#include "security/common/secnames.h"

namespace {

// " clause "X"" or the empty text when the value is not given; invalid names void the statement
bool appendName(QString& sql, const char* clause, const QString& value) {
    // An empty value means "not given": the clause is skipped and the statement stays valid.
    if (value.isEmpty()) return true;
    const QString q = QuotedName(value);
    // A refused name gives false, so the caller drops the whole statement instead of sending it
    // without this clause.
    if (q.isEmpty()) return false;
    sql += QLatin1String(clause) + q;
    return true;
}

} // namespace

QString CreateUserSql(const TNewUser& u) {
    const QString name = QuotedName(u.name);
    const QString pw = QuotedPassword(u.password);
    // Name and password must both quote before anything is built; either one refused gives the
    // empty result.
    if (name.isEmpty() || pw.isEmpty()) return {};
    QString sql = QStringLiteral("create user ") + name + QStringLiteral(" identified by ") + pw;
    if (!appendName(sql, " default tablespace ", u.defaultTablespace) ||
        !appendName(sql, " temporary tablespace ", u.temporaryTablespace) ||
        !appendName(sql, " profile ", u.profile))
        return {};
    // The quota depends on the default tablespace: without one the quota is left out. The quota
    // text goes in bare, so "10 M" on USERS gives " quota 10 M on " plus the quoted USERS.
    if (!u.defaultTablespace.isEmpty() && !u.quota.isEmpty())
        sql += QStringLiteral(" quota ") + u.quota + QStringLiteral(" on ") +
               QuotedName(u.defaultTablespace);
    return sql;
}

QString AlterUserSql(const QString& user, const TUserChange& c) {
    const QString name = QuotedName(user);
    if (name.isEmpty()) return {};
    QString sql = QStringLiteral("alter user ") + name;
    // A password is sent only when one is given, and a refused one voids the whole change.
    if (!c.password.isEmpty()) {
        const QString pw = QuotedPassword(c.password);
        if (pw.isEmpty()) return {};
        sql += QStringLiteral(" identified by ") + pw;
    }
    if (!appendName(sql, " default tablespace ", c.defaultTablespace) ||
        !appendName(sql, " temporary tablespace ", c.temporaryTablespace))
        return {};
    // An empty optional sends no lock clause. true gives " account lock" and false gives " account
    // unlock".
    if (c.lock) sql += *c.lock ? QStringLiteral(" account lock") : QStringLiteral(" account unlock");
    if (!appendName(sql, " profile ", c.profile)) return {};
    // A quota needs a tablespace that quotes. If it does not, the whole statement is dropped.
    if (!c.quota.isEmpty()) {
        const QString ts = QuotedName(c.quotaTablespace);
        if (ts.isEmpty()) return {};
        sql += QStringLiteral(" quota ") + c.quota + QStringLiteral(" on ") + ts;
    }
    // If no clause was added, the text is still the bare prefix. Empty is returned then, so an
    // empty change runs nothing.
    return sql == QStringLiteral("alter user ") + name ? QString() : sql;
}

QString DropUserSql(const QString& user) {
    const QString name = QuotedName(user);
    // cascade also drops the objects the user owns.
    return name.isEmpty() ? QString() : QStringLiteral("drop user ") + name + QStringLiteral(" cascade");
}

QString SetDefaultRoleSql(const QString& user, const QString& role) {
    const QString name = QuotedName(user);
    const QString r = QuotedName(role, true);
    if (name.isEmpty() || r.isEmpty()) return {};
    return QStringLiteral("alter user ") + name + QStringLiteral(" default role ") + r;
}

QString CompileObjectSql(const QString& owner, const QString& name, const QString& type) {
    const QString o = QuotedName(owner), n = QuotedName(name);
    if (o.isEmpty() || n.isEmpty()) return {};
    // A package body is compiled through its package with "compile body", e.g. alter package
    // <O>.<N> compile body.
    if (type == QLatin1String("PACKAGE BODY"))
        return QStringLiteral("alter package ") + o + '.' + n + QStringLiteral(" compile body");
    static const QStringList kinds = {QStringLiteral("VIEW"), QStringLiteral("PROCEDURE"),
                                      QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"),
                                      QStringLiteral("TRIGGER")};
    // The type goes into the text unquoted, so only the five listed words can reach it. Any other
    // type, e.g. TABLE or INDEX, gives no statement.
    if (!kinds.contains(type)) return {};
    return QStringLiteral("alter ") + type + ' ' + o + '.' + n + QStringLiteral(" compile");
}

QString InvalidObjectsSql() {
    return QStringLiteral("select a.object_name, a.object_type, a.created, a.last_ddl_time from "
                          "all_objects a where a.status = 'INVALID' and a.owner = :OWNER "
                          "order by a.object_type, a.object_name");
}

QStringList UserDdlLines(const TUserDdlFacts& f) {
    const QString name = QuotedName(f.name);
    if (name.isEmpty()) return {};
    // The password is never read, so the script carries a placeholder the operator must replace.
    QStringList out = {QStringLiteral("CREATE USER ") + name,
                       QStringLiteral("IDENTIFIED BY <Password>")};
    if (!f.defaultTablespace.isEmpty())
        out << QStringLiteral("DEFAULT TABLESPACE ") + QuotedName(f.defaultTablespace);
    if (!f.temporaryTablespace.isEmpty())
        out << QStringLiteral("TEMPORARY TABLESPACE ") + QuotedName(f.temporaryTablespace);
    if (!f.profile.isEmpty()) out << QStringLiteral("PROFILE ") + QuotedName(f.profile);
    out << QStringLiteral("/");
    for (const auto& q : f.quotas) {
        // Any negative maxBytes is written as UNLIMITED. A row of 10485760 gives "QUOTA 10485760
        // ON" plus the quoted tablespace.
        const QString amount =
            q.maxBytes < 0 ? QStringLiteral("UNLIMITED") : QString::number(q.maxBytes);
        out << QStringLiteral("ALTER USER ") + name + QStringLiteral(" QUOTA ") + amount +
                   QStringLiteral(" ON ") + QuotedName(q.tablespace)
            << QStringLiteral("/");
    }
    // Added only when the facts say the user holds the privilege, e.g. when the
    // UserDdlUnlimitedSql count was above zero.
    if (f.unlimitedTablespace)
        out << QStringLiteral("GRANT UNLIMITED TABLESPACE TO ") + name << QStringLiteral("/");
    return out;
}

QString UserDdlAccountSql() {
    return QStringLiteral("select username, default_tablespace, temporary_tablespace, profile "
                          "from dba_users where username = :NAME");
}

QString UserDdlQuotasSql() {
    return QStringLiteral("select tablespace_name, max_bytes from dba_ts_quotas where username = "
                          ":NAME order by tablespace_name");
}

QString UserDdlUnlimitedSql() {
    return QStringLiteral("select count(*) from dba_sys_privs where grantee = :NAME and "
                          "privilege = 'UNLIMITED TABLESPACE'");
}

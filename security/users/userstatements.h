// The statements of the user window, built from what the operator chose. Every name is quoted
// (QuotedName); an empty result means a value could not be sent and nothing must run.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct TNewUser {
    QString name, password;
    QString defaultTablespace, temporaryTablespace, profile; // empty: not given
    QString quota; // "10 M" or empty; only with a default tablespace
};
// create user "N" identified by "pw" [default tablespace "T"] [temporary tablespace "T"]
// [profile "P"] [quota 10 M on "T" | quota unlimited on "T"]
QString CreateUserSql(const TNewUser& u);

// One change of ALTER USER; only what is set is sent. The lock state is sent only when `lock`
// holds a value, so a password or profile change never unlocks an account.
struct TUserChange {
    QString password, defaultTablespace, temporaryTablespace, profile;
    std::optional<bool> lock;
    QString quota;           // "10 M", "UNLIMITED"; with quotaTablespace
    QString quotaTablespace;
};
QString AlterUserSql(const QString& user, const TUserChange& c);
QString DropUserSql(const QString& user); // drop user "N" cascade
// alter user "N" default role "R" | NONE | ALL
QString SetDefaultRoleSql(const QString& user, const QString& role);
// alter package "O"."N" compile body | alter <type> "O"."N" compile
QString CompileObjectSql(const QString& owner, const QString& name, const QString& type);
// The invalid objects of an owner, bound by :OWNER.
QString InvalidObjectsSql();

// The CREATE script of a user: the account, then one ALTER USER ... QUOTA line per quota row
// (UNLIMITED for -1) and GRANT UNLIMITED TABLESPACE only when the user holds it.
struct TUserDdlFacts {
    QString name, defaultTablespace, temporaryTablespace, profile;
    struct Quota {
        QString tablespace;
        qint64 maxBytes = 0; // -1 unlimited
    };
    QList<Quota> quotas;
    bool unlimitedTablespace = false;
};
QStringList UserDdlLines(const TUserDdlFacts& f);
// The queries the facts come from, bound by :NAME.
QString UserDdlAccountSql();
QString UserDdlQuotasSql();
QString UserDdlUnlimitedSql();

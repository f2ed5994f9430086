// Users, roles, GRANT and REVOKE.
#include "front/parser_impl.h"

namespace orv::engine::front {

// password: name as typed (case kept) | "quoted"
std::string Parser::password() {
    if (cur().kind != Tok::Ident) fail(988, "missing or invalid password(s)");
    // Passwords keep the case they were typed in, quoted or not.
    std::string p =
        cur().quoted ? cur().text : sql_.substr(size_t(cur().offset), size_t(cur().length));
    advance();
    return p;
}

// role_list (after SET ROLE): role [IDENTIFIED BY password] { , ... } | ALL [EXCEPT role { , role
// }] | NONE
void Parser::setRoleList(SetRole& st) {
    if (accept(Kw::NoneWord)) {
        st.which = SetRole::Which::None;
        return;
    }
    const bool all = accept(Kw::All);
    if (all) {
        st.which = SetRole::Which::All;
        if (!accept(Kw::Except)) return;
    }
    do {
        st.roleOffsets.push_back(cur().offset);
        std::string role = ident();
        std::string pw;
        if (!all && accept(Kw::Identified)) {
            expect(Kw::By, 924, "missing BY keyword");
            pw = password();
        }
        st.roles.emplace_back(std::move(role), std::move(pw));
    } while (acceptOp(","));
}

// user_clauses: { IDENTIFIED BY password | DEFAULT TABLESPACE ts | TEMPORARY TABLESPACE ts
//                | QUOTA ( size | UNLIMITED ) ON ts | PROFILE name | PASSWORD EXPIRE
//                | ACCOUNT ( LOCK | UNLOCK ) }
void Parser::userClauses(UserSpec& u, bool create) {
    for (;;) {
        if (accept(Kw::Identified)) {
            if (accept(Kw::Externally) || accept(Kw::Globally)) fail(900, "invalid SQL statement");
            expect(Kw::By, 924, "missing BY keyword");
            u.password = password();
        } else if (is(Kw::Default) && isAt(1, Kw::Tablespace)) {
            advance();
            advance();
            u.defaultTsOffset = cur().offset;
            u.defaultTs = ident();
        } else if (is(Kw::Temporary) && isAt(1, Kw::Tablespace)) {
            advance();
            advance();
            u.tempTsOffset = cur().offset;
            u.tempTs = ident();
        } else if (accept(Kw::Quota)) {
            UserSpec::Quota q;
            if (!accept(Kw::Unlimited)) q.bytes = sizeValue(2187, "invalid quota specification");
            expect(Kw::On, 969, "missing ON keyword");
            q.offset = cur().offset;
            q.tablespace = ident();
            u.quotas.push_back(std::move(q));
        } else if (accept(Kw::Profile)) {
            u.profile = ident();
        } else if (is(Kw::Password) && isAt(1, Kw::Expire)) {
            advance();
            advance();
            u.expire = true;
        } else if (accept(Kw::Account)) {
            if (accept(Kw::Lock))
                u.lock = true;
            else if (accept(Kw::Unlock))
                u.lock = false;
            else
                fail(922, "missing or invalid option");
        } else {
            break;
        }
    }
    if (create && !u.password) fail(1938, "IDENTIFIED BY must be specified for CREATE USER");
}

// GRANT privilege [( col { , col } )] { , ... } [ON object] TO grantee { , grantee }
//       [WITH ADMIN|GRANT OPTION]
// REVOKE privilege { , ... } [ON object] FROM grantee { , grantee }
ast::Statement Parser::grantStatement(int start, bool revoke) {
    Grant st;
    auto& g = st;
    g.revoke = revoke;
    do {
        if (cur().kind != Tok::Ident) fail(990, "missing or invalid privilege");
        int off = cur().offset;
        std::string p;
        while (cur().kind == Tok::Ident && !is(Kw::On) && !is(Kw::To) && !is(Kw::From)) {
            p += (p.empty() ? "" : " ") + cur().text;
            advance();
        }
        if (p.empty()) fail(990, "missing or invalid privilege");
        if (acceptOp("(")) { // column lists of object privileges: accepted, applied to the table
            do {
                ident();
            } while (acceptOp(","));
            expectOp(")");
        }
        g.privileges.push_back(p);
        g.privOffsets.push_back(off);
    } while (acceptOp(","));
    if (accept(Kw::On)) g.object = name(903, "invalid table name");
    if (revoke)
        expect(Kw::From, 905, "missing keyword");
    else
        expect(Kw::To, 905, "missing keyword");
    do {
        g.granteeOffsets.push_back(cur().offset);
        g.grantees.push_back(ident(987, "missing or invalid username(s)"));
    } while (acceptOp(","));
    if (!revoke && accept(Kw::With)) {
        if (!(accept(Kw::Admin) || accept(Kw::Grant))) fail(905, "missing keyword");
        expect(Kw::Option, 905, "missing keyword");
        g.adminOption = true;
    }
    finish();
    return {start, std::move(st)};
}

// CREATE USER name user_clauses (IDENTIFIED BY required)
ast::Statement Parser::createUser(int start) {
    CreateUser st;
    st.nameOffset = cur().offset;
    st.name = ident(1935, "missing user or role name");
    userClauses(st, true);
    finish();
    return {start, std::move(st)};
}

// CREATE ROLE name [NOT IDENTIFIED | IDENTIFIED BY password]
ast::Statement Parser::createRole(int start) {
    CreateRole st;
    st.nameOffset = cur().offset;
    st.name = ident(1935, "missing user or role name");
    if (accept(Kw::Not)) {
        expect(Kw::Identified, 905, "missing keyword");
    } else if (accept(Kw::Identified)) {
        expect(Kw::By, 924, "missing BY keyword");
        st.password = password();
    }
    finish();
    return {start, std::move(st)};
}

// ALTER USER name user_clauses (at least one)
ast::Statement Parser::alterUser(int start) {
    AlterUser st;
    st.nameOffset = cur().offset;
    st.name = ident(1935, "missing user or role name");
    size_t before = pos_;
    userClauses(st, false);
    if (pos_ == before) fail(922, "missing or invalid option");
    finish();
    return {start, std::move(st)};
}

} // namespace orv::engine::front

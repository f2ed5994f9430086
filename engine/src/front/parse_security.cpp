// Users, roles, GRANT and REVOKE.
#include "front/parser_impl.h"
#include "runtime/values.h"

namespace orv::engine::front {

// password: name as typed (case kept) | "quoted"
std::string Parser::password() {
    // Only an identifier token, quoted or bare, can be a password. A number or string literal here
    // fails with 988 before anything is consumed.
    if (cur().kind != Tok::Ident) fail(988, "missing or invalid password(s)");
    // Passwords keep the case they were typed in, quoted or not.
    std::string p =
        cur().quoted ? cur().text : sql_.substr(size_t(cur().offset), size_t(cur().length));
    // The token is consumed only after its text has been taken. A bare name is copied from sql_ by
    // the token's offset and length, and a quoted one uses the token text.
    advance();
    return p;
}

// role_list (after SET ROLE): role [IDENTIFIED BY password] { , ... } | ALL [EXCEPT role { , role
// }] | NONE
void Parser::setRoleList(SetRole& st) {
    // NONE ends the clause at once. roles stays empty and which is set to None.
    if (accept(Kw::NoneWord)) {
        st.which = SetRole::Which::None;
        return;
    }
    // After ALL, the names that follow are exceptions. IDENTIFIED BY is read only for a plain
    // list, so in "ALL EXCEPT r IDENTIFIED BY p" the word IDENTIFIED is left as the next token.
    const bool all = accept(Kw::All);
    if (all) {
        st.which = SetRole::Which::All;
        // ALL without EXCEPT leaves roles empty. which tells it apart from a named list.
        if (!accept(Kw::Except)) return;
    }
    do {
        // The offset is recorded before ident() consumes the name, so roleOffsets[i] is the
        // position of roles[i].
        st.roleOffsets.push_back(cur().offset);
        std::string role = ident();
        // An empty pw means the role had no IDENTIFIED BY clause.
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
    // Clauses come in any order and may repeat. A repeated scalar clause overwrites the earlier
    // value, while each QUOTA appends another entry. The loop stops at the first token no branch
    // recognises and leaves it for the caller's finish().
    for (;;) {
        if (accept(Kw::Identified)) {
            // IDENTIFIED EXTERNALLY and IDENTIFIED GLOBALLY are refused with 900. Only IDENTIFIED
            // BY password is read.
            if (accept(Kw::Externally) || accept(Kw::Globally)) fail(900, "invalid SQL statement");
            expect(Kw::By, 924, "missing BY keyword");
            u.password = password();
        } else if (is(Kw::Default) && isAt(1, Kw::Tablespace)) {
            advance();
            advance();
            // The offset of the tablespace name is kept next to the name, as for the temporary
            // tablespace and each quota.
            u.defaultTsOffset = cur().offset;
            u.defaultTs = ident();
        } else if (is(Kw::Temporary) && isAt(1, Kw::Tablespace)) {
            advance();
            advance();
            u.tempTsOffset = cur().offset;
            u.tempTs = ident();
        } else if (accept(Kw::Quota)) {
            UserSpec::Quota q;
            // UNLIMITED leaves q.bytes untouched. A size comes back from sizeValue in bytes, so
            // QUOTA 10M ON users stores 10 * 1048576 = 10485760.
            if (!accept(Kw::Unlimited)) q.bytes = sizeValue(2187, "invalid quota specification");
            expect(Kw::On, 969, "missing ON keyword");
            q.offset = cur().offset;
            q.tablespace = ident();
            u.quotas.push_back(std::move(q));
        } else if (accept(Kw::Profile)) {
            u.profile = ident();
        } else if (!create && is(Kw::Default) && isAt(1, Kw::Role)) {
            advance();
            advance();
            defaultRoles(u);
        } else if (is(Kw::Password) && isAt(1, Kw::Expire)) {
            advance();
            advance();
            u.expire = true;
        } else if (accept(Kw::Account)) {
            // ACCOUNT must be followed by LOCK (lock = true) or UNLOCK (lock = false). Anything
            // else fails with 922.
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
    // The check runs after the loop, so IDENTIFIED BY may come anywhere among the clauses. It
    // tests whether a password was set, not what it holds.
    if (create && !u.password) fail(1938, "IDENTIFIED BY must be specified for CREATE USER");
}

// GRANT privilege [( col { , col } )] { , ... } [ON object] TO grantee { , grantee }
//       [WITH ADMIN|GRANT OPTION]
// REVOKE privilege { , ... } [ON object] FROM grantee { , grantee }
ast::Statement Parser::grantStatement(int start, bool revoke) {
    // g is a second name for st, so the fields below are filled in place on the statement that is
    // returned.
    Grant st;
    auto& g = st;
    g.revoke = revoke;
    // Each privilege is a run of identifier words joined by single spaces, such as "CREATE ANY
    // TABLE". The run stops at ON, TO, FROM or any non-identifier such as "," or "(".
    do {
        if (cur().kind != Tok::Ident) fail(990, "missing or invalid privilege");
        // ON ends the run unless it is the first word and COMMIT follows it. So "SELECT ON t"
        // stops at ON, while "ON COMMIT REFRESH" takes all three words as one privilege.
        int off = cur().offset;
        std::string p;
        // ON COMMIT REFRESH is a privilege, not the object clause
        while (cur().kind == Tok::Ident &&
               !(is(Kw::On) && !(p.empty() && isAt(1, Kw::Commit))) && !is(Kw::To) &&
               !is(Kw::From)) {
            p += (p.empty() ? "" : " ") + cur().text;
            advance();
        }
        // An empty run means the list began with TO, FROM or ON, which are identifiers but stop
        // words.
        if (p.empty()) fail(990, "missing or invalid privilege");
        std::vector<std::string> cols;
        int colOffset = 0;
        // A column list is taken after any privilege. The four vectors privileges, privOffsets,
        // columns and columnOffsets grow together. A privilege without a list gets an empty cols
        // and a colOffset of 0.
        if (acceptOp("(")) { // column lists of INSERT, UPDATE and REFERENCES
            colOffset = cur().offset;
            do {
                cols.push_back(ident());
            } while (acceptOp(","));
            expectOp(")");
        }
        g.privileges.push_back(p);
        g.privOffsets.push_back(off);
        g.columns.push_back(std::move(cols));
        g.columnOffsets.push_back(colOffset);
    } while (acceptOp(","));
    // DIRECTORY counts as a keyword only when another identifier other than TO or FROM follows it.
    // In "ON directory TO u", directory is read as the object name.
    if (accept(Kw::On)) {
        if (is(Kw::Directory) && peek().kind == Tok::Ident && peek().kw != Kw::To &&
            peek().kw != Kw::From) {
            advance();
            g.directory = true;
        }
        g.object = name(903, "invalid table name");
    }
    if (revoke)
        expect(Kw::From, 905, "missing keyword");
    else
        expect(Kw::To, 905, "missing keyword");
    do {
        g.granteeOffsets.push_back(cur().offset);
        g.grantees.push_back(ident(987, "missing or invalid username(s)"));
    } while (acceptOp(","));
    // REVOKE may end with CASCADE CONSTRAINTS, which sets cascadeConstraints, or with FORCE, which
    // is accepted and not recorded.
    if (revoke && accept(Kw::Cascade)) {
        expect(Kw::Constraints, 905, "missing keyword");
        g.cascadeConstraints = true;
    } else if (revoke) {
        accept(Kw::Force);
    }
    // WITH ADMIN OPTION and WITH GRANT OPTION both set adminOption. WITH is read only for GRANT,
    // so after REVOKE it is left for finish().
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
    // true makes IDENTIFIED BY mandatory and keeps DEFAULT ROLE from being read.
    userClauses(st, true);
    finish();
    return {start, std::move(st)};
}

// CREATE ROLE name [NOT IDENTIFIED | IDENTIFIED BY password]
ast::Statement Parser::createRole(int start) {
    CreateRole st;
    st.nameOffset = cur().offset;
    st.name = ident(1935, "missing user or role name");
    // NOT IDENTIFIED leaves password unset, just like giving no clause at all. Only IDENTIFIED BY
    // stores one.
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
    // The token position is compared before and after userClauses. If no clause consumed anything,
    // as in a bare "ALTER USER u", the statement fails with 922.
    size_t before = pos_;
    userClauses(st, false);
    if (pos_ == before) fail(922, "missing or invalid option");
    finish();
    return {start, std::move(st)};
}

// DEFAULT ROLE ( role { , role } | ALL [EXCEPT role { , role }] | NONE )
void Parser::defaultRoles(UserSpec& u) {
    // For a plain role list, which is not set here. Only NONE and ALL assign it.
    UserSpec::DefaultRoles d;
    if (accept(Kw::NoneWord)) {
        d.which = UserSpec::DefaultRoles::Which::None;
        u.defaultRoles = std::move(d);
        return;
    }
    const bool all = accept(Kw::All);
    if (all) {
        d.which = UserSpec::DefaultRoles::Which::All;
        if (!accept(Kw::Except)) {
            u.defaultRoles = std::move(d);
            return;
        }
    }
    do {
        d.offsets.push_back(cur().offset);
        // Each role name is paired with its offset at the same index. A token ident() refuses here
        // fails with 1919.
        d.roles.push_back(ident(1919, "role does not exist"));
    } while (acceptOp(","));
    u.defaultRoles = std::move(d);
}

// ALTER ROLE name ( NOT IDENTIFIED | IDENTIFIED BY password )
ast::Statement Parser::alterRole(int start) {
    AlterRole st;
    st.nameOffset = cur().offset;
    st.name = ident(1935, "missing user or role name");
    if (accept(Kw::Not)) {
        expect(Kw::Identified, 905, "missing keyword");
        st.notIdentified = true;
    } else {
        // Without NOT, IDENTIFIED is required, and its absence fails with 922. EXTERNALLY and
        // GLOBALLY are then refused as in userClauses.
        expect(Kw::Identified, 922, "missing or invalid option");
        if (accept(Kw::Externally) || accept(Kw::Globally)) fail(900, "invalid SQL statement");
        expect(Kw::By, 924, "missing BY keyword");
        st.password = password();
    }
    finish();
    return {start, std::move(st)};
}

// limit number: term { ( * | / | + | - ) term }, term: number | ( number ... ), evaluated left
// to right with * and / first (PASSWORD_LOCK_TIME 1/24)
double Parser::limitNumber() {
    // term recurses into limitNumber for a parenthesised part, so "(1+1)/2" gives 2 / 2 = 1.
    auto term = [&]() -> double {
        if (acceptOp("(")) {
            double v = limitNumber();
            expectOp(")");
            return v;
        }
        if (cur().kind != Tok::Number) fail(2377, "invalid resource limit");
        auto v = textToNumber(cur().text);
        if (!v) fail(2377, "invalid resource limit");
        advance();
        return *v;
    };
    // product folds * and / from left to right before any + or -. So 2+3*4 gives 2 + 12 = 14, and
    // 1/24 gives about 0.0417.
    auto product = [&]() {
        double v = term();
        for (;;) {
            if (acceptOp("*")) {
                v *= term();
            } else if (isOp("/")) {
                const int off = cur().offset;
                advance();
                double d = term();
                // The divisor is tested after it has been evaluated, so 1/(2-2) fails with 1476.
                // The error offset is the "/" sign, taken before it was consumed.
                if (d == 0) throw OraError(1476, "divisor is equal to zero", off);
                v /= d;
            } else {
                return v;
            }
        }
    };
    // + and - fold the products from left to right: 10-2-3 is (10 - 2) - 3 = 5.
    double v = product();
    for (;;) {
        if (acceptOp("+"))
            v += product();
        else if (acceptOp("-"))
            v -= product();
        else
            return v;
    }
}

// CREATE PROFILE name LIMIT { resource ( n [K|M] | UNLIMITED | DEFAULT | NULL | function ) }
// ALTER PROFILE name LIMIT ...
// DROP PROFILE name [CASCADE]
ast::Statement Parser::profileStatement(int start, StmtKind kind) {
    ProfileSpec p;
    p.nameOffset = cur().offset;
    p.name = ident(2380, "profile does not exist");
    // DROP PROFILE reads only an optional CASCADE. No LIMIT clause is parsed for it.
    if (kind == StmtKind::DropProfile) {
        p.cascade = accept(Kw::Cascade);
        finish();
        DropProfile st;
        // DropProfile has ProfileSpec as a base (as the cast shows). Assigning through the cast
        // moves the parsed name, offsets and cascade into that base part.
        static_cast<ProfileSpec&>(st) = std::move(p);
        return {start, std::move(st)};
    }
    expect(Kw::Limit, 922, "missing or invalid option");
    // LIMIT with nothing after it fails with 2376.
    if (atEnd()) fail(2376, "invalid or redundant resource");
    // Limits are read as resource and value pairs with no separator until the statement ends.
    // "SESSIONS_PER_USER 2 CPU_PER_CALL UNLIMITED" yields two limits.
    while (!atEnd()) {
        ProfileSpec::Limit l;
        l.offset = cur().offset;
        // A resource must be a bare identifier. A quoted name or a number here fails with 2376.
        if (cur().kind != Tok::Ident || cur().quoted) fail(2376, "invalid or redundant resource");
        l.resource = cur().text;
        advance();
        l.valueOffset = cur().offset;
        // Any bare word after the resource (UNLIMITED, DEFAULT, NULL or a function name) is kept
        // as text in value. Everything else must be a numeric expression, which limitNumber
        // rejects with 2377 if it is not.
        if (cur().kind == Tok::Ident && !cur().quoted) {
            // UNLIMITED, DEFAULT, NULL or the name of a verify function
            l.value = cur().text;
            advance();
        } else {
            l.amount = limitNumber();
            // A K or M suffix is stored in unit as typed. The amount itself is not scaled here.
            if (is(Kw::K) || is(Kw::M)) {
                l.unit = cur().text;
                advance();
            }
        }
        p.limits.push_back(std::move(l));
    }
    finish();
    // CREATE and ALTER share the same parsed ProfileSpec. Only the statement type wrapped around
    // it differs.
    if (kind == StmtKind::CreateProfile) {
        CreateProfile st;
        static_cast<ProfileSpec&>(st) = std::move(p);
        return {start, std::move(st)};
    }
    AlterProfile st;
    static_cast<ProfileSpec&>(st) = std::move(p);
    return {start, std::move(st)};
}

} // namespace orv::engine::front

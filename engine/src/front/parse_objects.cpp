// Indexes, views, sequences, synonyms, comments, stored code (with trigger headers), DROP and
// RENAME.
#include "front/parser_impl.h"

#include <cctype>

namespace orv::engine::front {

namespace {

// Strips spaces, tabs, carriage returns and newlines from both ends; a string made only of those
// yields an empty string rather than a substring with a wrapped length.
std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace

// PROCEDURE | FUNCTION | PACKAGE [BODY] | TRIGGER
ObjectKind Parser::codeKind() {
    // Takes the current keyword and steps past it whatever it is, so the caller must already stand
    // on PROCEDURE, FUNCTION, PACKAGE or TRIGGER: any other word falls through and is read as a
    // package.
    const Kw w = cur().kw;
    advance();
    if (w == Kw::Procedure) return ObjectKind::Procedure;
    if (w == Kw::Function) return ObjectKind::Function;
    if (w == Kw::Trigger) return ObjectKind::Trigger;
    // PACKAGE followed by BODY consumes the BODY too, so the caller's next token is the name.
    return accept(Kw::Body) ? ObjectKind::PackageBody : ObjectKind::Package;
}

// CREATE [OR REPLACE] ( PROCEDURE | FUNCTION | PACKAGE [BODY] | TRIGGER ) [schema.]name ...
// The code is kept as written; a procedure's or function's header is walked to its IS / AS.
ast::Statement Parser::storedCode(int start, bool orReplace) {
    CreateCode st;
    auto& c = st;
    c.orReplace = orReplace;
    // Remembered before codeKind advances, so the stored source starts at the unit keyword (for
    // example "PROCEDURE p ...") and leaves out CREATE and OR REPLACE.
    const int unitOffset = cur().offset;
    c.type = codeKind();
    c.name = codeName(c.type);
    checkNames_ = false; // the header and body are PL/SQL
    // the text is stored as written, whatever follows the name
    c.source = sql_.substr(size_t(unitOffset));
    while (!c.source.empty() && std::isspace(static_cast<unsigned char>(c.source.back())))
        c.source.pop_back();
    if (c.type == ObjectKind::Trigger) {
        // Trigger headers are checked in full by triggerHeader, which fills the trigger fields of
        // the same object; the IS / AS scan below does not apply to them.
        triggerHeader(c);
        return {start, std::move(st)};
    }
    if (c.type == ObjectKind::Procedure || c.type == ObjectKind::Function) {
        // The parameter list is skipped by counting parentheses: each "(" raises the depth and
        // each ")" lowers it, so "(a NUMBER, b VARCHAR2(10))" ends at depth 0 just past its final
        // ")".
        if (acceptOp("(")) {
            int depth = 1;
            while (!atEnd() && depth > 0) {
                if (isOp("(")) ++depth;
                if (isOp(")")) --depth;
                advance();
            }
            // Running out of tokens with an open parenthesis is reported as a missing right
            // parenthesis.
            if (depth > 0) fail(907, "missing right parenthesis");
        }
        if (c.type == ObjectKind::Function) {
            // A function must name its return type: RETURN is required and exactly one token after
            // it is skipped here; the scan below walks any further tokens up to IS / AS.
            if (!accept(Kw::Return)) fail(905, "missing keyword");
            if (atEnd()) fail(900, "invalid SQL statement");
            advance();
        }
    }
    // everything up to IS / AS belongs to the header
    while (!atEnd() && !is(Kw::Is) && !is(Kw::As))
        advance();
    // No IS / AS anywhere is a missing keyword; a header ending right after IS / AS has no body
    // and is an invalid statement.
    if (atEnd()) fail(905, "missing keyword");
    advance();
    if (atEnd()) fail(900, "invalid SQL statement");
    return {start, std::move(st)};
}

// trigger header: ( BEFORE | AFTER | INSTEAD OF ) event { OR event } ON ( [schema.]table | SCHEMA
//                 | DATABASE ) [REFERENCING { OLD|NEW|PARENT [AS] name }] [FOR EACH ROW]
//                 [ENABLE | DISABLE] [WHEN ( condition )] ( pl/sql_block | CALL routine )
// event: INSERT | DELETE | UPDATE [OF col { , col }] | a system or DDL event
void Parser::triggerHeader(ast::StoredCode& c) {
    // The description is cut from the trigger name's offset, so it starts with the name and not
    // with CREATE TRIGGER.
    const int nameStart = c.name.offset();
    std::string timing;
    if (accept(Kw::Before))
        timing = "BEFORE";
    else if (accept(Kw::After))
        timing = "AFTER";
    else if (accept(Kw::Instead)) {
        // INSTEAD alone is not a timing; it must be followed by OF.
        expect(Kw::Of, 4071, "missing BEFORE, AFTER or INSTEAD OF keyword");
        timing = "INSTEAD OF";
    } else
        fail(4071, "missing BEFORE, AFTER or INSTEAD OF keyword");
    // DML events are gathered as flags, so "DELETE OR INSERT" is stored in a fixed order as
    // "INSERT OR DELETE", and repeating an event does not repeat it in the text.
    bool ins = false, upd = false, del = false;
    std::vector<std::string> other;
    do {
        if (accept(Kw::Insert))
            ins = true;
        else if (accept(Kw::Delete))
            del = true;
        else if (accept(Kw::Update)) {
            upd = true;
            if (accept(Kw::Of)) {
                do {
                    // The column list after UPDATE OF goes straight into updateColumns; the UPDATE
                    // flag is set whether or not a list follows.
                    c.updateColumns.push_back(ident());
                } while (acceptOp(","));
            }
        } else if (cur().kind == Tok::Ident && !cur().quoted && !is(Kw::On) && !is(Kw::Or)) {
            // system and DDL events (LOGON, CREATE, DDL ...)
            other.push_back(cur().text);
            // Any unquoted identifier that is not ON or OR is taken as a system or DDL event name,
            // in the order written, after the DML events.
            advance();
        } else
            fail(4072, "invalid trigger type");
    } while (accept(Kw::Or));
    // The event text joins the parts with " OR ", for example INSERT and UPDATE with LOGON give
    // "INSERT OR UPDATE OR LOGON".
    std::vector<std::string> ev;
    if (ins) ev.push_back("INSERT");
    if (upd) ev.push_back("UPDATE");
    if (del) ev.push_back("DELETE");
    ev.insert(ev.end(), other.begin(), other.end());
    for (size_t i = 0; i < ev.size(); ++i)
        c.event += (i ? " OR " : "") + ev[i];
    expect(Kw::On, 969, "missing ON keyword");
    // Any system or DDL event makes the trigger a non-DML one, which must be ON SCHEMA or ON
    // DATABASE; mixing, as in "INSERT OR LOGON ON t", fails with 4072 below.
    bool dml = other.empty();
    if (!dml && accept(Kw::Schema)) {
        c.baseType = "SCHEMA";
    } else if (!dml && accept(Kw::Database)) {
        c.baseType = "DATABASE";
    } else {
        if (!dml) fail(4072, "invalid trigger type");
        c.table = name(903, "invalid table name");
        c.baseType = "TABLE"; // the session tells a view from a table
    }
    // OLD and NEW keep their default names unless REFERENCING renames them; PARENT has no default
    // and is only added when given.
    std::string oldName = "OLD", newName = "NEW", parentName;
    if (accept(Kw::Referencing)) {
        bool any = false;
        // REFERENCING must rename at least one of OLD, NEW or PARENT, each with an optional AS; a
        // later entry for the same one overwrites an earlier one.
        while (is(Kw::Old) || is(Kw::New) || is(Kw::Parent)) {
            const Kw which = cur().kw;
            advance();
            accept(Kw::As);
            std::string n = ident();
            (which == Kw::Old ? oldName : which == Kw::New ? newName : parentName) = n;
            any = true;
        }
        if (!any) fail(4074, "invalid REFERENCING name");
    }
    // The referencing text is always produced, defaults included, for example "REFERENCING NEW AS
    // NEW OLD AS OLD".
    c.referencing = "REFERENCING NEW AS " + newName + " OLD AS " + oldName;
    if (!parentName.empty()) c.referencing += " PARENT AS " + parentName;
    bool row = false;
    if (accept(Kw::For)) {
        expect(Kw::Each, 905, "missing keyword");
        expect(Kw::Row, 905, "missing keyword");
        row = true;
    }
    // The type combines timing and level: AFTER with FOR EACH ROW gives "AFTER EACH ROW", BEFORE
    // without it gives "BEFORE STATEMENT", an AFTER LOGON trigger gives "AFTER EVENT", and INSTEAD
    // OF ignores the level.
    if (timing == "INSTEAD OF")
        c.triggerType = "INSTEAD OF";
    else if (!dml)
        c.triggerType = timing + " EVENT";
    else
        c.triggerType = timing + (row ? " EACH ROW" : " STATEMENT");
    // Without ENABLE or DISABLE the enabled field is left as it was.
    if (accept(Kw::Enable))
        c.enabled = true;
    else if (accept(Kw::Disable))
        c.enabled = false;
    // Taken before WHEN is read, so the description covers the name through ENABLE / DISABLE and
    // ends with a newline, but not the condition or the action.
    c.description = trimmed(sql_.substr(size_t(nameStart), size_t(prevEnd() - nameStart))) + "\n";
    if (is(Kw::When)) {
        // A WHEN condition is only allowed on row-level triggers; the check uses the FOR EACH ROW
        // flag.
        if (!row) fail(4077, "WHEN clause cannot be used with table level triggers");
        advance();
        if (!isOp("(")) fail(906, "missing left parenthesis");
        const int open = cur().offset;
        // Depth starts at 0 because the loop itself consumes the opening "(", so the loop stops
        // right after its matching ")".
        int depth = 0;
        do {
            if (isOp("(")) ++depth;
            if (isOp(")")) --depth;
            advance();
        } while (!atEnd() && depth > 0);
        if (depth > 0) fail(907, "missing right parenthesis");
        // The text strictly between the parentheses is kept: for "(x > 1)" at offset 10, prevEnd()
        // is 17, so the substring starts at 11 with length 5, giving "x > 1" after trimming.
        c.whenClause = trimmed(sql_.substr(size_t(open + 1), size_t(prevEnd() - open - 2)));
    }
    // The action must start with CALL, BEGIN, DECLARE or a "<" operator token; anything else is an
    // invalid specification.
    if (is(Kw::Call))
        c.actionType = "CALL";
    else if (is(Kw::Begin) || is(Kw::Declare) || (cur().kind == Tok::Op && cur().text == "<"))
        c.actionType = "PL/SQL";
    else
        fail(4079, "invalid trigger specification");
    // The body is the rest of the input from the action's first token, with trailing whitespace
    // removed.
    c.body = sql_.substr(size_t(cur().offset));
    while (!c.body.empty() && std::isspace(static_cast<unsigned char>(c.body.back())))
        c.body.pop_back();
    if (c.actionType == "CALL") {
        // For CALL only the keyword is consumed, and something must follow it.
        advance();
        if (atEnd()) fail(4079, "invalid trigger specification");
    }
}

// DROP ( TABLE t [CASCADE CONSTRAINTS] [PURGE] | INDEX i | VIEW v [CASCADE CONSTRAINTS]
//      | SEQUENCE s | [PUBLIC] SYNONYM s [FORCE] | USER u [CASCADE] | ROLE r
//      | PROCEDURE | FUNCTION | PACKAGE [BODY] | TRIGGER name )
ast::Statement Parser::dropStatement(int start) {
    // Stored code kinds are checked first and share codeKind / codeName with CREATE.
    if (isCodeKind()) {
        DropCode st;
        st.objectType = codeKind();
        st.object = codeName(st.objectType);
        finish();
        return {start, std::move(st)};
    }
    if (accept(Kw::Table)) {
        DropTable st;
        st.object = name(903, "invalid table name");
        // CASCADE must be followed by CONSTRAINTS; PURGE is accepted without being recorded.
        if (accept(Kw::Cascade)) {
            expect(Kw::Constraints, 905, "missing keyword");
            st.cascade = true;
        }
        accept(Kw::Purge);
        finish();
        return {start, std::move(st)};
    }
    if (accept(Kw::Tablespace)) return dropTablespace(start);
    if (accept(Kw::Directory)) return directoryStatement(start, true, false);
    if (accept(Kw::Materialized)) return dropMaterializedView(start);
    if (accept(Kw::Type)) return dropType(start);
    if (accept(Kw::Index)) {
        DropIndex st;
        st.object = name(953, "invalid index name");
        finish();
        return {start, std::move(st)};
    }
    // Tested before consuming anything so that PUBLIC alone, not followed by SYNONYM, falls
    // through to the error at the end.
    if (is(Kw::Synonym) || (is(Kw::Public) && isAt(1, Kw::Synonym))) {
        DropSynonym st;
        st.publicSynonym = accept(Kw::Public);
        // Steps over the SYNONYM keyword, which is known to be the current token here.
        advance();
        st.object = name(903, "invalid table name");
        // A public synonym cannot carry a schema; the error points at the second part of the name.
        if (st.publicSynonym && st.object.parts.size() > 1)
            throw OraError(933, "SQL command not properly ended", st.object.offsets[1]);
        accept(Kw::Force);
        finish();
        return {start, std::move(st)};
    }
    if (accept(Kw::Sequence)) {
        DropSequence st;
        st.object = name(903, "invalid table name");
        finish();
        return {start, std::move(st)};
    }
    if (accept(Kw::View)) {
        DropView st;
        st.object = name(903, "invalid table name");
        // CASCADE and CONSTRAINTS are each optional and neither is recorded.
        accept(Kw::Cascade);
        accept(Kw::Constraints);
        finish();
        return {start, std::move(st)};
    }
    if (accept(Kw::User)) {
        DropUser st;
        st.nameOffset = cur().offset;
        st.name = ident(1935, "missing user or role name");
        // CASCADE is optional for users and is stored as a flag.
        st.cascade = accept(Kw::Cascade);
        finish();
        return {start, std::move(st)};
    }
    if (accept(Kw::Role)) {
        DropRole st;
        st.nameOffset = cur().offset;
        st.name = ident(1935, "missing user or role name");
        finish();
        return {start, std::move(st)};
    }
    if (accept(Kw::Profile)) return profileStatement(start, StmtKind::DropProfile);
    // Any other word after DROP ends up here.
    fail(950, "invalid DROP option");
}

// CREATE [OR REPLACE] [[NO]FORCE] VIEW [schema.]v [( col { , col } )] AS query
//        [WITH ( READ ONLY | CHECK OPTION ) [CONSTRAINT name]]
ast::Statement Parser::createView(int start, bool orReplace, bool force) {
    CreateView st;
    auto& v = st;
    v.orReplace = orReplace;
    v.force = force;
    v.name = name(903, "invalid table name");
    // The optional column list gives names to the view's columns, one identifier each.
    if (acceptOp("(")) {
        do {
            v.columns.push_back(ident());
        } while (acceptOp(","));
        expectOp(")");
    }
    expect(Kw::As, 905, "missing keyword");
    // The query's text is cut from its first token to the end of its last, so the WITH clause
    // below is not part of selectSql.
    int b = cur().offset;
    v.select = query();
    v.selectSql = sql_.substr(size_t(b), size_t(prevEnd() - b));
    if (accept(Kw::With)) {
        if (accept(Kw::Read)) {
            expect(Kw::Only, 905, "missing keyword");
            v.readOnly = true;
        } else {
            expect(Kw::Check, 905, "missing keyword");
            expect(Kw::Option, 905, "missing keyword");
            v.checkOption = true;
        }
        // A constraint name is only read after WITH READ ONLY or WITH CHECK OPTION.
        if (accept(Kw::Constraint)) v.constraintName = ident();
    }
    finish();
    return {start, std::move(st)};
}

// CREATE [OR REPLACE] [PUBLIC] SYNONYM [schema.]s FOR [schema.]object
ast::Statement Parser::createSynonym(int start, bool orReplace, bool force) {
    // FORCE passed in from the caller is refused for synonyms with 922.
    if (force) fail(922, "missing or invalid option");
    CreateSynonym st;
    st.publicSynonym = accept(Kw::Public);
    // Steps over the token after the optional PUBLIC, which in this grammar is SYNONYM.
    advance();
    st.orReplace = orReplace;
    st.object = name(903, "invalid table name");
    // As for DROP, a public synonym's name cannot have a schema part.
    if (st.publicSynonym && st.object.parts.size() > 1)
        throw OraError(933, "SQL command not properly ended", st.object.offsets[1]);
    expect(Kw::For, 905, "missing keyword");
    st.synonymFor = name(903, "invalid table name");
    finish();
    return {start, std::move(st)};
}

// n: [+|-] digits
long long Parser::signedInteger() {
    const bool neg = acceptOp("-");
    if (!neg) acceptOp("+");
    // A sign with no number after it, or no number at all, is reported as an improperly ended
    // command.
    if (cur().kind != Tok::Number) fail(933, "SQL command not properly ended");
    const auto v = integerToken();
    if (!v) fail(1426, "numeric overflow");
    advance();
    // The sign is applied after the value is read, so "-5" yields -5 and "+5" yields 5.
    return neg ? -*v : *v;
}

// Returns a value only when std::stoll reads the entire token text; "12" gives 12, while a token
// stoll cannot read completely or that is out of range gives nothing, which signedInteger reports
// as numeric overflow.
std::optional<long long> Parser::integerToken() const {
    if (cur().kind != Tok::Number) return {};
    try {
        size_t used = 0;
        const long long v = std::stoll(cur().text, &used);
        if (used == cur().text.size()) return v;
    } catch (...) {
    }
    return {};
}

// { INCREMENT BY n | START WITH n | MAXVALUE n | NOMAXVALUE | MINVALUE n | NOMINVALUE
//   | [NO]CYCLE | [NO]ORDER | CACHE n | NOCACHE } ...
void Parser::sequenceOptions(ast::SequenceOptions& o) {
    // count rises only after an option is taken, since the return below leaves before the
    // increment: "INCREMENT BY 2 CACHE 10" leaves count at 2.
    for (;; ++o.count) {
        if (accept(Kw::Increment)) {
            expect(Kw::By, 924, "missing BY keyword");
            const int at = cur().offset;
            o.increment = signedInteger();
            // A zero increment is refused at the offset of the number, not of the keyword.
            if (*o.increment == 0) throw OraError(4002, "INCREMENT must be a non-zero integer", at);
        } else if (is(Kw::Start)) {
            // The offset of START is kept so that ALTER SEQUENCE can refuse it at that position.
            o.startOffset = cur().offset;
            advance();
            expect(Kw::With, 905, "missing keyword");
            o.start = signedInteger();
        } else if (accept(Kw::Maxvalue)) {
            o.maxValue = signedInteger();
            o.noMaxValue = false;
        } else if (accept(Kw::Minvalue)) {
            o.minValue = signedInteger();
            o.noMinValue = false;
        } else if (accept(Kw::Nomaxvalue)) {
            // NOMAXVALUE and MAXVALUE undo each other, so whichever comes last wins; the same
            // holds for the minimum.
            o.maxValue.reset();
            o.noMaxValue = true;
        } else if (accept(Kw::Nominvalue)) {
            o.minValue.reset();
            o.noMinValue = true;
        } else if (accept(Kw::Cycle) || accept(Kw::Nocycle)) {
            // The token just accepted decides: CYCLE sets true, NOCYCLE sets false.
            o.cycle = toks_[pos_ - 1].kw == Kw::Cycle;
        } else if (accept(Kw::Order) || accept(Kw::Noorder)) {
            o.order = toks_[pos_ - 1].kw == Kw::Order;
        } else if (accept(Kw::Cache)) {
            o.cache = signedInteger();
        } else if (accept(Kw::Nocache)) {
            // NOCACHE is stored as a cache size of 0.
            o.cache = 0;
        } else {
            // The first word that is no sequence option ends the list without consuming it.
            return;
        }
    }
}

// CREATE SEQUENCE [schema.]s [options]
ast::Statement Parser::createSequence(int start) {
    CreateSequence st;
    st.name = name(903, "invalid table name");
    SequenceOptions o;
    sequenceOptions(o);
    finish();
    // Options not given take defaults here: increment 1, no cycle, no order, cache 20; start,
    // minimum and maximum stay unset.
    st.increment = o.increment.value_or(1);
    st.start = o.start;
    st.minValue = o.minValue;
    st.maxValue = o.maxValue;
    st.cycle = o.cycle.value_or(false);
    st.order = o.order.value_or(false);
    st.cache = o.cache.value_or(20);
    return {start, std::move(st)};
}

// ALTER SEQUENCE [schema.]s options (START WITH is refused)
ast::Statement Parser::alterSequence(int start) {
    AlterSequence st;
    st.name = name(2289, "sequence does not exist");
    // The options are parsed straight into the statement, which carries the same fields, including
    // count and startOffset.
    sequenceOptions(st);
    if (st.startOffset >= 0)
        throw OraError(2283, "cannot alter starting sequence number", st.startOffset);
    // An ALTER SEQUENCE with no options at all is refused after START WITH is checked.
    if (st.count == 0) fail(2286, "no options specified for ALTER SEQUENCE");
    finish();
    return {start, std::move(st)};
}

// CREATE [UNIQUE | BITMAP] INDEX [schema.]i ON [schema.]t ( key [ASC|DESC] { , ... } )
//        { COMPUTE STATISTICS | LOCAL [( partition { , ... } )] | GLOBAL [PARTITION BY ...]
//        | physical }
// key: column | expression
ast::Statement Parser::createIndex(int start, bool unique, bool bitmap) {
    CreateIndex st;
    auto& ix = st;
    ix.unique = unique;
    ix.bitmap = bitmap;
    ix.name = name(953, "invalid index name");
    expect(Kw::On, 969, "missing ON keyword");
    ix.table = name(903, "invalid table name");
    expectOp("(");
    // The four lists columnOffsets, columns, expressions and descending grow together, one entry
    // per key, so they always have the same length.
    do {
        const int b = cur().offset;
        ix.columnOffsets.push_back(b);
        auto e = expr();
        // Only a one-part column name is a plain column; "(a, UPPER(b) DESC)" gives columns {a,
        // empty}, expressions {empty, "UPPER(b)"} and descending {false, true}, and a qualified
        // t.a is kept as an expression.
        if (e->kind == ExprKind::Column && e->name.parts.size() == 1) {
            ix.columns.push_back(e->name.parts[0]);
            ix.expressions.emplace_back();
        } else { // function-based
            ix.columns.emplace_back();
            ix.expressions.push_back(sql_.substr(size_t(b), size_t(prevEnd() - b)));
        }
        bool desc = accept(Kw::Desc);
        if (!desc) accept(Kw::Asc);
        ix.descending.push_back(desc);
    } while (acceptOp(","));
    expectOp(")");
    // Checked right after the key list, where INDEXTYPE IS would appear.
    refuseDomainIndex();
    for (;;) {
        if (accept(Kw::Compute)) {
            expect(Kw::Statistics, 905, "missing keyword");
            ix.computeStatistics = true;
            continue;
        }
        // LOCAL or GLOBAL is accepted only once; after that the same word is no longer taken by
        // this branch.
        if ((is(Kw::Local) || is(Kw::Global)) && ix.locality == IndexLocality::None) {
            ix.locality = is(Kw::Local) ? IndexLocality::Local : IndexLocality::Global;
            ix.localityOffset = cur().offset;
            advance();
            if (ix.locality == IndexLocality::Local && acceptOp("(")) {
                do {
                    // Each local partition is read with the hash partition form.
                    ix.localPartitions.push_back(partitionDef(PartitionKind::Hash));
                } while (acceptOp(","));
                expectOp(")");
            } else if (ix.locality == IndexLocality::Global && accept(Kw::Partition)) {
                expect(Kw::By, 924, "missing BY keyword");
                // Global LIST partitioning is refused; other methods are read by partitionClause,
                // which needs a CreateTable, so a temporary one is filled and its partitioning
                // moved over.
                if (is(Kw::List)) fail(922, "missing or invalid option");
                CreateTable holder;
                partitionClause(holder);
                ix.partitioning = std::move(holder.partitioning);
            }
            continue;
        }
        // Physical attributes are read until physical() consumes nothing, which ends the clause
        // loop.
        size_t before = pos_;
        physical(ix.phys);
        if (pos_ == before) break;
    }
    // The tablespace, if any, is copied from the physical attributes after every clause is read.
    ix.tablespace = ix.phys.tablespace;
    finish();
    return {start, std::move(st)};
}

// ALTER INDEX [schema.]i ( REBUILD { COMPUTE STATISTICS | physical } | COALESCE | RENAME TO name
//                         | ALLOCATE EXTENT ... | DEALLOCATE UNUSED [KEEP size] | physical )
ast::Statement Parser::alterIndex(int start) {
    AlterIndex st;
    st.object = name(953, "invalid index name");
    if (accept(Kw::Rebuild)) {
        st.alterAction = AlterAction::Rebuild;
        // Rebuilding a single partition or subpartition is not implemented.
        if (is(Kw::Partition) || is(Kw::Subpartition)) fail(3001, "unimplemented feature");
        for (;;) {
            if (accept(Kw::Compute)) {
                expect(Kw::Statistics, 905, "missing keyword");
                st.computeStatistics = true;
                continue;
            }
            size_t before = pos_;
            physical(st.phys);
            if (pos_ == before) break;
        }
    } else if (accept(Kw::Coalesce)) {
        st.alterAction = AlterAction::Coalesce;
    } else if (accept(Kw::Rename)) {
        expect(Kw::To, 905, "missing keyword");
        st.alterAction = AlterAction::Rename;
        st.newNameOffset = cur().offset;
        st.newName = ident(953, "invalid index name");
    } else if (accept(Kw::Allocate)) {
        expect(Kw::Extent, 905, "missing keyword");
        st.alterAction = AlterAction::AllocateExtent;
        allocateExtentOptions(st.extentBytes);
    } else if (accept(Kw::Deallocate)) {
        expect(Kw::Unused, 905, "missing keyword");
        st.alterAction = AlterAction::DeallocateUnused;
        if (accept(Kw::Keep)) st.extentBytes = keepBytes();
    } else {
        st.alterAction = AlterAction::Attributes;
        const size_t before = pos_;
        physical(st.phys);
        // With no recognised action, physical attributes are the action and at least one must be
        // present; a TABLESPACE among them is refused at its own offset.
        if (pos_ == before) fail(2243, "invalid ALTER INDEX or ALTER MATERIALIZED VIEW option");
        if (!st.phys.tablespace.empty())
            throw OraError(2243, "invalid ALTER INDEX or ALTER MATERIALIZED VIEW option",
                           st.phys.tablespaceOffset);
    }
    finish();
    return {start, std::move(st)};
}

// ALTER VIEW [schema.]v COMPILE
ast::Statement Parser::alterView(int start) {
    AlterCode st;
    st.objectType = ObjectKind::View;
    st.object = name(903, "invalid table name");
    // COMPILE is the only action allowed on a view; it is stored as an AlterCode of kind View.
    expect(Kw::Compile, 922, "missing or invalid option");
    st.alterAction = AlterAction::Compile;
    finish();
    return {start, std::move(st)};
}

// ALTER ( PROCEDURE | FUNCTION | PACKAGE | TRIGGER ) [schema.]name
//       ( COMPILE [DEBUG] [BODY | SPECIFICATION | PACKAGE] [REUSE SETTINGS] | ENABLE | DISABLE )
ast::Statement Parser::alterCode(int start) {
    AlterCode st;
    // the word after PACKAGE is read as a name: ALTER PACKAGE BODY is no statement
    const Kw w = cur().kw;
    advance();
    st.objectType = w == Kw::Procedure  ? ObjectKind::Procedure
                    : w == Kw::Function ? ObjectKind::Function
                    : w == Kw::Trigger  ? ObjectKind::Trigger
                                        : ObjectKind::Package;
    st.object = codeName(st.objectType);
    // ENABLE and DISABLE apply only to triggers; for any other kind they fall through to the
    // COMPILE check and fail with 922.
    if (st.objectType == ObjectKind::Trigger && (is(Kw::Enable) || is(Kw::Disable))) {
        st.alterAction = is(Kw::Enable) ? AlterAction::Enable : AlterAction::Disable;
        advance();
    } else if (accept(Kw::Compile)) {
        st.alterAction = AlterAction::Compile;
        // DEBUG is accepted but not recorded.
        accept(Kw::Debug);
        // Only packages may name the part to compile; with PACKAGE or nothing, part keeps its
        // prior value.
        if (st.objectType == ObjectKind::Package) {
            if (accept(Kw::Body))
                st.part = CompilePart::Body;
            else if (accept(Kw::Specification))
                st.part = CompilePart::Specification;
            else
                accept(Kw::Package);
        }
        // REUSE must be followed by SETTINGS.
        if (accept(Kw::Reuse)) expect(Kw::Settings, 922, "missing or invalid option");
    } else {
        fail(922, "missing or invalid option");
    }
    finish();
    return {start, std::move(st)};
}

// RENAME old TO new
ast::Statement Parser::renameStatement(int start) {
    Rename st;
    st.object = name(903, "invalid table name");
    // The old name must be a single part; a schema-qualified name fails with 1765 at the name's
    // offset.
    if (st.object.parts.size() > 1)
        throw OraError(1765, "specifying owner's name of the table is not allowed",
                       st.object.offset());
    expect(Kw::To, 905, "missing keyword");
    st.newNameOffset = cur().offset;
    st.newName = ident(903, "invalid table name");
    finish();
    return {start, std::move(st)};
}

// COMMENT ON ( TABLE [schema.]t | COLUMN [schema.]t.col ) IS 'text'
ast::Statement Parser::commentStatement(int start) {
    expect(Kw::On, 969, "missing ON keyword");
    Comment st;
    if (accept(Kw::Column)) {
        st.commentOnColumn = true;
    } else if (!accept(Kw::Table)) {
        // Only TABLE and COLUMN are supported after ON.
        fail(3001, "unimplemented feature"); // materialized views, operators ...
    }
    // schema.table or table, and .column for a column
    if (cur().kind != Tok::Ident) fail(903, "invalid table name");
    st.object.parts.push_back(cur().text);
    st.object.offsets.push_back(cur().offset);
    advance();
    while (acceptOp(".")) {
        if (cur().kind != Tok::Ident) fail(904, "invalid identifier");
        st.object.parts.push_back(cur().text);
        st.object.offsets.push_back(cur().offset);
        advance();
    }
    // A table comment needs one or two parts and a column comment two or three: "COLUMN s.t.c"
    // passes with 3 parts, while "COLUMN c" has 1 part and fails with 904.
    size_t need = st.commentOnColumn ? 2 : 1;
    if (st.object.parts.size() < need || st.object.parts.size() > need + 1)
        throw OraError(st.commentOnColumn ? 904 : 903,
                       st.commentOnColumn ? "invalid identifier" : "invalid table name",
                       st.object.offset());
    expect(Kw::Is, 905, "missing keyword");
    // The comment text must be a string literal, error 1780 otherwise.
    if (cur().kind != Tok::String) fail(1780, "string literal required");
    st.commentText = cur().text;
    advance();
    finish();
    return {start, std::move(st)};
}

} // namespace orv::engine::front

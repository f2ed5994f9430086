// CREATE TABLE (in named steps), DROP and TRUNCATE TABLE.
#include "catalog/segments.h"
#include "ddl/executors.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace orv::engine::ddl {

namespace {

// A constraint of CREATE TABLE, from a column clause or a table clause.
struct TableConstraint {
    std::string name, type;
    std::vector<std::string> cols;
    std::string checkSql, refSql, deleteRule;
    int refCon = 0;
    int offset = 0;
    bool generated = false;
    bool disabled = false, novalidate = false;
};

// What CREATE TABLE works out, step by step, before the catalog rows are written.
struct NewTable {
    int ownerId = 0;
    std::string owner, name;
    std::vector<ast::ColumnDef> columnDefs; // as written, or the query's for AS SELECT
    std::string fillSql;                    // AS SELECT: what fills the new table
    int ts = 0, objId = 0;
    std::string storage, now;
    std::vector<ColumnRow> cols;
    std::vector<TableConstraint> cons;
    int pkCount = 0;
    std::string ddl;                     // the SQLite CREATE TABLE
    std::vector<std::string> keyIndexes; // the SQLite indexes of enabled keys
    struct Backing {
        std::string name;
        int con;
        std::vector<std::string> cols;
        std::vector<bool> desc;
    };
    std::vector<Backing> backingIndexes; // primary and unique keys are kept by indexes
};

// The owner, the privilege to create in its schema, a free name.
void resolveOwner(DdlContext& cx, const ast::CreateTable& st, NewTable& t) {
    const ast::CreateTable& ct = st;
    const int off = ct.name.offset();
    int& ownerId = t.ownerId;
    std::string& owner = t.owner;
    ownerId = cx.state.schemaId;
    owner = cx.state.schema;
    if (ct.name.parts.size() == 2) {
        auto u = cx.catalog.findUser(ct.name.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + ct.name.parts[0] + "' does not exist", off);
        ownerId = u->id;
        owner = u->name;
    }
    if (ownerId == cx.state.userId && !cx.state.sysdba) {
        if (!cx.state.has("CREATE TABLE") && !cx.state.has("CREATE ANY TABLE"))
            cx.requirePrivilege("CREATE TABLE", st.offset);
    } else if (!cx.state.sysdba) {
        cx.requirePrivilege("CREATE ANY TABLE", st.offset);
    }
    const std::string& name = ct.name.last();
    t.name = name;
    if (cx.catalog.findObject(ownerId, name))
        throw OraError(955, "name is already used by an existing object", off);
    t.columnDefs = ct.columns;
}

// CREATE TABLE ... AS SELECT: the columns come from the query
void columnsFromQuery(DdlContext& cx, const ast::CreateTable& ct, NewTable& t) {
    std::vector<ast::ColumnDef>& columnDefs = t.columnDefs;
    std::string& fillSql = t.fillSql;
    Compiler q(cx.state, cx.text);
    Compiled c = q.select(*ct.asSelect);
    if (!q.binds().empty())
        throw OraError(1027, "bind variables not allowed for data definition operations",
                       ct.asSelect->offset);
    std::string list;
    // CREATE TABLE t (a, b) AS query: the names (and constraints) given, the types the query's
    const bool named = !ct.columns.empty();
    columnDefs.clear();
    if (named && ct.columns.size() != c.columns.size())
        throw OraError(1730, "invalid number of column names specified", ct.asSelect->offset);
    for (size_t i = 0; i < c.columns.size(); ++i) {
        const Column& m = c.columns[i].meta;
        ast::ColumnDef d = named ? ct.columns[i] : ast::ColumnDef();
        if (!named) d.offset = ct.asSelect->offset;
        if (!named) d.name = m.name;
        bool plain = named || !m.name.empty();
        for (char ch : named ? std::string() : m.name)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$' ||
                  ch == '#' || static_cast<unsigned char>(ch) >= 0x80 || ch == ' '))
                plain = false;
        if (!plain)
            throw OraError(998, "must name this expression with a column alias",
                           ct.asSelect->items.size() == c.columns.size()
                               ? ct.asSelect->items[i].offset
                               : ct.asSelect->offset);
        switch (m.type) {
        case ColumnType::Number:
            d.type = "NUMBER";
            d.precision = m.precision;
            d.scale = m.scale;
            d.hasPrecision = m.precision > 0;
            break;
        case ColumnType::Char:
            d.type = "CHAR";
            d.length = std::max(1, m.size);
            break;
        case ColumnType::Date:
            d.type = "DATE";
            break;
        case ColumnType::Timestamp:
            d.type = "TIMESTAMP";
            d.scale = 6;
            break;
        case ColumnType::TimestampTz:
        case ColumnType::TimestampLtz:
        case ColumnType::IntervalYM:
        case ColumnType::IntervalDS:
            datetimeColumn(m, d);
            break;
        case ColumnType::Clob:
        case ColumnType::Long:
            d.type = "CLOB";
            break;
        case ColumnType::Blob:
            d.type = "BLOB";
            break;
        case ColumnType::Raw:
            d.type = "RAW";
            d.length = std::max(1, m.size);
            break;
        default:
            d.type = "VARCHAR2";
            d.length = m.size > 0 && m.size <= 4000 ? m.size : 4000;
            break;
        }
        d.notNull = d.notNull || !m.nullable;
        list += (i ? ", " : "") + quoteIdent(d.name);
        columnDefs.push_back(std::move(d));
    }
    std::string src;
    for (size_t i = 0; i < c.columns.size(); ++i)
        src += (i ? ", " : "") + std::string("s.c") + std::to_string(i + 1);
    fillSql = "(" + list + ") SELECT " + src + " FROM (" + c.sql + ") AS s";
}

// The tablespace, the object id and the SQLite table's name.
void placeTable(DdlContext& cx, const ast::CreateTable& ct, NewTable& t) {
    const int ownerId = t.ownerId;
    int& ts = t.ts;
    auto owningUser = cx.catalog.userById(ownerId);
    ts = owningUser ? owningUser->defaultTs : 4;
    if (!ct.tablespace.empty()) {
        if (ct.temporary)
            throw OraError(14451, "unsupported feature with temporary table",
                           ct.phys.tablespaceOffset);
        ts = tablespaceOf(cx, ct.tablespace, ct.phys.tablespaceOffset);
    }
    t.objId = cx.catalog.nextObjectId();
    t.storage = "T" + std::to_string(t.objId);
    t.now = dateToStorage(nowLocal());
}

// The catalog's columns with the lengths the server gives each type.
void buildColumns(const ast::CreateTable& ct, NewTable& t) {
    const int off = ct.name.offset();
    std::vector<ColumnRow>& cols = t.cols;
    const std::vector<ast::ColumnDef>& columnDefs = t.columnDefs;
    for (const auto& c : columnDefs) {
        for (const auto& prev : cols)
            if (prev.name == c.name) throw OraError(957, "duplicate column name", c.offset);
        ColumnRow r;
        r.colNo = int(cols.size()) + 1;
        r.name = c.name;
        r.type = c.type;
        r.hasPrecision = c.hasPrecision && c.precision > 0;
        r.precision = c.precision;
        r.scale = c.scale;
        r.hasScale = c.hasScale;
        r.nullable = !c.notNull && !c.primaryKey;
        r.defaultSql = c.defaultSql;
        if (c.type == "NUMBER" || c.type == "FLOAT")
            r.length = 22;
        else if (c.type == "DATE")
            r.length = 7;
        else if (c.type == "TIMESTAMP" || c.type == "TIMESTAMP WITH LOCAL TIME ZONE" ||
                 c.type == "INTERVAL DAY TO SECOND")
            r.length = 11;
        else if (c.type == "TIMESTAMP WITH TIME ZONE")
            r.length = 13;
        else if (c.type == "INTERVAL YEAR TO MONTH")
            r.length = 5;
        else if (c.type == "CLOB" || c.type == "BLOB" || c.type == "NCLOB")
            r.length = 4000;
        else if (c.type == "LONG" || c.type == "LONG RAW")
            r.length = 0;
        else if (c.type == "ROWID")
            r.length = 10;
        else if (c.type == "BFILE")
            r.length = 530;
        else
            r.length = c.length;
        if (c.type == "FLOAT") r.precision = c.precision ? c.precision : 126, r.hasPrecision = true;
        cols.push_back(std::move(r));
    }
    if (cols.size() > 1000)
        throw OraError(1792, "maximum number of columns in a table or view is 1000", off);
}

// The constraints of the column and table clauses; primary key columns become mandatory.
void gatherConstraints(const ast::CreateTable& st, NewTable& t) {
    const ast::CreateTable& ct = st;
    std::vector<TableConstraint>& cons = t.cons;
    std::vector<ColumnRow>& cols = t.cols;
    const std::vector<ast::ColumnDef>& columnDefs = t.columnDefs;
    for (const auto& c : columnDefs) {
        if (c.notNull)
            cons.push_back({c.notNullName,
                            "C",
                            {c.name},
                            "\"" + c.name + "\" IS NOT NULL",
                            "",
                            "",
                            0,
                            c.offset,
                            c.notNullName.empty()});
        if (c.primaryKey)
            cons.push_back({c.pkName, "P", {c.name}, "", "", "", 0, c.offset, c.pkName.empty()});
        if (c.unique)
            cons.push_back(
                {c.uniqueName, "U", {c.name}, "", "", "", 0, c.offset, c.uniqueName.empty()});
        if (!c.checkSql.empty())
            cons.push_back(
                {c.checkName, "C", {c.name}, c.checkSql, "", "", 0, c.offset, c.checkName.empty()});
        if (!c.refTable.parts.empty()) {
            TableConstraint k{c.refName, "R", {c.name}, "", "", ast::sqlName(c.deleteRule), 0,
                              c.offset, c.refName.empty()};
            // resolved below with the table constraints
            cons.push_back(k);
            cons.back().refSql = joinCols(c.refTable.parts) + "|" + joinCols(c.refCols);
        }
    }
    for (const auto& tc : ct.constraints) {
        TableConstraint k{tc.name, ast::sqlName(tc.type), tc.columns, tc.checkSql,    "",
                          "",      0,       tc.offset,  tc.name.empty()};
        if (tc.type == ast::ConstraintType::Check && k.cols.empty()) k.cols = checkColumns(tc.checkSql, cols);
        k.disabled = tc.disabled;
        k.novalidate = tc.novalidate;
        if (tc.type == ast::ConstraintType::ForeignKey) {
            k.refSql = joinCols(tc.refTable.parts) + "|" + joinCols(tc.refCols);
            k.deleteRule = ast::sqlName(tc.deleteRule);
        }
        cons.push_back(k);
    }
    int& pkCount = t.pkCount;
    for (const auto& k : cons)
        if (k.type == "P") ++pkCount;
    if (pkCount > 1) throw OraError(2260, "table can have only one primary key", st.offset);
    // primary key columns are mandatory, whichever clause names the key
    for (const auto& k : cons)
        if (k.type == "P" && !k.disabled)
            for (auto& c : cols)
                for (const auto& kc : k.cols)
                    if (c.name == kc) c.nullable = false;
}

// The SQLite table's column list; each DEFAULT must compile.
void beginSqliteTable(DdlContext& cx, NewTable& t) {
    const std::vector<ColumnRow>& cols = t.cols;
    std::string& ddl = t.ddl;
    ddl = "CREATE TABLE " + quoteIdent(t.storage) + " (";
    for (size_t i = 0; i < cols.size(); ++i) {
        const auto& c = cols[i];
        bool notNull = !c.nullable;
        ddl += (i ? ", " : "") + quoteIdent(c.name) + " " + affinity(c.type) +
               (notNull ? " NOT NULL" : "");
        if (!c.defaultSql.empty()) {
            // the DEFAULT is applied by INSERT; check here that it compiles
            Compiler dc(cx.state, c.defaultSql);
            VType vt;
            auto e = parseExpression(c.defaultSql);
            dc.columnExpression(*e, nullptr, &vt);
        }
    }
}

// A foreign key clause of the SQLite table, its parent key found (on the table itself when it
// names itself).
std::string foreignKeyClause(DdlContext& cx, const ast::CreateTable& ct, const NewTable& t,
                             TableConstraint& k, int id, const std::vector<std::string>& q) {
    const std::string& name = t.name;
    const std::string& owner = t.owner;
    const std::string& storage = t.storage;
    const std::vector<TableConstraint>& cons = t.cons;
    const int firstConId = id - int(&k - t.cons.data()); // cons[i] gets firstConId + i
    auto bar = k.refSql.find('|');
    std::string tname = k.refSql.substr(0, bar), rcols = k.refSql.substr(bar + 1);
    ast::Name rn;
    size_t p = 0;
    while (true) {
        size_t d = tname.find(',', p);
        rn.parts.push_back(tname.substr(p, d == std::string::npos ? std::string::npos : d - p));
        rn.offsets.push_back(k.offset);
        if (d == std::string::npos) break;
        p = d + 1;
    }
    std::vector<std::string> refCols;
    p = 0;
    while (!rcols.empty()) {
        size_t d = rcols.find(',', p);
        refCols.push_back(rcols.substr(p, d == std::string::npos ? std::string::npos : d - p));
        if (d == std::string::npos) break;
        p = d + 1;
    }
    if (ct.temporary)
        throw OraError(14455,
                       "attempt to create referential integrity constraint on temporary "
                       "table",
                       k.offset);
    Compiler rc(cx.state, "");
    bool selfRef = (rn.parts.size() == 1 && rn.parts[0] == name) ||
                   (rn.parts.size() == 2 && rn.parts[0] == owner && rn.parts[1] == name);
    std::string parentStorage;
    std::vector<ConstraintRow> parentCons;
    if (selfRef) {
        parentStorage = storage;
        // the table's own keys are being created with it
        for (const auto& other : cons)
            if (other.type == "P" || other.type == "U") {
                ConstraintRow cr;
                cr.id = firstConId + int(&other - cons.data());
                cr.type = other.type;
                cr.columns = other.cols;
                cr.name = other.name;
                parentCons.push_back(cr);
            }
    } else {
        ResolvedTable parent = rc.resolveTable(rn, TableAccess::Select);
        if (parent.dictionary) throw OraError(942, "table or view does not exist", k.offset);
        if (cx.temp.isTemporary(parent.objId))
            throw OraError(14455,
                           "attempt to create referential integrity constraint on "
                           "temporary table",
                           k.offset);
        parentStorage = parent.storage.substr(1, parent.storage.size() - 2);
        parentCons = cx.catalog.constraintsOf(parent.objId);
    }
    const ConstraintRow* match = nullptr;
    for (const auto& pc : parentCons) {
        if (pc.type != "P" && pc.type != "U") continue;
        if (refCols.empty() ? pc.type == "P" : pc.columns == refCols) match = &pc;
    }
    if (!match || match->columns.size() != k.cols.size())
        throw OraError(2270, "no matching unique or primary key for this column-list", k.offset);
    std::vector<std::string> pq;
    for (const auto& c : match->columns)
        pq.push_back(quoteIdent(c));
    k.refCon = match->id;
    return ", CONSTRAINT " + quoteIdent("K" + std::to_string(id)) + " FOREIGN KEY (" + joinCols(q) +
           ") REFERENCES " + quoteIdent(parentStorage) + " (" + joinCols(pq) + ")" +
           sqliteDeleteAction(k.deleteRule);
}

// Names, SQLite clauses and catalog rows of the constraints.
void addConstraints(DdlContext& cx, const ast::CreateTable& ct, NewTable& t) {
    const std::vector<ColumnRow>& cols = t.cols;
    const int ownerId = t.ownerId;
    const std::string& storage = t.storage;
    std::string& ddl = t.ddl;
    std::vector<TableConstraint>& cons = t.cons;
    auto& keyIndexes = t.keyIndexes;
    auto& backingIndexes = t.backingIndexes;
    const int objId = t.objId;
    ResolvedTable self;
    self.columns = cols;
    self.owner = t.owner;
    self.name = t.name;
    int conId = cx.catalog.nextConstraintId();
    for (auto& k : cons) {
        for (const auto& col : k.cols) {
            bool ok = false;
            for (const auto& c : cols)
                if (c.name == col) ok = true;
            if (!ok) throw OraError(904, "\"" + col + "\": invalid identifier", k.offset);
        }
        int id = conId++;
        if (k.name.empty()) {
            char b[32];
            std::snprintf(b, sizeof b, "SYS_C%07d", id);
            k.name = b;
        }
        {
            Stmt chk(cx.db, "SELECT 1 FROM orv_con WHERE owner=? AND name=?");
            chk.bind(1, ownerId).bind(2, k.name);
            if (chk.step())
                throw OraError(2264, "name already used by an existing constraint", k.offset);
            for (const auto& other : cons)
                if (&other != &k && other.name == k.name)
                    throw OraError(2264, "name already used by an existing constraint", k.offset);
        }
        std::vector<std::string> q;
        for (const auto& c : k.cols)
            q.push_back(quoteIdent(c));
        if (k.type == "P" || k.type == "U")
            backingIndexes.push_back({k.name, id, k.cols, std::vector<bool>(k.cols.size(), false)});
        if (k.disabled) {
            // kept in the catalog only; ENABLE puts it into force
        } else if (k.type == "P" || k.type == "U") {
            // keys are unique indexes of their own, so that they can be disabled and enabled
            keyIndexes.push_back("CREATE UNIQUE INDEX " + quoteIdent("K" + std::to_string(id)) +
                                 " ON " + quoteIdent(storage) + " (" + joinCols(q) + ")");
        } else if (k.type == "C" && !k.checkSql.empty() &&
                   k.checkSql.find(" IS NOT NULL") == std::string::npos) {
            Compiler cc(cx.state, k.checkSql);
            auto e = parseExpression(k.checkSql);
            VType vt;
            std::string x = cc.columnExpression(*e, &self, &vt);
            ddl += ", CONSTRAINT " + quoteIdent("K" + std::to_string(id)) + " CHECK (" + x + ")";
        } else if (k.type == "R") {
            ddl += foreignKeyClause(cx, ct, t, k, id, q);
        }
        NewConstraint row;
        row.id = id;
        row.ownerId = ownerId;
        row.name = k.name;
        row.objId = objId;
        row.type = k.type;
        row.columns = k.cols;
        if (k.refCon) row.refCon = k.refCon;
        row.deleteRule = k.deleteRule;
        row.condition = k.checkSql;
        row.generatedName = k.generated;
        cx.write.addConstraint(row);
        if (k.disabled || k.novalidate)
            cx.write.setConstraintState(id, k.disabled ? "DISABLED" : "ENABLED",
                                        k.novalidate ? "NOT VALIDATED" : "VALIDATED");
    }
    ddl += ")";
}

// The partitioning key (no LOB, no column twice) and the partitions.
void writePartitioning(DdlContext& cx, const ast::Partitioning& p, const NewTable& t) {
    const int objId = t.objId;
    const std::vector<ColumnRow>& cols = t.cols;
    for (size_t i = 0; i < p.columns.size(); ++i) {
        const ColumnRow* col = nullptr;
        for (const auto& c : cols)
            if (c.name == p.columns[i]) col = &c;
        if (!col)
            throw OraError(904, "\"" + p.columns[i] + "\": invalid identifier", p.columnOffsets[i]);
        if (col->type == "CLOB" || col->type == "BLOB" || col->type == "LONG" ||
            col->type == "LONG RAW")
            throw OraError(14135, "a LOB column cannot serve as a partitioning column",
                           p.columnOffsets[i]);
        for (size_t j = 0; j < i; ++j)
            if (p.columns[j] == p.columns[i])
                throw OraError(957, "duplicate column name", p.columnOffsets[i]);
        cx.write.addPartitionKeyColumn(objId, int(i) + 1, p.columns[i]);
    }
    for (const auto& d : p.partitions)
        addPartition(cx, objId, ast::sqlName(p.type), p.columns.size(), d, t.ts, false);
}

// The SQLite table and its key indexes, then the table's catalog rows.
void writeTable(DdlContext& cx, const ast::CreateTable& st, NewTable& t) {
    const ast::CreateTable& ct = st;
    const int objId = t.objId, ownerId = t.ownerId, ts = t.ts;
    const std::string& storage = t.storage;
    const std::string& name = t.name;
    const std::vector<ColumnRow>& cols = t.cols;
    const std::string& fillSql = t.fillSql;
    exec(cx.db, t.ddl);
    for (const auto& x : t.keyIndexes)
        exec(cx.db, x);
    NewObject o(objId, ownerId, name, "TABLE");
    o.storage = storage;
    o.ts = ts;
    cx.write.addObject(o, t.now);
    for (const auto& b : t.backingIndexes) {
        addIndexRows(cx, cx.catalog.nextObjectId(), ownerId, b.name, objId, "", true, false, b.con,
                     b.cols, b.desc, ts);
    }
    {
        std::vector<std::pair<std::string, std::string>> extra;
        if (ct.temporary) {
            extra.emplace_back("temporary", "Y");
            extra.emplace_back("duration", ct.preserveRows ? "SYS$SESSION" : "SYS$TRANSACTION");
        }
        if (ct.organizationIndex) {
            if (t.pkCount == 0) throw OraError(25175, "no PRIMARY KEY constraint found", st.offset);
            extra.emplace_back("iot", "Y");
        }
        if (ct.partitioning) extra.emplace_back("partitioning", ast::sqlName(ct.partitioning->type));
        cx.write.storeSegment(objId, ct.phys, extra);
    }
    if (ct.partitioning) writePartitioning(cx, *ct.partitioning, t);
    if (ct.rowMovement) cx.write.setRowMovement(objId, true);
    if (ct.partitioning) writePartitionTriggers(cx, objId, storage, cols);
    if (!fillSql.empty() && !ct.temporary)
        exec(cx.db, "INSERT INTO " + quoteIdent(storage) + " " + fillSql);
    // a temporary table's rows are the creating session's: kept when they outlive the DDL's
    // commit, never in the shared definition table
    if (!fillSql.empty() && ct.temporary && ct.preserveRows)
        exec(cx.db,
             "INSERT INTO " + quoteIdent(cx.temp.storageFor(objId, storage)) + " " + fillSql);
    cx.write.addColumns(objId, cols);
}
} // namespace

void createTable(DdlContext& cx, const ast::CreateTable& st) {
    const ast::CreateTable& ct = st;
    NewTable t;
    resolveOwner(cx, st, t);
    if (ct.asSelect) columnsFromQuery(cx, ct, t);
    placeTable(cx, ct, t);
    buildColumns(ct, t);
    gatherConstraints(st, t);
    beginSqliteTable(cx, t);
    addConstraints(cx, ct, t);
    writeTable(cx, st, t);
}

void dropTable(DdlContext& cx, const ast::TableTarget& st, bool truncate) {
    Compiler comp(cx.state, "");
    const ResolvedTable t =
        comp.resolveTable(st.object, truncate ? TableAccess::Delete : TableAccess::Drop);
    if (t.dictionary) throw OraError(1031, "insufficient privileges", st.object.offset());
    if (t.isView) throw OraError(942, "table or view does not exist", st.object.offset());
    if (t.ownerId != cx.state.userId && !cx.state.sysdba &&
        !cx.state.has(truncate ? "DELETE ANY TABLE" : "DROP ANY TABLE"))
        throw OraError(1031, "insufficient privileges", st.object.offset());
    if (!truncate) {
        // a materialized view's rows live in its container table: dropping that alone would
        // leave the view without them
        Stmt mv(cx.db, "SELECT 1 FROM orv_mview WHERE tab = ?");
        mv.bind(1, t.objId);
        if (mv.step())
            throw OraError(12083, "must use DROP MATERIALIZED VIEW to drop \"" + t.owner +
                                      "\".\"" + t.name + "\"",
                           st.object.offset());
    }
    std::string storage = t.storage;
    if (truncate) {
        // the children's rows would go with the parent's (or stay orphaned): refused, as the
        // server does, while another table's enabled foreign key refers to this one
        for (const auto& k : cx.catalog.childKeys(t.objId))
            if (k.childId != t.objId)
                throw OraError(2266,
                               "unique/primary keys in table referenced by enabled foreign keys",
                               st.object.offset());
        // REUSE STORAGE keeps every extent the table has; DROP STORAGE (the default) gives back
        // all but the initial ones
        std::vector<int> segs = {t.objId};
        {
            Stmt p(cx.db, "SELECT id FROM orv_part WHERE obj = ?");
            p.bind(1, t.objId);
            while (p.step())
                segs.push_back(int(p.integer(0)));
        }
        {
            Stmt ix(cx.db, "SELECT obj FROM orv_ind WHERE tab = ?");
            ix.bind(1, t.objId);
            while (ix.step())
                segs.push_back(int(ix.integer(0)));
        }
        ast::Physical none;
        for (int seg : segs) {
            cx.write.storeSegment(seg, none);
            if (st.reuseStorage) keepAllocation(cx.db, seg);
        }
        exec(cx.db, "DELETE FROM " + storage);
        if (!st.reuseStorage)
            for (int seg : segs)
                cx.write.clearExtraSpace(seg);
        cx.write.touchObject(t.objId, dateToStorage(nowLocal()));
        return;
    }
    // tables whose foreign keys point here
    std::vector<std::pair<int, std::string>> childKeys; // constraint id, child storage
    {
        Stmt ch(cx.db,
                "SELECT k.id, o.storage FROM orv_con k JOIN orv_con p ON p.id = k.ref_con "
                "JOIN orv_obj o ON o.id = k.obj WHERE k.type = 'R' AND p.obj = ? AND k.obj <> ?");
        ch.bind(1, t.objId).bind(2, t.objId);
        while (ch.step())
            childKeys.emplace_back(int(ch.integer(0)), ch.text(1));
    }
    if (!childKeys.empty()) {
        if (!st.cascade)
            throw OraError(2449, "unique/primary keys in table referenced by foreign keys",
                           st.object.offset());
        dropForeignKeys(cx, childKeys);
    }
    exec(cx.db, "DROP TABLE " + storage);
    cx.temp.forget(t.objId);
    cx.write.forgetObject(t.objId);
}

// DROP TABLE ... CASCADE CONSTRAINTS: the children's foreign keys go. Removing a foreign key
// does not change how SQLite stores the table, so its definition is edited in place.
void dropForeignKeys(DdlContext& cx, const std::vector<std::pair<int, std::string>>& keys) {
    long long version = 0;
    {
        Stmt v(cx.db, "PRAGMA schema_version");
        if (v.step()) version = v.integer(0);
    }
    exec(cx.db, "PRAGMA writable_schema = ON");
    try {
        for (const auto& [conId, storage] : keys) {
            std::string sql;
            {
                Stmt q(cx.db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
                q.bind(1, storage);
                if (q.step()) sql = q.text(0);
            }
            std::string edited = withoutForeignKey(sql, conId);
            if (edited.empty()) edited = withoutCheck(sql, conId);
            if (edited.empty())
                throw OraError(600, "internal error code, arguments: [foreign key]");
            Stmt u(cx.db, "UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?");
            u.bind(1, edited).bind(2, storage).run();
            cx.write.dropConstraint(conId);
        }
        exec(cx.db, "PRAGMA schema_version = " + std::to_string(version + 1));
    } catch (...) {
        sqlite3_exec(cx.db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        throw;
    }
    exec(cx.db, "PRAGMA writable_schema = OFF");
}

} // namespace orv::engine::ddl

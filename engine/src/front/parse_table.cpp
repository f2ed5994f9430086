// CREATE, ALTER and TRUNCATE TABLE: columns, constraints, physical attributes, partitions.
#include "front/parser_impl.h"

#include "runtime/values.h"

#include <cmath>
#include <set>

namespace orv::engine::front {

// A whole number of a segment attribute (ORA-02143 when it is none or negative).
long long Parser::attributeNumber() {
    // Anything that is not a whole number, or a negative value, fails with 2143. The token is
    // consumed only after it passes.
    const auto v = integerToken();
    if (!v || *v < 0) fail(2143, "invalid STORAGE option value");
    advance();
    return *v;
}

// n [K | M | G | T] of a STORAGE clause, in bytes.
long long Parser::attributeSize() {
    long long v = attributeNumber();
    long long unit = 1;
    if (accept(Kw::K))
        unit = 1024;
    else if (accept(Kw::M))
        unit = 1024 * 1024;
    else if (accept(Kw::G))
        unit = 1024LL * 1024 * 1024;
    else if (accept(Kw::T))
        unit = 1024LL * 1024 * 1024 * 1024;
    // The limit is 2^50 bytes, tested by dividing it by unit so that v * unit cannot overflow. 1T
    // is 2^40 and passes, while 1048577G exceeds 2^50 / 2^30 = 1048576 and fails.
    if (v > (1LL << 50) / unit) fail(2143, "invalid STORAGE option value");
    return v * unit;
}

// A whole number within [lo, hi], else the given error at the number.
long long Parser::attributeBounded(long long lo, long long hi, int code, const char* text) {
    // The offset is saved before the number is consumed, so a range error points at the number
    // itself.
    const int off = cur().offset;
    const long long v = attributeNumber();
    if (v < lo || v > hi) throw OraError(code, text, off);
    return v;
}

// physical: { PCTFREE n | PCTUSED n | INITRANS n | MAXTRANS n | TABLESPACE ts
//            | STORAGE ( { INITIAL size | NEXT size | MINEXTENTS n | MAXEXTENTS n|UNLIMITED
//                        | PCTINCREASE n | FREELISTS n | FREELIST GROUPS n
//                        | BUFFER_POOL KEEP|RECYCLE|DEFAULT | MAXSIZE ... | OPTIMAL ... } )
//            | LOGGING | NOLOGGING | CACHE | NOCACHE | COMPRESS [n] | NOCOMPRESS | REVERSE
//            | PARALLEL [n] | MONITORING ... (accepted, no effect) }
void Parser::physical(ast::Physical& p) {
    // Segment attributes: kept in the catalog and shown by the dictionary; the ones with no
    // meaning here (MONITORING, PARALLEL ...) are accepted and ignored.
    static const std::set<Kw> ignored = {Kw::Monitoring,      Kw::Nomonitoring,      Kw::Noparallel,
                                         Kw::Rowdependencies, Kw::Norowdependencies, Kw::Nosort,
                                         Kw::Online,          Kw::Noreverse};
    // Attributes are read in any order until a token that is not a keyword, or a keyword no branch
    // handles. Repeats overwrite. Nothing is consumed on exit, so callers compare token positions
    // to see whether anything was read.
    for (;;) {
        const Kw w = cur().kw;
        if (w == Kw::None) return;
        // Words in ignored are consumed with no effect.
        if (ignored.count(w)) {
            advance();
        } else if (w == Kw::Logging || w == Kw::Nologging) {
            advance();
            p.logging = w == Kw::Logging;
        } else if (w == Kw::Cache || w == Kw::Nocache) {
            advance();
            p.cache = w == Kw::Cache;
        } else if (w == Kw::Compress) {
            advance();
            // COMPRESS alone stores 1. COMPRESS n takes n from 0 to 32.
            p.compress = cur().kind == Tok::Number
                             ? int(attributeBounded(0, 32, 2143, "invalid STORAGE option value"))
                             : 1;
        } else if (w == Kw::Nocompress) {
            advance();
            p.compress = 0;
        } else if (w == Kw::Reverse) {
            advance();
            p.reverse = true;
        } else if (w == Kw::Parallel) {
            // PARALLEL and an optional degree are consumed and dropped.
            advance();
            if (cur().kind == Tok::Number) advance();
        } else if (w == Kw::Pctfree) {
            advance();
            // Each bounded attribute has its own range and error code: PCTFREE 0-99, PCTUSED 1-99,
            // INITRANS and MAXTRANS 1-255. An out-of-range value fails at the number.
            p.pctFree = attributeBounded(0, 99, 2211, "invalid value for PCTFREE or PCTUSED");
        } else if (w == Kw::Pctused) {
            advance();
            p.pctUsed = attributeBounded(1, 99, 2211, "invalid value for PCTFREE or PCTUSED");
        } else if (w == Kw::Initrans) {
            advance();
            p.iniTrans = attributeBounded(1, 255, 2207, "invalid INITRANS option value");
        } else if (w == Kw::Maxtrans) {
            advance();
            p.maxTrans = attributeBounded(1, 255, 2209, "invalid MAXTRANS option value");
        } else if (w == Kw::Tablespace) {
            advance();
            p.tablespaceOffset = cur().offset;
            p.tablespace = ident(2216, "tablespace name expected");
        } else if (w == Kw::Storage) {
            advance();
            storageOptions(p);
        } else {
            return;
        }
    }
}

// storage: ( { INITIAL size | NEXT size | MINEXTENTS n | MAXEXTENTS ( n | UNLIMITED )
//          | PCTINCREASE n | FREELISTS n | FREELIST GROUPS n | BUFFER_POOL pool
//          | MAXSIZE ... | OPTIMAL ... } ), after the word STORAGE
void Parser::storageOptions(ast::Physical& p) {
    // "STORAGE ()" is refused with 2143 rather than read as an empty option list.
    if (isOp("(") && peek().kind == Tok::Op && peek().text == ")")
        fail(2143, "invalid STORAGE option value");
    expectOp("(");
    // Options follow one another with no separator until ")". Reaching the end of the statement
    // first fails with 907.
    while (!acceptOp(")")) {
        if (atEnd()) fail(907, "missing right parenthesis");
        if (accept(Kw::Initial)) {
            p.initial = attributeSize();
        } else if (accept(Kw::Next)) {
            p.next = attributeSize();
        } else if (accept(Kw::Minextents)) {
            p.minExtents = attributeBounded(1, 2147483645, 2143, "invalid STORAGE option value");
        } else if (accept(Kw::Maxextents)) {
            // MAXEXTENTS UNLIMITED stores the same value as the top of the numeric range.
            if (accept(Kw::Unlimited))
                p.maxExtents = 2147483645;
            else
                p.maxExtents = attributeBounded(1, 2147483645, 2143, "invalid STORAGE option value");
        } else if (accept(Kw::Pctincrease)) {
            // PCTINCREASE takes any non-negative whole number, with no upper bound.
            p.pctIncrease = attributeNumber();
        } else if (accept(Kw::Freelists)) {
            p.freelists = attributeBounded(1, 255, 2143, "invalid STORAGE option value");
        } else if (accept(Kw::Freelist)) {
            expect(Kw::Groups, 2143, "invalid STORAGE option value");
            p.freelistGroups = attributeBounded(1, 255, 2143, "invalid STORAGE option value");
        } else if (accept(Kw::BufferPool)) {
            // BUFFER_POOL accepts KEEP, RECYCLE or DEFAULT and stores the word's text.
            if (!(is(Kw::Keep) || is(Kw::Recycle) || is(Kw::Default)))
                fail(2143, "invalid STORAGE option value");
            p.bufferPool = cur().text;
            advance();
        } else if (accept(Kw::Maxsize)) {
            // MAXSIZE and OPTIMAL are checked for syntax and their sizes discarded. OPTIMAL
            // followed by neither NULL nor a number consumes nothing more.
            if (!accept(Kw::Unlimited)) attributeSize();
        } else if (accept(Kw::Optimal)) {
            if (!accept(Kw::Null) && cur().kind == Tok::Number) attributeSize();
        } else {
            fail(2143, "invalid STORAGE option value");
        }
    }
}

// partitioning (after PARTITION BY):
//     RANGE ( col { , col } ) ( partition { , partition } )
//   | LIST ( col ) ( partition { , partition } )
//   | HASH ( col { , col } ) ( PARTITIONS n [STORE IN ( ts { , ts } )] | ( partition { , ... } ) )
void Parser::partitionClause(ast::CreateTable& ct) {
    auto part = std::make_unique<Partitioning>();
    if (!(is(Kw::Range) || is(Kw::Hash) || is(Kw::List))) fail(922, "missing or invalid option");
    // The method is chosen from the current keyword before advance() moves past it.
    part->type = is(Kw::Range)  ? PartitionKind::Range
                 : is(Kw::Hash) ? PartitionKind::Hash
                                : PartitionKind::List;
    advance();
    expectOp("(");
    do {
        part->columnOffsets.push_back(cur().offset);
        part->columns.push_back(ident());
    } while (acceptOp(","));
    expectOp(")");
    // LIST takes a single column. A second column fails with 14304 at that column's offset.
    if (part->type == PartitionKind::List && part->columns.size() > 1)
        throw OraError(14304, "List partitioning method expects a single partitioning column",
                       part->columnOffsets[1]);
    // SUBPARTITION right after the column list fails with 3001.
    if (is(Kw::Subpartition)) fail(3001, "unimplemented feature");
    // HASH with PARTITIONS n builds n unnamed definitions instead of reading a list of partitions.
    if (part->type == PartitionKind::Hash && accept(Kw::Partitions)) {
        int off = cur().offset;
        if (cur().kind != Tok::Number) fail(14149, "missing PARTITIONS keyword");
        long long n = 0;
        // A number too large for long long makes stoll throw. Mapping that to 0 turns it into the
        // same 14223 range error.
        try {
            n = std::stoll(cur().text);
        } catch (...) {
            n = 0;
        }
        if (n < 1 || n > 1024 * 1024 - 1)
            throw OraError(14223, "number of partitions must be between 1 and 1048575", off);
        advance();
        std::vector<std::string> store;
        if (accept(Kw::Store)) {
            expect(Kw::In, 905, "missing keyword");
            expectOp("(");
            do {
                store.push_back(ident(2216, "tablespace name expected"));
            } while (acceptOp(","));
            expectOp(")");
        }
        // Every generated partition carries the offset of the PARTITIONS number. STORE IN assigns
        // tablespaces round-robin, so 5 partitions over (a, b) get a, b, a, b, a.
        for (long long i = 0; i < n; ++i) {
            PartitionDef d;
            d.kind = PartitionKind::Hash;
            d.offset = off;
            if (!store.empty()) {
                d.phys.tablespace = store[size_t(i) % store.size()];
                d.phys.tablespaceOffset = off;
            }
            part->partitions.push_back(std::move(d));
        }
        ct.partitioning = std::move(part);
        return;
    }
    // Otherwise an explicit list follows, and every partition in it is parsed with the table's
    // method.
    expectOp("(");
    do {
        part->partitions.push_back(partitionDef(part->type));
    } while (acceptOp(","));
    expectOp(")");
    ct.partitioning = std::move(part);
}

// partition: PARTITION [name] [VALUES LESS THAN ( bound { , bound } ) | VALUES ( value { , ... } )]
//            physical
ast::PartitionDef Parser::partitionDef(std::optional<PartitionKind> kind) {
    PartitionDef d;
    // offset starts at PARTITION and moves to the name when one is given.
    d.offset = cur().offset;
    expect(Kw::Partition, 14020,
           "this physical attribute may not be specified for a table partition");
    // A word after PARTITION is the name unless it is VALUES or TABLESPACE. "PARTITION TABLESPACE
    // ts" is therefore an unnamed partition with attributes.
    if (cur().kind == Tok::Ident && !is(Kw::Values) && !is(Kw::Tablespace)) {
        d.offset = cur().offset;
        d.name = ident();
    }
    // With no kind given, as for ALTER TABLE ADD PARTITION, the kind is inferred. No VALUES means
    // Hash, VALUES LESS means Range, and any other VALUES means List.
    const PartitionKind type = kind                ? *kind
                               : !is(Kw::Values)   ? PartitionKind::Hash
                               : isAt(1, Kw::Less) ? PartitionKind::Range
                                                   : PartitionKind::List;
    d.kind = type;
    if (type != PartitionKind::Hash) {
        expect(Kw::Values, 905, "missing keyword");
        if (type == PartitionKind::Range) {
            expect(Kw::Less, 905, "missing keyword");
            expect(Kw::Than, 905, "missing keyword");
        }
        expectOp("(");
        // b marks the start of the whole value list, and vb the start of each value.
        int b = cur().offset;
        do {
            int vb = cur().offset;
            if (is(Kw::Maxvalue) || is(Kw::Default)) {
                // MAXVALUE is allowed only for Range and DEFAULT only for List. The other pairing
                // fails with 936.
                if ((type == PartitionKind::Range) != is(Kw::Maxvalue))
                    fail(936, "missing expression");
                advance();
            } else {
                expr();
            }
            // Each bound keeps its source text up to prevEnd(). For "(10, MAXVALUE)" the bounds
            // are "10" and "MAXVALUE", and highValue is the whole "10, MAXVALUE".
            d.bounds.push_back(sql_.substr(size_t(vb), size_t(prevEnd() - vb)));
        } while (acceptOp(","));
        d.highValue = sql_.substr(size_t(b), size_t(prevEnd() - b));
        expectOp(")");
    }
    // Physical attributes may follow any partition, whatever its kind.
    physical(d.phys);
    return d;
}

// size: n [K | M | G | T], in bytes
long long Parser::sizeValue(int code, const char* message) {
    const int off = cur().offset;
    if (cur().kind != Tok::Number) fail(code, message);
    // textToNumber accepts fractions, and the result is rounded only after scaling: 1.5K gives
    // 1536.
    auto v = textToNumber(cur().text);
    advance();
    long long unit = 1;
    const Kw u = cur().kw;
    unit = u == Kw::K   ? 1024LL
           : u == Kw::M ? 1024LL * 1024
           : u == Kw::G ? 1024LL * 1024 * 1024
           : u == Kw::T ? 1024LL * 1024 * 1024 * 1024
                        : 1;
    if (unit > 1) advance();
    // The checks run after the number and unit are consumed, but the error uses the number's
    // offset. A non-number, a negative value or more than 2^50 bytes fails with the caller's code.
    // The comparison is done in double so it cannot overflow.
    if (!v || *v < 0 || *v > double(1LL << 50) / double(unit)) throw OraError(code, message, off);
    return static_cast<long long>(std::llround(*v * double(unit)));
}

// ALLOCATE EXTENT [( { SIZE size | DATAFILE 'file' | INSTANCE n } )] of ALTER TABLE and ALTER INDEX
void Parser::allocateExtentOptions(long long& extentBytes) {
    // Without "(" there are no options, and extentBytes keeps its value.
    if (!acceptOp("(")) return;
    // At least one option must come before ")", so "()" fails with 2143. Options have no
    // separator. DATAFILE and INSTANCE are checked and discarded, and the last SIZE wins.
    do {
        if (accept(Kw::Size)) {
            extentBytes = sizeValue(2143, "invalid STORAGE option value");
        } else if (accept(Kw::Datafile)) {
            if (cur().kind != Tok::String) fail(1780, "string literal required");
            advance();
        } else if (accept(Kw::Instance)) {
            if (cur().kind != Tok::Number) fail(2143, "invalid STORAGE option value");
            advance();
        } else {
            fail(2143, "invalid STORAGE option value");
        }
    } while (!acceptOp(")"));
}

// [ON DELETE CASCADE | ON DELETE SET NULL] after REFERENCES
DeleteRule Parser::onDelete() {
    // Without ON the rule is NoAction. ON must then be followed by DELETE and either CASCADE or
    // SET NULL, else 905.
    if (!accept(Kw::On)) return DeleteRule::NoAction;
    expect(Kw::Delete, 905, "missing keyword");
    if (accept(Kw::Cascade)) return DeleteRule::Cascade;
    expect(Kw::Set, 905, "missing keyword");
    expect(Kw::Null, 905, "missing keyword");
    return DeleteRule::SetNull;
}

// relational_properties: ( column_def | table_constraint ) { , ... }
// column_def: name datatype [DEFAULT expr] { [CONSTRAINT name] ( [NOT] NULL | PRIMARY KEY | UNIQUE
//             | REFERENCES table [( col )] [ON DELETE CASCADE|SET NULL] | CHECK ( condition ) )
//             [ENABLE] }
void Parser::columnList(CreateTable& ct, bool many) {
    // With many false, exactly one column or constraint is read (ALTER TABLE ADD without
    // parentheses).
    do {
        // off is taken before anything is consumed, so it serves whether the item turns out to be
        // a column or a constraint.
        int off = cur().offset;
        // "constraint varchar2(30)" is a column (the exceptions table has one)
        const bool namedConstraint =
            is(Kw::Constraint) && (isAt(2, Kw::Primary) || isAt(2, Kw::Unique) ||
                                   isAt(2, Kw::Foreign) || isAt(2, Kw::Check));
        // Looking two tokens past CONSTRAINT for the constraint kind tells "CONSTRAINT pk PRIMARY
        // KEY" apart from a column named constraint.
        if (namedConstraint || is(Kw::Primary) || is(Kw::Unique) || is(Kw::Foreign) ||
            is(Kw::Check)) {
            ct.constraints.push_back(tableConstraint(off));
            // continue in a do-while jumps to the loop condition, so the "," test still separates
            // items.
            continue;
        }
        ColumnDef c;
        c.offset = off;
        if (cur().kind != Tok::Ident || isReserved(cur().kw)) fail(904, "invalid identifier");
        c.name = ident();
        // untypedColumns_ is true only while createTable reads its parenthesised list. A name
        // followed by ",", ")" or a constraint word then gets no type. typeOffset marks where the
        // type would be, and the later 902 for an untyped column without AS points there.
        if (untypedColumns_ && (isOp(",") || isOp(")") || is(Kw::Not) || is(Kw::Null) ||
                                is(Kw::Primary) || is(Kw::Unique) || is(Kw::Constraint) ||
                                is(Kw::References) || is(Kw::Check) || is(Kw::Default)))
            c.typeOffset = cur().offset; // CREATE TABLE t (names) AS query: no type here
        else
            c.type = typeName(c);
        // The DEFAULT expression is parsed for syntax and kept as its source text up to prevEnd().
        if (accept(Kw::Default)) {
            int b = cur().offset;
            expr();
            c.defaultSql = sql_.substr(b, prevEnd() - b);
        }
        // Inline constraints come in any order and may repeat. A CONSTRAINT name applies only to
        // the constraint right after it.
        for (;;) {
            std::string cons;
            if (accept(Kw::Constraint)) cons = ident();
            // NOT NULL needs two tokens of lookahead. A bare NULL is consumed and changes nothing.
            if (is(Kw::Not) && isAt(1, Kw::Null)) {
                advance();
                advance();
                c.notNull = true;
                c.notNullName = cons;
            } else if (accept(Kw::Null)) {
            } else if (accept(Kw::Primary)) {
                expect(Kw::Key, 905, "missing keyword");
                c.primaryKey = true;
                c.pkName = cons;
            } else if (accept(Kw::Unique)) {
                c.unique = true;
                c.uniqueName = cons;
            } else if (accept(Kw::References)) {
                c.refName = cons;
                c.refTable = name(903, "invalid table name");
                // An inline REFERENCES takes at most one referenced column.
                if (acceptOp("(")) {
                    c.refCols.push_back(ident());
                    expectOp(")");
                }
                c.deleteRule = onDelete();
            } else if (accept(Kw::Check)) {
                c.checkName = cons;
                expectOp("(");
                int b = cur().offset;
                expr();
                c.checkSql = sql_.substr(b, prevEnd() - b);
                expectOp(")");
            } else {
                // A CONSTRAINT name with no known constraint after it fails with 902. Otherwise
                // the loop ends at the first unrelated token.
                if (!cons.empty()) fail(902, "invalid datatype");
                break;
            }
            // ENABLE after each inline constraint is accepted and ignored.
            accept(Kw::Enable);
        }
        ct.columns.push_back(std::move(c));
    } while (many && acceptOp(","));
}

// table_constraint: [CONSTRAINT name] ( PRIMARY KEY ( col { , col } ) | UNIQUE ( col { , col } )
//                   | FOREIGN KEY ( col { , col } ) REFERENCES table [( col { , col } )]
//                     [ON DELETE CASCADE|SET NULL] | CHECK ( condition ) )
//                   [USING INDEX [TABLESPACE ts] physical] [ENABLE|DISABLE] [VALIDATE|NOVALIDATE]
TableConstraint Parser::tableConstraint(int off) {
    TableConstraint tc;
    tc.offset = off;
    if (accept(Kw::Constraint)) tc.name = ident();
    if (accept(Kw::Primary)) {
        expect(Kw::Key, 905, "missing keyword");
        tc.type = ConstraintType::PrimaryKey;
    } else if (accept(Kw::Unique)) {
        tc.type = ConstraintType::Unique;
    } else if (accept(Kw::Foreign)) {
        expect(Kw::Key, 905, "missing keyword");
        tc.type = ConstraintType::ForeignKey;
    } else if (accept(Kw::Check)) {
        tc.type = ConstraintType::Check;
        expectOp("(");
        int b = cur().offset;
        expr();
        tc.checkSql = sql_.substr(b, prevEnd() - b);
        expectOp(")");
    } else {
        fail(902, "invalid datatype");
    }
    // CHECK carries its condition instead of a column list. Every other kind needs one or more
    // columns in parentheses.
    if (tc.type != ConstraintType::Check) {
        expectOp("(");
        do {
            tc.columns.push_back(ident());
        } while (acceptOp(","));
        expectOp(")");
    }
    if (tc.type == ConstraintType::ForeignKey) {
        expect(Kw::References, 905, "missing keyword");
        tc.refTable = name(903, "invalid table name");
        if (acceptOp("(")) {
            do {
                tc.refCols.push_back(ident());
            } while (acceptOp(","));
            expectOp(")");
        }
        tc.deleteRule = onDelete();
    }
    // USING INDEX is read and dropped: an optional TABLESPACE name, then the attributes skipped by
    // skipPhysical().
    if (accept(Kw::Using)) {
        expect(Kw::Index, 905, "missing keyword");
        if (accept(Kw::Tablespace)) ident();
        skipPhysical();
    }
    // The defaults are enabled and validated. Only DISABLE and NOVALIDATE set flags.
    if (accept(Kw::Disable))
        tc.disabled = true;
    else
        accept(Kw::Enable);
    if (accept(Kw::Novalidate))
        tc.novalidate = true;
    else
        accept(Kw::Validate);
    return tc;
}

// ALTER TABLE t ADD ( column_def | table_constraint ) | ( ( ... ) { , ... } ):
// the list has the shape of CREATE TABLE's and is read as one
void Parser::addColumns(AlterTable& st, bool parenthesised) {
    // The ADD list is parsed with columnList into a scratch CreateTable. Its columns and
    // constraints are then moved into the AlterTable.
    CreateTable cols;
    if (parenthesised) expectOp("(");
    columnList(cols, parenthesised);
    if (parenthesised) expectOp(")");
    // finish() runs before the checks below, so trailing tokens are reported before any 3001.
    finish();
    // Inline PRIMARY KEY, UNIQUE, REFERENCES or CHECK on an added column fails with 3001 at that
    // column. Inline NOT NULL and DEFAULT pass.
    for (const auto& c : cols.columns)
        if (c.primaryKey || c.unique || !c.refTable.parts.empty() || !c.checkSql.empty())
            throw OraError(3001, "unimplemented feature", c.offset);
    if (!cols.constraints.empty() && !cols.columns.empty())
        throw OraError(3001, "unimplemented feature", cols.constraints[0].offset);
    // With constraints only, the action becomes AddConstraint. Mixing columns and constraints was
    // refused just above.
    if (!cols.constraints.empty()) st.alterAction = AlterAction::AddConstraint;
    st.columns = std::move(cols.columns);
    st.constraints = std::move(cols.constraints);
}

// CREATE [GLOBAL TEMPORARY] TABLE [schema.]t ( relational_properties ) { table_option } [AS query]
//      | CREATE ... TABLE [schema.]t { table_option } AS query
// table_option: ORGANIZATION ( INDEX | HEAP ) | ON COMMIT ( PRESERVE | DELETE ) ROWS
//             | PARTITION BY partitioning | ( ENABLE | DISABLE ) ROW MOVEMENT
//             | PCTTHRESHOLD n | physical
ast::Statement Parser::createTable(int start, bool temporary) {
    CreateTable st;
    auto& ct = st;
    ct.temporary = temporary;
    ct.offset = start;
    ct.name = name(903, "invalid table name");
    refuseTableFeature();
    // "CREATE TABLE t AS query" with nothing in between is finished here.
    if (accept(Kw::As)) {
        ct.asSelect = query();
        finish();
        return {start, std::move(st)};
    }
    // Without "(", the name must be followed by TABLESPACE, PCTFREE, STORAGE, LOGGING, NOLOGGING,
    // PARTITION, ON, CACHE or NOCACHE, else 906.
    if (acceptOp("(")) {
        // untypedColumns_ is on only for this list. Reset's destructor clears it both on normal
        // exit and when a parse error throws out of columnList.
        untypedColumns_ = true;
        struct Reset {
            bool& b;
            ~Reset() { b = false; }
        } reset{untypedColumns_};
        columnList(ct, true);
        expectOp(")");
        refuseTableFeature();
    } else {
        // CREATE TABLE t <attributes> AS SELECT ...
        if (!is(Kw::Tablespace) && !is(Kw::Pctfree) && !is(Kw::Storage) && !is(Kw::Logging) &&
            !is(Kw::Nologging) && !is(Kw::Partition) && !is(Kw::On) && !is(Kw::Cache) &&
            !is(Kw::Nocache))
            fail(906, "missing left parenthesis");
    }
    // Table options come in any order. The loop ends at AS, once the query is read, or when
    // physical() consumes nothing.
    for (;;) {
        if (is(Kw::Organization)) {
            refuseTableFeature();
            advance();
            if (accept(Kw::Index)) {
                ct.organizationIndex = true;
            } else if (!accept(Kw::Heap)) {
                fail(922, "missing or invalid option");
            }
            continue;
        }
        // PRESERVE ROWS sets preserveRows, and DELETE ROWS leaves it unset. On a non-temporary
        // table either one fails with 14451 at ON, after the whole clause is read.
        if (is(Kw::On) && isAt(1, Kw::Commit)) {
            int off = cur().offset;
            advance();
            advance();
            if (accept(Kw::Preserve))
                ct.preserveRows = true;
            else
                expect(Kw::Delete, 905, "missing keyword");
            expect(Kw::Rows, 905, "missing keyword");
            if (!ct.temporary)
                throw OraError(14451, "unsupported feature with temporary table", off);
            continue;
        }
        if (accept(Kw::Partition)) {
            expect(Kw::By, 924, "missing BY keyword");
            // A second PARTITION BY fails with 922.
            if (ct.partitioning) fail(922, "missing or invalid option");
            partitionClause(ct);
            continue;
        }
        if ((is(Kw::Enable) || is(Kw::Disable)) && isAt(1, Kw::Row) && isAt(2, Kw::Movement)) {
            ct.rowMovement = is(Kw::Enable);
            advance();
            advance();
            advance();
            continue;
        }
        // PCTTHRESHOLD and an optional number are consumed and dropped.
        if (accept(Kw::Pctthreshold)) {
            if (cur().kind == Tok::Number) advance();
            continue;
        }
        // With AS, a column that has a type fails with 1773 at its type. "(a NUMBER) AS SELECT"
        // fails, while "(a) AS SELECT" passes.
        if (accept(Kw::As)) {
            for (const auto& c : ct.columns)
                if (!c.type.empty())
                    throw OraError(1773, "may not specify column datatypes in this CREATE TABLE",
                                   c.typeOffset);
            ct.asSelect = query();
            break;
        }
        // physical() is the last resort. If it makes no progress, the loop ends and the token is
        // left for finish().
        size_t before = pos_;
        physical(ct.phys);
        if (pos_ == before) break;
    }
    // The table-level tablespace is copied from the physical attributes.
    ct.tablespace = ct.phys.tablespace;
    // Neither a column list nor a query fails with 906.
    if (ct.columns.empty() && !ct.asSelect) fail(906, "missing left parenthesis");
    // Without a query every column needs a type. An untyped "(a, b)" fails with 902 where a's type
    // would stand.
    if (!ct.asSelect)
        for (const auto& c : ct.columns)
            if (c.type.empty()) throw OraError(902, "invalid datatype", c.typeOffset);
    if (ct.temporary && ct.partitioning)
        throw OraError(14451, "unsupported feature with temporary table", start);
    finish();
    return {start, std::move(st)};
}

// ALTER TABLE [schema.]t ( RENAME TO name | ( DROP | TRUNCATE ) PARTITION p | ADD partition
//                         | SPLIT PARTITION ... | MERGE PARTITIONS ... | RENAME PARTITION ...
//                         | ( ENABLE | DISABLE ) ROW MOVEMENT | constraint_state | MOVE [ONLINE]
//                         physical | ALLOCATE EXTENT ... | DEALLOCATE UNUSED [KEEP size] | physical
//                         | DROP ... | MODIFY ... | ADD ... )
ast::Statement Parser::alterTable(int start) {
    AlterTable st;
    st.object = name(903, "invalid table name");
    // SPLIT PARTITION, RENAME PARTITION and MERGE PARTITIONS are tested first. Otherwise RENAME
    // PARTITION would be taken as RENAME and fail when TO is missing.
    if ((is(Kw::Split) || is(Kw::Rename)) && isAt(1, Kw::Partition))
        return alterTablePartitions(start, std::move(st));
    if (is(Kw::Merge) && isAt(1, Kw::Partitions)) return alterTablePartitions(start, std::move(st));
    if (accept(Kw::Rename)) {
        st.alterAction = AlterAction::Rename;
        expect(Kw::To, 905, "missing keyword");
        st.newNameOffset = cur().offset;
        Name n = name(903, "invalid table name");
        // The new name must have a single part. A schema-qualified target fails with 14047 at the
        // name.
        if (n.parts.size() > 1)
            throw OraError(14047,
                           "ALTER TABLE|INDEX RENAME may not be combined with other operations",
                           n.offset());
        st.newName = n.last();
        finish();
        return {start, std::move(st)};
    }
    // DROP or TRUNCATE PARTITION is tested before the general DROP. newName holds the partition
    // name.
    if ((is(Kw::Drop) || is(Kw::Truncate)) && isAt(1, Kw::Partition)) {
        st.alterAction = is(Kw::Drop) ? AlterAction::DropPartition : AlterAction::TruncatePartition;
        advance();
        advance();
        st.newNameOffset = cur().offset;
        st.newName = ident(14006, "invalid partition name");
        finish();
        return {start, std::move(st)};
    }
    // ADD PARTITION is tested before the general ADD. partitionDef gets no kind and infers it from
    // VALUES.
    if (is(Kw::Add) && isAt(1, Kw::Partition)) {
        advance();
        st.alterAction = AlterAction::AddPartition;
        st.partitions.push_back(partitionDef(std::nullopt));
        finish();
        return {start, std::move(st)};
    }
    // ROW MOVEMENT is tested before the general ENABLE/DISABLE, which is read as a constraint
    // state.
    if ((is(Kw::Enable) || is(Kw::Disable)) && isAt(1, Kw::Row) && isAt(2, Kw::Movement)) {
        st.alterAction =
            is(Kw::Enable) ? AlterAction::EnableRowMovement : AlterAction::DisableRowMovement;
        advance();
        advance();
        advance();
        finish();
        return {start, std::move(st)};
    }
    if (is(Kw::Enable) || is(Kw::Disable)) return alterTableConstraintState(start, std::move(st));
    // MOVE accepts ONLINE with no effect, then any physical attributes.
    if (accept(Kw::Move)) {
        st.alterAction = AlterAction::Move;
        if (accept(Kw::Online)) {
        }
        physical(st.phys);
        finish();
        return {start, std::move(st)};
    }
    if (accept(Kw::Allocate)) {
        expect(Kw::Extent, 905, "missing keyword");
        st.alterAction = AlterAction::AllocateExtent;
        allocateExtentOptions(st.extentBytes);
        finish();
        return {start, std::move(st)};
    }
    if (accept(Kw::Deallocate)) {
        expect(Kw::Unused, 905, "missing keyword");
        st.alterAction = AlterAction::DeallocateUnused;
        // The KEEP size goes into extentBytes, the field ALLOCATE EXTENT also uses.
        if (accept(Kw::Keep)) st.extentBytes = keepBytes();
        finish();
        return {start, std::move(st)};
    }
    // An attribute change is recognised by its first word, and TABLESPACE is not in the list. A
    // TABLESPACE later among the attributes fails with 14020 at its name.
    if (is(Kw::Logging) || is(Kw::Nologging) || is(Kw::Cache) || is(Kw::Nocache) ||
        is(Kw::Pctfree) || is(Kw::Pctused) || is(Kw::Initrans) || is(Kw::Maxtrans) ||
        is(Kw::Storage) || is(Kw::Parallel) || is(Kw::Noparallel) || is(Kw::Monitoring) ||
        is(Kw::Nomonitoring)) {
        st.alterAction = AlterAction::Attributes;
        physical(st.phys);
        if (!st.phys.tablespace.empty())
            throw OraError(14020,
                           "this physical attribute may not be specified for a table "
                           "partition",
                           st.phys.tablespaceOffset);
        finish();
        return {start, std::move(st)};
    }
    if (accept(Kw::Drop)) return alterTableDrop(start, std::move(st));
    if (accept(Kw::Modify)) return alterTableModify(start, std::move(st));
    // ADD with "(" reads a comma list, and ADD without it reads a single item.
    if (is(Kw::Add)) {
        // the column list has the shape of CREATE TABLE's: parse it as one
        st.alterAction = AlterAction::Add;
        advance();
        const bool paren = isOp("(");
        addColumns(st, paren);
        return {start, std::move(st)};
    }
    // Any other action fails with 3001 at the current token.
    throw OraError(3001, "unimplemented feature", cur().offset);
}

// SPLIT PARTITION p ( AT ( bound { , bound } ) | VALUES ( value { , value } ) )
//     [ INTO ( PARTITION [a] physical , PARTITION [b] physical ) ]
// | MERGE PARTITIONS a , b [ INTO PARTITION [c] physical ]
// | RENAME PARTITION a TO b
ast::Statement Parser::alterTablePartitions(int start, AlterTable st) {
    // The verb is recorded, then it and PARTITION or PARTITIONS are consumed.
    const Kw verb = cur().kw;
    advance();
    advance();
    // named appends a partition name and its offset at matching indexes.
    auto named = [&] {
        st.partitionOffsets.push_back(cur().offset);
        st.partitionNames.push_back(ident(14006, "invalid partition name"));
    };
    named();
    if (verb == Kw::Rename) {
        st.alterAction = AlterAction::RenamePartition;
        expect(Kw::To, 905, "missing keyword");
        st.newNameOffset = cur().offset;
        st.newName = ident(14006, "invalid partition name");
        finish();
        return {start, std::move(st)};
    }
    // a resulting partition: PARTITION [name] physical; a system name when none is given
    auto resulting = [&] { st.partitions.push_back(partitionDef(PartitionKind::Hash)); };
    // MERGE takes two names. Without INTO, one unnamed PartitionDef placed at the second name
    // stands for the result.
    if (verb == Kw::Merge) {
        st.alterAction = AlterAction::MergePartitions;
        expectOp(",");
        named();
        if (accept(Kw::Into)) {
            resulting();
        } else {
            PartitionDef d;
            d.offset = st.partitionOffsets.back();
            st.partitions.push_back(std::move(d));
        }
        finish();
        return {start, std::move(st)};
    }
    st.alterAction = AlterAction::SplitPartition;
    // AT values may include MAXVALUE. VALUES entries must all be expressions.
    if (accept(Kw::At))
        st.splitAt = true;
    else if (accept(Kw::Values))
        st.splitAt = false;
    else
        fail(905, "missing keyword");
    expectOp("(");
    st.splitOffset = cur().offset;
    do {
        const int vb = cur().offset;
        if (st.splitAt && is(Kw::Maxvalue))
            advance();
        else
            expr();
        // Each split value is kept as its source text up to prevEnd().
        st.splitValues.push_back(sql_.substr(size_t(vb), size_t(prevEnd() - vb)));
    } while (acceptOp(","));
    expectOp(")");
    // resulting passes Hash, so partitionDef reads only PARTITION, an optional name and
    // attributes, never VALUES. Without INTO, two unnamed placeholders at the split offset are
    // added, so a split always yields two entries.
    if (accept(Kw::Into)) {
        expectOp("(");
        resulting();
        expectOp(",");
        resulting();
        expectOp(")");
    } else {
        for (int i = 0; i < 2; ++i) {
            PartitionDef d;
            d.offset = st.splitOffset;
            st.partitions.push_back(std::move(d));
        }
    }
    finish();
    return {start, std::move(st)};
}

// [CASCADE] [KEEP INDEX | DROP INDEX] after a key is named for dropping or disabling
void Parser::keyIndexClause(AlterTable& st) {
    st.cascade = accept(Kw::Cascade);
    // KEEP or DROP must be followed by INDEX. keyIndex is left untouched when neither word
    // appears.
    if (is(Kw::Keep) || is(Kw::Drop)) {
        st.keyIndex = is(Kw::Keep) ? KeyIndex::Keep : KeyIndex::Drop;
        advance();
        expect(Kw::Index, 905, "missing keyword");
    }
}

// constraint_state: ( ENABLE [VALIDATE|NOVALIDATE] CONSTRAINT c [EXCEPTIONS INTO t]
//                   | DISABLE [VALIDATE|NOVALIDATE] CONSTRAINT c [CASCADE] [KEEP|DROP INDEX] )
ast::Statement Parser::alterTableConstraintState(int start, AlterTable st) {
    st.alterAction =
        is(Kw::Enable) ? AlterAction::EnableConstraint : AlterAction::DisableConstraint;
    advance();
    // validate is set only when VALIDATE or NOVALIDATE is written.
    if (is(Kw::Validate) || is(Kw::Novalidate)) {
        st.validate = is(Kw::Validate);
        advance();
    }
    // ROW, TABLE or ALL at this point fails with 3001. ENABLE/DISABLE ROW MOVEMENT was handled
    // earlier.
    if (is(Kw::Row) || is(Kw::Table) || is(Kw::All))
        throw OraError(3001, "unimplemented feature", cur().offset);
    expect(Kw::Constraint, 905, "missing keyword");
    st.newNameOffset = cur().offset;
    st.newName = ident();
    // EXCEPTIONS INTO is read only for ENABLE, and the CASCADE and KEEP/DROP INDEX options only
    // for DISABLE.
    if (st.alterAction == AlterAction::EnableConstraint && accept(Kw::Exceptions)) {
        expect(Kw::Into, 905, "missing keyword");
        st.exceptionsInto = name(903, "invalid table name");
    }
    if (st.alterAction == AlterAction::DisableConstraint) keyIndexClause(st);
    finish();
    return {start, std::move(st)};
}

// ALTER TABLE t DROP ( ( CONSTRAINT c | PRIMARY KEY | UNIQUE ( col { , col } ) ) [CASCADE]
//                      [KEEP|DROP INDEX]
//                    | ( COLUMN col | ( col { , col } ) ) [CASCADE CONSTRAINTS] )
ast::Statement Parser::alterTableDrop(int start, AlterTable st) {
    // The constraint name goes into newName, with its offset.
    if (accept(Kw::Constraint)) {
        st.alterAction = AlterAction::DropConstraint;
        st.newNameOffset = cur().offset;
        st.newName = ident();
        keyIndexClause(st);
        finish();
        return {start, std::move(st)};
    }
    // PRIMARY KEY leaves dropKeyType as it was. UNIQUE sets it and needs the key's column list.
    if (is(Kw::Primary) || is(Kw::Unique)) {
        st.alterAction = AlterAction::DropKey;
        st.newNameOffset = cur().offset;
        if (accept(Kw::Primary)) {
            expect(Kw::Key, 905, "missing keyword");
        } else {
            advance();
            st.dropKeyType = ConstraintType::Unique;
            expectOp("(");
            do {
                st.keyColumns.push_back(ident());
            } while (acceptOp(","));
            expectOp(")");
        }
        keyIndexClause(st);
        finish();
        return {start, std::move(st)};
    }
    // Otherwise columns are dropped: COLUMN c for one, or a list in parentheses. Offsets and names
    // are kept at matching indexes.
    st.alterAction = AlterAction::DropColumn;
    if (accept(Kw::Column)) {
        st.dropColumnOffsets.push_back(cur().offset);
        st.dropColumns.push_back(ident());
    } else if (acceptOp("(")) {
        do {
            st.dropColumnOffsets.push_back(cur().offset);
            st.dropColumns.push_back(ident());
        } while (acceptOp(","));
        expectOp(")");
    } else {
        throw OraError(3001, "unimplemented feature", cur().offset);
    }
    // CASCADE must be followed by CONSTRAINTS and sets cascade.
    if (accept(Kw::Cascade)) {
        expect(Kw::Constraints, 905, "missing keyword");
        st.cascade = true;
    }
    finish();
    return {start, std::move(st)};
}

// ALTER TABLE t MODIFY ( col [datatype] [DEFAULT expr] [NULL | NOT NULL] | ( ... { , ... } ) )
// MODIFY CONSTRAINT c { ENABLE | DISABLE | VALIDATE | NOVALIDATE | RELY | NORELY }
//                     [EXCEPTIONS INTO t] [CASCADE] [KEEP|DROP INDEX]
ast::Statement Parser::alterTableModifyConstraint(int start, AlterTable st) {
    st.alterAction = AlterAction::ModifyConstraint;
    st.newNameOffset = cur().offset;
    st.newName = ident();
    bool any = false;
    // The increment runs only after an iteration that reaches advance(), so any becomes true once
    // a state word is read. Repeated words overwrite, so "ENABLE DISABLE" ends disabled.
    for (;; any = true) {
        if (is(Kw::Enable) || is(Kw::Disable)) {
            st.enable = is(Kw::Enable);
        } else if (is(Kw::Validate) || is(Kw::Novalidate)) {
            st.validate = is(Kw::Validate);
        } else if (is(Kw::Rely) || is(Kw::Norely)) {
            st.rely = is(Kw::Rely);
        } else {
            break;
        }
        advance();
    }
    if (!any) fail(905, "missing keyword");
    // enable is optional. EXCEPTIONS INTO is read unless DISABLE was given.
    if (st.enable.value_or(true) && accept(Kw::Exceptions)) {
        expect(Kw::Into, 905, "missing keyword");
        st.exceptionsInto = name(903, "invalid table name");
    }
    st.cascade = accept(Kw::Cascade);
    keyIndexClause(st);
    finish();
    return {start, std::move(st)};
}

// MODIFY CONSTRAINT goes to alterTableModifyConstraint. Otherwise one column is read, or a comma
// list when "(" follows.
ast::Statement Parser::alterTableModify(int start, AlterTable st) {
    if (accept(Kw::Constraint)) return alterTableModifyConstraint(start, std::move(st));
    st.alterAction = AlterAction::Modify;
    const bool paren = acceptOp("(");
    do {
        ColumnDef c;
        c.offset = cur().offset;
        c.name = ident();
        // A type is read unless the next token starts DEFAULT, NULL, NOT or CONSTRAINT, or ends
        // the item.
        if (!is(Kw::Default) && !is(Kw::Null) && !is(Kw::Not) && !is(Kw::Constraint) &&
            !isOp(")") && !isOp(",") && !atEnd() && !isOp(";")) {
            c.typeOffset = cur().offset;
            c.type = typeName(c);
        }
        if (accept(Kw::Default)) {
            int b = cur().offset;
            expr();
            c.defaultSql = sql_.substr(b, prevEnd() - b);
            // DEFAULT NULL, written all upper or all lower case, empties defaultSql while
            // hasDefault is still set.
            if (c.defaultSql == "NULL" || c.defaultSql == "null") c.defaultSql.clear();
            c.hasDefault = true;
        }
        // CONSTRAINT name NOT NULL: a named NOT NULL constraint; other named kinds are not read
        // here
        if (is(Kw::Constraint)) {
            // at marks CONSTRAINT, so a named constraint other than NOT NULL fails with 3001
            // there.
            const int at = cur().offset;
            advance();
            c.notNullName = ident();
            if (!(is(Kw::Not) && isAt(1, Kw::Null))) throw OraError(3001, "unimplemented feature", at);
        }
        // nullOffset is recorded even when neither NULL nor NOT NULL follows. nullability becomes
        // 1 for NULL and 2 for NOT NULL.
        c.nullOffset = cur().offset;
        if (accept(Kw::Null)) {
            c.nullability = 1;
        } else if (is(Kw::Not) && isAt(1, Kw::Null)) {
            advance();
            advance();
            c.nullability = 2;
        }
        // Each column must change something. "MODIFY (a)" fails with 905.
        if (c.type.empty() && !c.hasDefault && !c.nullability) fail(905, "missing keyword");
        st.columns.push_back(std::move(c));
    } while (paren && acceptOp(","));
    if (paren) expectOp(")");
    finish();
    return {start, std::move(st)};
}

// TRUNCATE TABLE [schema.]t [PRESERVE|PURGE MATERIALIZED VIEW LOG] [DROP|REUSE STORAGE]
ast::Statement Parser::truncateStatement(int start) {
    expect(Kw::Table, 905, "missing keyword");
    TruncateTable st;
    st.object = name(903, "invalid table name");
    // PRESERVE or PURGE MATERIALIZED VIEW LOG is checked word by word and dropped.
    if (accept(Kw::Preserve) || accept(Kw::Purge)) {
        expect(Kw::Materialized, 905, "missing keyword");
        expect(Kw::View, 905, "missing keyword");
        expect(Kw::Log, 905, "missing keyword");
    }
    // REUSE STORAGE sets reuseStorage. DROP STORAGE is checked and leaves it as it was.
    if (accept(Kw::Reuse)) {
        expect(Kw::Storage, 905, "missing keyword");
        st.reuseStorage = true;
    } else if (accept(Kw::Drop)) {
        expect(Kw::Storage, 905, "missing keyword");
    }
    finish();
    return {start, std::move(st)};
}

} // namespace orv::engine::front

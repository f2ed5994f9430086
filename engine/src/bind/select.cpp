// Query blocks and set operations. A block is compiled in steps: its FROM items as sources
// (resolve.cpp), a hierarchical query's walk (select_hierarchy.cpp), the WHERE split into ROWNUM
// limits, (+) join conditions and the rest (select_rownum.cpp, select_from.cpp), the select
// list, the FROM clause, then grouping, HAVING and ORDER BY here.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include <tuple>

#include <algorithm>
#include <cstdlib>

namespace orv::engine {

using namespace ast;

namespace {

// SQLite takes at most 500 members in one compound SELECT: longer ones are read as groups.
constexpr size_t kCompoundGroup = 400;
// Oracle's limit on the columns of a select list (ORA-01792).
constexpr size_t kMaxColumns = 1000;
// SQLite joins at most 64 tables in one SELECT.
constexpr size_t kMaxJoinedTables = 64;

std::string nullsOrder(const OrderItem& oi) {
    // Oracle sorts NULLs as the largest value
    return (oi.nulls == 1 || (oi.nulls == 0 && oi.desc)) ? " NULLS FIRST" : " NULLS LAST";
}

// The datatype families a set operation's columns must agree on; 0 for those that fit any
// (NULL, binds, values of unknown type) or that are not compared here.
char typeFamily(VType t) {
    switch (t) {
    case VType::Number:
        return 'N';
    case VType::Text:
    case VType::Char:
        return 'C';
    case VType::Date:
    case VType::Timestamp:
    case VType::TimestampTz:
        return 'D';
    case VType::IntervalYM:
        return 'Y';
    case VType::IntervalDS:
        return 'S';
    default:
        return 0;
    }
}

int itemOffset(const Select& b, size_t column) {
    for (const auto& it : b.items)
        if (it.expr->kind == ExprKind::Star) return b.offset;
    return column < b.items.size() ? b.items[column].expr->offset : b.offset;
}

const char* sqlSetOp(ast::SetOp op) {
    return op == ast::SetOp::Minus ? "EXCEPT" : ast::sqlName(op);
}

} // namespace

Compiled Compiler::select(const Select& sel) {
    return withViews(selectBody(sel));
}

Compiled Compiler::selectBody(const Select& sel) {
    Compiled c;
    c.kind = CompiledKind::Query;
    c.sql = compileSelect(sel, nullptr, &c.columns);
    return c;
}

std::string Compiler::compileSelect(const Select& sel, Scope* parent, std::vector<OutColumn>* out) {
    const size_t mark = factored_.size();
    for (const auto& f : sel.with)
        factored_.push_back(&f);
    struct Pop {
        std::vector<const Select::Factored*>& v;
        size_t mark;
        ~Pop() { v.resize(mark); }
    } pop{factored_, mark};
    if (!sel.next) return compileBlock(sel, parent, out, nullptr, true);
    return compileCompound(sel, parent, out);
}

// UNION [ALL] / INTERSECT / MINUS: each block without ORDER BY, applied left to right, then
// ORDER BY positions on the whole.
std::string Compiler::compileCompound(const Select& sel, Scope* parent,
                                      std::vector<OutColumn>* out) {
    std::vector<std::string> headings, parts, ops;
    std::vector<OutColumn> first;
    std::vector<char> families; // per column, the first family a member showed
    for (const Select* b = &sel; b; b = b->next.get()) {
        std::vector<OutColumn> cols;
        parts.push_back(compileBlock(*b, parent, &cols, b == &sel ? &headings : nullptr, false));
        if (b == &sel)
            first = cols;
        else if (cols.size() != first.size())
            throw OraError(1789, "query block has incorrect number of result columns", b->offset);
        families.resize(cols.size(), 0);
        for (size_t k = 0; k < cols.size(); ++k) {
            const char f = typeFamily(cols[k].vt);
            if (!families[k]) families[k] = f;
            else if (f && f != families[k])
                throw OraError(1790,
                               "expression must have same datatype as corresponding expression",
                               itemOffset(*b, k));
        }
        if (b->next) ops.push_back(sqlSetOp(b->setOp));
    }
    std::string sql = compoundSql(parts, ops);
    if (!sel.orderBy.empty()) {
        // numbers sort by their keys, which SQLite takes only on a query over the compound
        std::string keys;
        for (size_t i = 0; i < sel.orderBy.size(); ++i) {
            const auto& oi = sel.orderBy[i];
            int pos = -1;
            if (oi.expr->kind == ExprKind::Number)
                pos = std::atoi(oi.expr->text.c_str());
            else if (oi.expr->kind == ExprKind::Column && oi.expr->name.parts.size() == 1) {
                for (size_t k = 0; k < headings.size(); ++k)
                    if (headings[k] == oi.expr->name.parts[0]) pos = int(k) + 1;
            }
            if (pos < 1 || pos > int(first.size()))
                throw OraError(1785, "ORDER BY item must be the number of a SELECT-list expression",
                               oi.expr->offset);
            const std::string key = first[size_t(pos - 1)].vt == VType::Number
                                        ? "ora_nkey(c" + std::to_string(pos) + ")"
                                        : "c" + std::to_string(pos);
            keys += (i ? ", " : "") + key + (oi.desc ? " DESC" : "") + nullsOrder(oi);
        }
        sql = "SELECT * FROM (" + sql + ") ORDER BY " + keys;
    }
    if (out) *out = first;
    return sql;
}

// SQLite takes at most 500 members in one compound: a longer one of one associative operator is
// read as groups of members, side by side; a mixed one nests what came before as one member
// (left to right, as Oracle applies them).
std::string Compiler::compoundSql(const std::vector<std::string>& parts,
                                  const std::vector<std::string>& ops) {
    bool same = true;
    for (const auto& op : ops)
        if (op != ops[0] || op == "EXCEPT") same = false;
    std::string sql;
    if (same && parts.size() > kCompoundGroup) {
        for (size_t g = 0; g < parts.size(); g += kCompoundGroup) {
            std::string group;
            for (size_t i = g; i < std::min(parts.size(), g + kCompoundGroup); ++i)
                group += (i > g ? " " + ops[0] + " " : "") + parts[i];
            sql += (g ? " " + ops[0] + " " : "") + "SELECT * FROM (" + group + ")";
        }
        return sql;
    }
    sql = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
        if (i % kCompoundGroup == 0) sql = "SELECT * FROM (" + sql + ")";
        sql += " " + ops[i - 1] + " " + parts[i];
    }
    return sql;
}

std::string Compiler::compileBlock(const Select& sel, Scope* parent, std::vector<OutColumn>* out,
                                   std::vector<std::string>* headingsOut, bool withOrder) {
    // each grouping set is a member of its own, compiled below with grouping_ set for it
    Grouping* const member =
        grouping_ && grouping_->sel == &sel && grouping_->set ? grouping_ : nullptr;
    if (!sel.groupingSets.empty() && !member)
        return groupingSetsBlock(sel, parent, out, headingsOut, withOrder);
    if (sel.startWith && !sel.connectBy) unsupported(sel.startWith->offset);
    if (sel.connectBy && sel.from.size() != 1) unsupported(sel.connectBy->offset);
    Block b{sel};
    b.sc.parent = parent;
    if (sel.from.size() > kMaxJoinedTables)
        throw OraError(3001, "unimplemented feature",
                       sel.from[kMaxJoinedTables].offset);
    for (const auto& ref : sel.from) {
        addSource(b.sc, ref, parent);
        if (ref.join != JoinKind::Comma) b.ansi = true;
    }
    // LEVEL and PRIOR of this block, restored for the enclosing one
    struct LevelGuard {
        std::string& level;
        std::string saved;
        ~LevelGuard() { level = saved; }
    } levelGuard{levelSql_, levelSql_}, leafGuard{leafSql_, leafSql_},
        cycleGuard{cycleSql_, cycleSql_};
    if (sel.orderSiblings && !sel.connectBy)
        throw OraError(30929, "ORDER SIBLINGS BY clause not allowed here",
                       sel.orderBy.front().expr->offset);
    if (sel.connectBy) hierarchy(b);
    // aliases must be unique within the block
    const auto& srcs = b.sc.sources;
    for (size_t i = 0; i < srcs.size(); ++i)
        for (size_t j = i + 1; j < srcs.size(); ++j)
            if (!srcs[i].alias.empty() && srcs[i].alias == srcs[j].alias &&
                !srcs[j].ref->alias.empty())
                throw OraError(918, "column ambiguously defined", srcs[j].offset);
    if (sel.where && hasAggregate(sel.where.get()))
        throw OraError(934, "group function is not allowed here", aggregateOffset(*sel.where));
    noAnalytic(sel.where.get());
    for (const auto& g : sel.groupBy)
        noAnalytic(g.get());
    splitWhere(b);
    // GROUPING() and the subqueries of a grouped block see its grouping; a plain GROUP BY's
    // grouping is its own, a member's was set up by groupingSetsBlock
    Grouping plain;
    struct Restore {
        Grouping*& slot;
        Grouping* saved;
        ~Restore() { slot = saved; }
    } restore{grouping_, grouping_};
    if (member) {
        member->sc = &b.sc;
        groupingSql(*member);
    } else if (!sel.groupBy.empty()) {
        plain.sel = &sel;
        plain.sc = &b.sc;
        grouping_ = &plain;
    }
    // max(avg(x)): the block selects the groups' values, read by the outer aggregates below
    const bool nested = nestedAggregates(b);
    if (nested) {
        if (!b.limit.empty()) unsupported(sel.where->offset);
        b.list = nestedAggregateBlock(b);
        b.aggregate = true;
    }
    if (member) member->active = true;
    if (!nested) selectList(b);
    std::string hiddenList;
    if (member) {
        member->hiddenTypes.assign(member->hidden.size(), VType::Unknown);
        for (size_t h = 0; h < member->hidden.size(); ++h) {
            std::string x;
            if (member->hiddenGrouping[h] >= 0) {
                x = member->nulled[size_t(member->hiddenGrouping[h])] ? "1" : "0";
            } else {
                x = expr(*member->hidden[h], b.sc, member->hiddenTypes[h]);
            }
            hiddenList += ", " + x + " AS c" + std::to_string(b.cols.size() + 1 + h);
        }
        member->active = false;
    }
    b.from = b.ansi ? ansiFrom(b) : commaFrom(b);
    if (!b.limit.empty() && !sel.connectBy && !b.from.empty() &&
        (b.aggregate || b.analytic || sel.distinct || !sel.groupBy.empty() || sel.having ||
         (withOrder && !sel.orderBy.empty())))
        numberRowsFirst(b);
    // HAVING without GROUP BY makes the block an aggregate; SQLite wants an aggregate in the
    // select list for that, so one is added and read past
    // (so is a grouping set of no expressions)
    const bool havingAlone =
        !b.aggregate && ((sel.having && sel.groupBy.empty()) || (member && member->set->empty()));
    std::string sql = std::string("SELECT ") + (sel.distinct && !member ? "DISTINCT " : "") +
                      b.list + hiddenList + (havingAlone ? ", count(*) AS orv_group" : "");
    if (!b.from.empty()) sql += " FROM " + b.from;
    if (!b.whereConds.empty()) {
        std::vector<std::string> w;
        for (const Expr* c : b.whereConds) {
            VType vt;
            w.push_back(expr(*c, b.sc, vt));
        }
        sql += " WHERE " + joinTerms(w, "AND");
    }
    sql += groupingSql(b);
    if (nested) {
        selectList(b);
        sql = "SELECT " + b.list + " FROM (" + sql + ")";
        if (out) *out = b.cols;
        if (headingsOut) *headingsOut = b.headings;
        return sql;
    }
    checkGrouping(b);
    if (withOrder) checkDistinctOrder(b);
    if (withOrder) sql += orderSql(b);
    if (!b.limit.empty()) {
        sql += " LIMIT max(" + b.limit + ", 0)";
        // a member of UNION/MINUS/INTERSECT cannot end in a LIMIT of its own in SQLite
        if (!withOrder) sql = "SELECT * FROM (" + sql + ")";
    }
    if (havingAlone) {
        std::string cols;
        for (size_t i = 1; i <= b.cols.size() + (member ? member->hidden.size() : 0); ++i)
            cols += (i > 1 ? ", c" : "c") + std::to_string(i);
        sql = "SELECT " + cols + " FROM (" + sql + ")";
    }
    if (out) *out = b.cols;
    if (headingsOut) *headingsOut = b.headings;
    return sql;
}

int Compiler::aggregateOffset(const Expr& e) {
    int off = e.offset;
    bool found = false;
    eachNode(&e, [&](const Expr& x) {
        if (!found && x.kind == ExprKind::Func && isAggregateName(x.text)) {
            off = x.offset;
            found = true;
        }
    });
    return off;
}

// The select list (compiled again when the rows are read through a ROWNUM wrapper).
void Compiler::selectList(Block& b) {
    b.list.clear();
    b.cols.clear();
    b.colSql.clear();
    b.headings.clear();
    b.aggregate = false;
    b.sc.allowRownum = true;
    auto addOut = [&](const std::string& sql, const Column& meta, VType vt) {
        if (b.cols.size() == kMaxColumns)
            throw OraError(1792, "maximum number of columns in a table or view is 1000",
                           b.sel.offset);
        std::string alias = "c" + std::to_string(b.cols.size() + 1);
        b.list += (b.list.empty() ? "" : ", ") + sql + " AS " + alias;
        b.colSql.push_back(sql);
        OutColumn oc;
        oc.meta = meta;
        oc.vt = vt;
        b.cols.push_back(oc);
        b.headings.push_back(meta.name);
    };
    for (const auto& it : b.sel.items) {
        const Expr& e = *it.expr;
        if (e.kind == ExprKind::Star) {
            bool any = false;
            // an unqualified * shows each USING column once, first
            std::vector<std::string> joined;
            if (e.name.parts.empty())
                for (const auto& src : b.sc.sources)
                    for (const auto& u : src.usingCols)
                        if (std::find(joined.begin(), joined.end(), u) == joined.end()) {
                            VType vt;
                            Column meta;
                            const std::string sql = joinedColumn(b.sc, u, vt, &meta);
                            if (sql.empty()) continue;
                            joined.push_back(u);
                            addOut(sql, meta, vt);
                        }
            for (const auto& src : b.sc.sources) {
                if (!e.name.parts.empty()) {
                    bool match = src.alias == e.name.last();
                    if (e.name.parts.size() == 2)
                        match = src.ref->alias.empty() && src.tableName == e.name.parts[1] &&
                                src.owner == e.name.parts[0];
                    if (!match) continue;
                }
                any = true;
                // an inline view may name two columns alike; * cannot tell them apart
                if (!src.isTable)
                    for (size_t i = 0; i < src.cols.size(); ++i)
                        for (size_t j = i + 1; j < src.cols.size(); ++j)
                            if (src.cols[i].name == src.cols[j].name)
                                throw OraError(918, "column ambiguously defined", e.offset);
                for (const auto& c : src.cols) {
                    if (std::find(joined.begin(), joined.end(), c.name) != joined.end()) continue;
                    std::string sql = c.sqlOverride.empty()
                                          ? quoteIdent(src.sqlAlias) + "." + quoteIdent(c.sqlName)
                                          : c.sqlOverride;
                    if (src.isTable && c.sqlOverride.empty() &&
                        c.meta.type == ColumnType::TimestampLtz)
                        sql = "ora_ltz_local(" + sql + ")";
                    addOut(sql, c.meta, c.vt);
                }
            }
            if (!any) invalidIdent(shownName(e.name.parts), e.offset);
            continue;
        }
        if (hasAggregate(&e)) b.aggregate = true;
        if (hasAnalytic(&e)) b.analytic = true;
        VType vt;
        Column meta;
        std::string sql;
        if (e.kind == ExprKind::Column) {
            sql = column(e, b.sc, vt, &meta);
            if (grouping_ && grouping_->active) sql = nullGrouped(sql);
            if (meta.name.empty()) meta = metaFor(vt, "");
            meta.name = e.name.last();
        } else {
            sql = expr(e, b.sc, vt);
            meta = metaFor(vt, heading(e));
            if (isInterval(vt)) std::tie(meta.precision, meta.scale) = intervalPrecision(e, b.sc);
            // a literal keeps every fractional digit it may have
            if (vt == VType::TimestampTz && e.kind == ExprKind::Func &&
                e.text == "ORV$TIMESTAMP_LITERAL")
                meta.scale = 9;
            if (e.kind == ExprKind::String) meta.size = int(e.text.size());
            if (vt == VType::Char) {
                meta.type = e.kind == ExprKind::String ? ColumnType::Char : ColumnType::Varchar2;
                vt = VType::Text;
            }
        }
        if (it.hasAlias) meta.name = it.alias;
        addOut(sql, meta, vt == VType::Char ? VType::Text : vt);
    }
    b.sc.allowRownum = false;
}

std::string Compiler::groupingSql(Block& b) {
    std::string sql;
    Grouping* member =
        grouping_ && grouping_->sel == &b.sel && grouping_->set ? grouping_ : nullptr;
    if (!b.sel.groupBy.empty()) {
        std::string g;
        for (size_t i = 0; i < b.sel.groupBy.size(); ++i) {
            const Expr& x = *b.sel.groupBy[i];
            if (hasAggregate(&x))
                throw OraError(934, "group function is not allowed here", aggregateOffset(x));
            if (member && member->nulled[i]) continue;
            VType vt;
            g += (g.empty() ? "" : ", ") + expr(x, b.sc, vt);
        }
        if (!g.empty()) sql += " GROUP BY " + g;
    }
    if (b.sel.having) {
        VType vt;
        if (member) member->active = true;
        sql += " HAVING " + expr(*b.sel.having, b.sc, vt);
        if (member) member->active = false;
    }
    return sql;
}

// ORDER BY n: the column's position, or its number's sort key
std::string Compiler::positionKey(Block& b, int k) {
    const std::string pos = std::to_string(k + 1);
    if (b.cols[size_t(k)].vt != VType::Number || b.colSql.size() != b.cols.size()) return pos;
    const Expr* item = b.sel.items.size() == b.cols.size() ? b.sel.items[size_t(k)].expr.get() : nullptr;
    const std::string& sql = b.colSql[size_t(k)];
    const std::string key = sortKey(item, sql, VType::Number, b.sc);
    return key == sql ? pos : key;
}

std::string Compiler::orderSql(Block& b) {
    const Select& sel = b.sel;
    if (sel.orderBy.empty() || sel.orderSiblings)
        return b.hierarchyOrder.empty() ? "" : " ORDER BY " + b.hierarchyOrder;
    std::string o;
    for (const auto& oi : sel.orderBy) {
        std::string key;
        const Expr& x = *oi.expr;
        if (x.kind == ExprKind::Number) {
            int pos = std::atoi(x.text.c_str());
            if (pos < 1 || pos > int(b.cols.size()) || x.text.find('.') != std::string::npos)
                throw OraError(1785, "ORDER BY item must be the number of a SELECT-list expression",
                               x.offset);
            key = positionKey(b, pos - 1);
        } else if (x.kind == ExprKind::Column && x.name.parts.size() == 1) {
            // a select-list alias wins over a table column
            int pos = -1;
            for (size_t k = 0; k < sel.items.size() && pos < 0; ++k)
                if (sel.items[k].hasAlias && sel.items[k].alias == x.name.parts[0]) pos = int(k);
            if (pos >= 0 && sel.items.size() == b.cols.size()) key = positionKey(b, pos);
        }
        if (key.empty()) {
            VType vt;
            const std::string sql = expr(x, b.sc, vt);
            key = sortKey(&x, sql, vt, b.sc);
        }
        o += (o.empty() ? "" : ", ") + key + (oi.desc ? " DESC" : "") + nullsOrder(oi);
    }
    return " ORDER BY " + o;
}

} // namespace orv::engine

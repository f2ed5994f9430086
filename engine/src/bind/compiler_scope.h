// The compiler's view of a query block's FROM items, shared by the files that compile SQL.
#pragma once

#include "front/ast.h"
#include "bind/compiler.h"

#include <string>
#include <vector>

namespace orv::engine {

struct Compiler::ColInfo {
    std::string name;
    VType vt = VType::Unknown;
    Column meta;
    std::string sqlName;
    std::string sqlOverride; // when set, the column reads as this SQL (rows read through a wrapper)
};

struct Compiler::Source {
    std::string alias;     // how Oracle names it in this block (alias, or table name)
    std::string tableName; // for owner.table qualification
    std::string owner;
    std::string sqlAlias;
    std::string fromSql;
    std::vector<ColInfo> cols;
    int objId = -1;
    bool isTable = false;
    int offset = 0;
    bool outer = false;
    std::vector<const ast::Expr*> onConds;
    // USING (...) or NATURAL: the columns joined with the items before; unqualified they name
    // the joined value, qualified they are refused (ORA-25154)
    std::vector<std::string> usingCols;
    const ast::TableRef* ref = nullptr;
    const DictView* dict = nullptr; // a dictionary view, read as it is
    std::string rowidSql; // when set, the SQLite rowid reads as this
    std::string rowidOf() const {
        return rowidSql.empty() ? quoteIdent(sqlAlias) + ".rowid" : rowidSql;
    }
};

struct Compiler::Scope {
    std::vector<Source> sources;
    Scope* parent = nullptr;
    bool allowRownum = false;
    std::string rownumSql;
};

// A query block while it is compiled, step by step.
struct Compiler::Block {
    const ast::Select& sel;
    Scope sc;
    bool ansi = false;                         // ANSI joins (no (+) then)
    std::vector<const ast::Expr*> whereConds;  // what stays in WHERE
    std::string limit;                         // from ROWNUM conditions
    std::string list;                          // the select list's SQL
    std::vector<OutColumn> cols;
    std::vector<std::string> colSql;           // each column's SQL, for ORDER BY positions
    std::vector<std::string> headings;
    bool aggregate = false;                    // the select list calls an aggregate
    bool analytic = false;                     // the select list calls an analytic function
    std::string from;
    std::string hierarchyOrder;                // CONNECT BY: the pre-order of the rows
};

} // namespace orv::engine

/*
 * Frees expression trees and select chains without deep recursion, and maps AST enums to the SQL
 * words used for them. The destructors detach children or successors before a node dies, so each
 * nested destructor finds nothing left to free. Each sqlName overload returns a string literal and
 * never null.
 */
#include "front/ast.h"

#include <vector>

namespace orv::engine::ast {

// Every node popped here has its args moved out before it is destroyed, so its own destructor sees
// only null children and returns at once. A tree thousands of levels deep thus costs heap space in
// `pending`, not stack frames.
Expr::~Expr() {
    // children move to a work list and are freed once their own children have moved there too
    std::vector<ExprPtr> pending;
    for (auto& a : args)
        if (a) pending.push_back(std::move(a));
    while (!pending.empty()) {
        ExprPtr e = std::move(pending.back());
        pending.pop_back();
        for (auto& a : e->args)
            if (a) pending.push_back(std::move(a));
    }
}

// Each step moves a node's `next` out before releasing the node, so that node's destructor sees a
// null `next` and stops. When a node is shared (use_count above 1), dropping `n` only lowers its
// count and the rest of the chain stays alive.
Select::~Select() {
    std::shared_ptr<Select> n = std::move(next);
    // only a chain no one else holds is taken apart here
    while (n && n.use_count() == 1) {
        std::shared_ptr<Select> after = std::move(n->next);
        n = std::move(after);
    }
}

// None gives the empty string, as does any value outside the enumerators after the switch.
const char* sqlName(ObjectKind k) {
    switch (k) {
    case ObjectKind::None:
        return "";
    case ObjectKind::Table:
        return "TABLE";
    case ObjectKind::Index:
        return "INDEX";
    case ObjectKind::View:
        return "VIEW";
    case ObjectKind::Sequence:
        return "SEQUENCE";
    case ObjectKind::Synonym:
        return "SYNONYM";
    case ObjectKind::Procedure:
        return "PROCEDURE";
    case ObjectKind::Function:
        return "FUNCTION";
    case ObjectKind::Package:
        return "PACKAGE";
    case ObjectKind::PackageBody:
        return "PACKAGE BODY";
    case ObjectKind::Trigger:
        return "TRIGGER";
    case ObjectKind::Tablespace:
        return "TABLESPACE";
    case ObjectKind::Database:
        return "DATABASE";
    }
    return "";
}

const char* sqlName(ConstraintType t) {
    switch (t) {
    case ConstraintType::PrimaryKey:
        return "P";
    case ConstraintType::Unique:
        return "U";
    case ConstraintType::ForeignKey:
        return "R";
    case ConstraintType::Check:
        return "C";
    }
    return "";
}

// NoAction breaks to the shared return, so it and any unlisted value both give "NO ACTION".
const char* sqlName(DeleteRule r) {
    switch (r) {
    case DeleteRule::Cascade:
        return "CASCADE";
    case DeleteRule::SetNull:
        return "SET NULL";
    case DeleteRule::NoAction:
        break;
    }
    return "NO ACTION";
}

const char* sqlName(PartitionKind k) {
    switch (k) {
    case PartitionKind::Range:
        return "RANGE";
    case PartitionKind::List:
        return "LIST";
    case PartitionKind::Hash:
        return "HASH";
    }
    return "";
}

const char* sqlName(AnalyzeMode m) {
    switch (m) {
    case AnalyzeMode::Compute:
        return "COMPUTE";
    case AnalyzeMode::Estimate:
        return "ESTIMATE";
    case AnalyzeMode::Delete:
        return "DELETE";
    case AnalyzeMode::Validate:
        return "VALIDATE";
    }
    return "";
}

// Any kind other than Data gives "TEMP".
const char* sqlName(FileKind k) {
    return k == FileKind::Data ? "DATA" : "TEMP";
}

// Every value other than Temporary and Undo, including unlisted ones, gives "PERMANENT".
const char* sqlName(TablespaceContents c) {
    switch (c) {
    case TablespaceContents::Temporary:
        return "TEMPORARY";
    case TablespaceContents::Undo:
        return "UNDO";
    default:
        return "PERMANENT";
    }
}

const char* sqlName(IndexLocality l) {
    switch (l) {
    case IndexLocality::None:
        return "";
    case IndexLocality::Local:
        return "LOCAL";
    case IndexLocality::Global:
        return "GLOBAL";
    }
    return "";
}

// None and values outside the enum give the empty string.
const char* sqlName(SetOp op) {
    switch (op) {
    case SetOp::None:
        return "";
    case SetOp::Union:
        return "UNION";
    case SetOp::UnionAll:
        return "UNION ALL";
    case SetOp::Intersect:
        return "INTERSECT";
    case SetOp::Minus:
        return "MINUS";
    }
    return "";
}

} // namespace orv::engine::ast

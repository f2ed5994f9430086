// Recursive-descent parser: statement text to syntax tree. Throws OraError with the offset of the
// token where the text stops making sense.
#pragma once

#include "front/ast.h"
#include "front/lexer.h"

namespace orv::engine {

ast::Statement parseStatement(const std::string& sql);
// Parses a lone expression (stored DEFAULT texts).
ast::ExprPtr parseExpression(const std::string& sql);

} // namespace orv::engine

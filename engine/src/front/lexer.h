// Tokenizer for the SQL dialect; every token keeps its byte offset in the statement.
#pragma once

#include "front/keywords.h"

#include <string>
#include <vector>

namespace orv::engine {

enum class Tok {
    End,
    Ident,  // text upper-cased unless quoted
    String, // text is the literal's value (quotes removed, '' collapsed)
    Number,
    Bind, // text is the bind name upper-cased, without ':'
    Op    // punctuation and operators: ( ) , . ; + - * / || = <> != ^= < > <= >= (+) @ %
};

struct Token {
    Tok kind = Tok::End;
    std::string text;
    int offset = 0;
    int length = 0;
    bool quoted = false; // identifier in double quotes
    Kw kw = Kw::None;    // the keyword an unquoted identifier is
};

// Throws OraError on an unterminated literal or quoted name, or a character the language does not
// use.
std::vector<Token> tokenize(const std::string& sql);

// Statement text must be UTF-8: ORA-00911 at the first byte that is not, as nothing is replaced.
// (tokenize reads any byte from 0x80 up as part of a name, which tools that mask text rely on.)
void checkUtf8(const std::string& text);

} // namespace orv::engine

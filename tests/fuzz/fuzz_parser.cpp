// libFuzzer entry point for the SQL lexer and parser: any text gives a tree or an OraError.
#include "orv/engine/engine.h"
#include "front/parser.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        orv::engine::parseStatement(text);
    } catch (const orv::engine::OraError& e) {
        // an error must point inside the text (or nowhere)
        if (e.offset() < -1 || e.offset() > int(text.size())) __builtin_trap();
    }
    try {
        orv::engine::parseExpression(text);
    } catch (const orv::engine::OraError&) {
    }
    return 0;
}

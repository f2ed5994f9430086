// libFuzzer entry point for the whole front end of a session: parse, resolve, generate and let
// SQLite prepare the generated statement. Any text gives a prepared statement or an OraError;
// ORA-00600 (the generated SQL was refused) counts as a fault.
#include "fuzz_session.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto st = orv::engine::fuzz::scratchSession().prepare(text);
        (void)st->columns();
    } catch (const orv::engine::OraError& e) {
        if (e.code() == 600) __builtin_trap();
        if (e.offset() < -1 || e.offset() > int(text.size())) __builtin_trap();
    }
    return 0;
}

// How much of the calling thread's stack is left. Recursion driven by what a user wrote (nested
// blocks, blocks run by blocks) stops with an error while enough is left for the SQL work
// underneath, whatever stack size the thread was given.
#pragma once

#include <cstddef>

namespace orv::engine {

// Bytes between the caller's frame and the end of its thread's stack (a large figure when the
// stack's bounds cannot be read).
std::size_t stackLeft();

// What recursion keeps free for the work at its deepest level: parsing and compiling one SQL
// statement and running it in SQLite.
constexpr std::size_t kStackReserve = 160 * 1024;

} // namespace orv::engine

// Fetching many rows without a Value per cell: the cells go straight to a receiver, so a client
// that keeps rows in its own form (a grid, an export) copies each value once.
#pragma once

#include "orv/engine/engine.h"

#include <cstdint>
#include <string_view>

namespace orv::engine {

// Receives the rows of fetchInto: row() starts a row, then every column comes once, in order,
// through one of the cell calls. Views are valid only during the call.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void row() = 0;
    virtual void null(int column) = 0;
    virtual void integer(int column, std::int64_t v) = 0;
    virtual void real(int column, double v) = 0;
    virtual void text(int column, std::string_view utf8) = 0;
    virtual void date(int column, const DateTime& v) = 0;
    // Any other value (bytes, and kinds without a call of their own).
    virtual void value(int column, const Value& v) = 0;
};

// Fetches up to max rows (max <= 0: all that remain) of an executed query into the sink and
// returns how many came; 0 at the end. The cells are those fetch() and value() would give.
// Errors as fetch(). Afterwards value() does not necessarily show the last row.
int fetchInto(Statement& statement, RowSink& sink, int max);

// Hands a Value to the sink's call for its kind.
void sendValue(RowSink& sink, int column, const Value& v);

// A statement that fetches into a sink itself; others are read through fetch() and value().
class BatchFetch {
public:
    virtual ~BatchFetch() = default;
    virtual int fetchInto(RowSink& sink, int max) = 0;
};

} // namespace orv::engine

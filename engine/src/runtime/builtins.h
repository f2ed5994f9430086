// The one table of built-in SQL functions: what the binder needs to compile a call (Oracle
// name, argument counts, result type, which SQLite function to call) and what the runtime
// registers on every connection (SQLite name, determinism, implementation).
#pragma once

#include <sqlite3.h>

#include <string>

namespace orv::engine {

// The type of a call's result.
enum class FnResult : unsigned char {
    Number,
    Text,
    Date,
    Timestamp,
    Blob,
    TimestampTz,
    IntervalYM,
    IntervalDS,
    FirstArg,     // the first argument's (CHAR taken as VARCHAR2)
    FirstNonNull, // the first argument's whose type is known (COALESCE)
    Special,      // decided by the form's own rule
};

// How the binder compiles a call.
enum class FnForm : unsigned char {
    Call,      // sqlName(arguments)
    Identity,  // the first argument itself
    Aggregate, // COUNT SUM AVG MIN MAX: DISTINCT and * allowed
    Cast,
    Extract,
    Decode,
    Nvl,
    Nvl2,
    UserEnv, // SYS_CONTEXT('USERENV', ...), USERENV(...)
    DateLiteral,
    TimestampLiteral,
    IntervalLiteral, // INTERVAL 'text' qualifier
    Internal, // called only by the SQL the binder generates
};

// Which first argument a row is for, when one Oracle name has several rows.
enum class FnArg : unsigned char { Any, Number, Date, Timestamp, Dateish, TextAlone, TimestampTz };

using SqlFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

constexpr int kVariadic = -1;

struct Builtin {
    const char* oracleName; // nullptr for the internal ones
    int minArgs, maxArgs;   // Oracle's argument counts (internal ones: SQLite's)
    FnArg firstArg;
    FnForm form;
    FnResult result;
    const char* sqlName; // the SQLite function called (ours or SQLite's own)
    // SQLite arguments taken: those past it (NLS parameters) keep their defaults;
    // kVariadic for any number
    int sqlMaxArgs;
    bool deterministic; // per statement at least: SYSDATE and NEXTVAL are not
    SqlFunction impl;   // nullptr: SQLite's own function
    bool datesAsText = false; // DATE arguments become text first (CONCAT)
    bool nestable = false;    // f(f(a, b), c) = f(a, b, c): long argument lists are grouped
};

// Every row, in table order.
const Builtin* builtinsBegin();
const Builtin* builtinsEnd();
// The row for an Oracle name and the type of its first argument; nullptr when none.
const Builtin* findBuiltin(const std::string& oracleName, FnArg firstArg = FnArg::Any);
// Whether an Oracle name is an aggregate function.
bool isAggregateFunction(const std::string& oracleName);

} // namespace orv::engine

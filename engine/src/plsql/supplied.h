// The supplied packages' procedures the interpreter answers itself, one table of members per
// package (supplied_<package>.cpp). Their functions are SQL functions (runtime/builtins.cpp)
// so that SQL and PL/SQL expressions reach them alike; the procedures need the caller's
// variables for their OUT arguments and so live here.
#pragma once

#include "orv/engine/engine.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::engine::plsql {

// One call of a supplied procedure, its arguments matched to the member's parameters.
class SuppliedCall {
public:
    virtual ~SuppliedCall() = default;
    virtual bool given(size_t param) const = 0;
    // the argument's value; NULL when not given
    virtual Value in(size_t param) = 0;
    // sets the variable passed for an OUT parameter
    virtual void out(size_t param, Value v) = 0;
    // SQL run for the caller, with its rights
    virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
    virtual int offset() const = 0;
    // DBMS_MVIEW.REFRESH of one materialized view, run by the session as DDL
    virtual void refreshMView(const std::string& owner, const std::string& name, bool fast) = 0;
};

enum class ParamMode : unsigned char { In, Out, InOut };

struct SuppliedParam {
    const char* name;
    ParamMode mode = ParamMode::In;
    bool required = true;
};

struct SuppliedProcedure {
    const char* name; // PACKAGE.MEMBER
    std::vector<SuppliedParam> params;
    void (*run)(SuppliedCall&);
    bool anyArguments = false; // accepted whatever it is given (the no-ops)
};

// The member of that name ("DBMS_LOB.WRITEAPPEND", SYS. left out), or nullptr.
const SuppliedProcedure* findSuppliedProcedure(const std::string& name);

// The tables of the packages.
const std::vector<SuppliedProcedure>& lobProcedures();
const std::vector<SuppliedProcedure>& statsProcedures();
const std::vector<SuppliedProcedure>& randomProcedures();
const std::vector<SuppliedProcedure>& utilityProcedures();
const std::vector<SuppliedProcedure>& sessionProcedures();
const std::vector<SuppliedProcedure>& mviewProcedures();

// A name given as a string argument (DBMS_STATS): upper case unless quoted; ORA-20001 for
// one that could change what SQL quoting it says. quotedName gives it quoted.
std::string suppliedIdentifier(const Value& v, int offset);
inline std::string quotedName(const std::string& n) { return "\"" + n + "\""; }

// The tables of a schema the caller may see, temporary ones left out (supplied_stats.cpp).
std::vector<std::string> schemaTables(SuppliedCall& c, const std::string& owner);

// Text of a value (numbers as SQL prints them), "" for NULL.
std::string suppliedText(const Value& v);
// A whole number argument; `def` when NULL.
long long suppliedInteger(const Value& v, long long def, int offset);

} // namespace orv::engine::plsql

/*
 * Runs calls to the DBMS_LOGMNR and DBMS_LOGMNR_D procedures against a LogMiner, and resolves
 * these packages' constants. A call's name, with or without SYS., is matched to a signature whose
 * parameter list fixes the positional order. callSupplied places each argument by position or by
 * name, and rejects unknown, surplus or repeated ones with ORA-06550. It then converts the slots
 * to text, numbers or dates and calls the LogMiner method for the procedure. Omitted arguments
 * arrive as default Values and become 0 or empty text.
 */
#include "redo/supplied.h"

#include "redo/logminer.h"
#include "runtime/values.h"

#include <map>

namespace orv::engine::redo {

namespace {

std::string bare(const std::string& name) {
    // Strips one leading "SYS." and compares case-sensitively, so names must already be upper
    // case.
    return name.rfind("SYS.", 0) == 0 ? name.substr(4) : name;
}

enum class Proc { AddLogfile, RemoveLogfile, Start, End, Build };

struct Signature {
    const char* name;
    Proc proc;
    std::vector<const char*> params;
};

// The order of params is the positional order of the arguments. Named arguments are matched
// against these spellings.
const Signature kProcs[] = {
    {"DBMS_LOGMNR.ADD_LOGFILE", Proc::AddLogfile, {"LOGFILENAME", "OPTIONS"}},
    {"DBMS_LOGMNR.REMOVE_LOGFILE", Proc::RemoveLogfile, {"LOGFILENAME"}},
    {"DBMS_LOGMNR.START_LOGMNR",
     Proc::Start,
     {"STARTSCN", "ENDSCN", "STARTTIME", "ENDTIME", "DICTFILENAME", "OPTIONS"}},
    {"DBMS_LOGMNR.END_LOGMNR", Proc::End, {}},
    {"DBMS_LOGMNR_D.BUILD", Proc::Build, {"DICTIONARY_FILENAME", "DICTIONARY_LOCATION", "OPTIONS"}},
};

const std::map<std::string, long long>& constants() {
    // Built once on first use. The entries given as plain numbers are passed through unchanged to
    // whatever reads the options.
    static const std::map<std::string, long long> c = {
        {"DBMS_LOGMNR.NEW", kNew},
        {"DBMS_LOGMNR.ADDFILE", kAddFile},
        {"DBMS_LOGMNR.REMOVEFILE", kRemoveFile},
        {"DBMS_LOGMNR.COMMITTED_DATA_ONLY", kCommittedDataOnly},
        {"DBMS_LOGMNR.DICT_FROM_ONLINE_CATALOG", kDictFromOnlineCatalog},
        {"DBMS_LOGMNR.NO_ROWID_IN_STMT", kNoRowidInStmt},
        {"DBMS_LOGMNR.SKIP_CORRUPTION", 4},
        {"DBMS_LOGMNR.DDL_DICT_TRACKING", 8},
        {"DBMS_LOGMNR.DICT_FROM_REDO_LOGS", 32},
        {"DBMS_LOGMNR.NO_SQL_DELIMITER", 64},
        {"DBMS_LOGMNR.PRINT_PRETTY_SQL", 512},
        {"DBMS_LOGMNR.CONTINUOUS_MINE", 1024},
        {"DBMS_LOGMNR_D.STORE_IN_FLAT_FILE", 1},
        {"DBMS_LOGMNR_D.STORE_IN_REDO_LOGS", 2},
    };
    return c;
}

const Signature* find(const std::string& name) {
    const std::string n = bare(name);
    // A linear scan over the five signatures, done after stripping SYS.; it returns nullptr for
    // any other name.
    for (const auto& s : kProcs)
        if (n == s.name) return &s;
    return nullptr;
}

[[noreturn]] void wrongArguments(const Signature& s, int offset) {
    const std::string n = s.name;
    // The column is offset + 1, and the message drops the package, so DBMS_LOGMNR.ADD_LOGFILE is
    // reported as 'ADD_LOGFILE'.
    throw OraError(6550, "line 1, column " + std::to_string(offset + 1) +
                             ":\nPLS-00306: wrong number or types of arguments in call to '" +
                             n.substr(n.find('.') + 1) + "'",
                   offset);
}

std::string text(const Value& v) {
    // Integer, number, text and date alternatives become text. Any other alternative gives an
    // empty string.
    switch (v.v.index()) {
    case 1:
        return std::to_string(std::get<1>(v.v));
    case 2:
        return numberToText(std::get<2>(v.v));
    case 3:
        return std::get<3>(v.v);
    case 4:
        return dateToStorage(std::get<4>(v.v));
    default:
        return {};
    }
}

long long number(const Value& v) {
    switch (v.v.index()) {
    case 1:
        return std::get<1>(v.v);
    case 2:
        // The C cast truncates toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
        return (long long)std::get<2>(v.v);
    case 3: {
        auto n = textToNumber(std::get<3>(v.v));
        // Text that textToNumber rejects raises ORA-06502 instead of becoming 0.
        if (!n) throw OraError(6502, "PL/SQL: numeric or value error: character to number conversion error");
        return (long long)*n;
    }
    default:
        return 0;
    }
}

// A date argument: a DATE value, or text in the default model DD-MON-RR[RR].
std::string date(const Value& v) {
    // Null gives an empty string. Text already in storage form is accepted as is; otherwise it is
    // parsed with DD-MON-RR.
    if (v.isNull()) return {};
    if (auto* d = std::get_if<DateTime>(&v.v)) return dateToStorage(*d);
    const std::string s = text(v);
    if (auto d = dateFromStorage(s)) return dateToStorage(*d);
    return dateToStorage(parseDate(s, "DD-MON-RR"));
}

} // namespace

bool isSuppliedCall(const std::string& name) { return find(name) != nullptr; }

std::optional<long long> suppliedConstant(const std::string& name) {
    auto it = constants().find(bare(name));
    if (it == constants().end()) return std::nullopt;
    return it->second;
}

void callSupplied(LogMiner& lm, const std::string& name, const std::vector<std::string>& names,
                  const std::vector<Value>& args, int offset) {
    // Dereferenced without a check, so the caller must first have confirmed the name with
    // isSuppliedCall.
    const Signature& s = *find(name);
    // the arguments by parameter, positional first, then named
    std::vector<std::optional<Value>> by(s.params.size());
    // A positional argument fills the slot of its index. A named one fills the slot of its name,
    // matched after converting it to upper case.
    for (size_t i = 0; i < args.size(); ++i) {
        size_t k = i;
        if (i < names.size() && !names[i].empty()) {
            k = s.params.size();
            for (size_t p = 0; p < s.params.size(); ++p)
                if (upperAscii(names[i]) == s.params[p]) k = p;
        }
        // An unknown name, a positional argument past the last parameter, or a slot already filled
        // all give ORA-06550. For example, ADD_LOGFILE('f', logfilename => 'g') fails because slot
        // 0 is taken.
        if (k >= s.params.size() || by[k]) wrongArguments(s, offset);
        by[k] = args[i];
    }
    // An omitted argument becomes a default Value, which number turns into 0 and text into "".
    auto arg = [&](size_t k) { return by[k] ? *by[k] : Value(); };
    switch (s.proc) {
    case Proc::AddLogfile:
        if (!by[0]) wrongArguments(s, offset);
        // Without OPTIONS, the file is added with kAddFile.
        return lm.addLogfile(text(arg(0)), by[1] ? number(arg(1)) : kAddFile, offset);
    case Proc::RemoveLogfile:
        if (!by[0]) wrongArguments(s, offset);
        // Goes through addLogfile with kRemoveFile, so adding and removing share one entry point.
        return lm.addLogfile(text(arg(0)), kRemoveFile, offset);
    case Proc::Start: {
        // Every START_LOGMNR argument is optional. Omitted SCNs and options become 0, and omitted
        // times and file names become empty text.
        StartOptions o;
        o.startScn = number(arg(0));
        o.endScn = number(arg(1));
        o.startTime = date(arg(2));
        o.endTime = date(arg(3));
        o.dictFile = text(arg(4));
        o.options = number(arg(5));
        return lm.start(o, offset);
    }
    case Proc::End:
        return lm.end(offset);
    case Proc::Build:
        // BUILD needs both the file name and the location; OPTIONS may be left out.
        if (!by[0] || !by[1]) wrongArguments(s, offset);
        return lm.build(text(arg(0)), text(arg(1)), offset);
    }
}

} // namespace orv::engine::redo

/*
 * Reads a SQL trace line by line into a Trace. Each PARSING IN CURSOR block creates a statement
 * keyed by its text, user id and depth, or reuses one with the same key when aggregating. Later
 * PARSE, EXEC, FETCH, WAIT and STAT lines add to the statement their cursor points at. Cursor
 * numbers are looked up per session, so a "*** SESSION ID:" line changes which statement later
 * lines reach, and lines for a cursor that was never parsed are skipped.
 */
#include "tkprof_report.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace orv::tkprof {

// Every counter is added, misses included, so totals across calls and across statements are plain
// sums.
CallTotals& CallTotals::operator+=(const CallTotals& o) {
    count += o.count;
    cpu += o.cpu;
    elapsed += o.elapsed;
    disk += o.disk;
    query += o.query;
    current += o.current;
    rows += o.rows;
    misses += o.misses;
    return *this;
}

namespace {

bool startsWith(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}

// The number after "key=" (or "key= ") in a line, 0 when missing.
std::int64_t field(const std::string& line, const std::string& key, std::size_t from = 0) {
    // strtoll stops at the comma that follows the number. A key that never appears as a whole word
    // yields 0; for example, key "e" on ":c=5,e=9,tim=7" gives 9.
    std::size_t at = from;
    while ((at = line.find(key + "=", at)) != std::string::npos) {
        // a whole key: not the tail of a longer one ("e=" inside "time=")
        if (at == 0 || line[at - 1] == ',' || line[at - 1] == ' ' || line[at - 1] == ':') break;
        at += key.size() + 1;
    }
    if (at == std::string::npos) return 0;
    std::size_t p = at + key.size() + 1;
    while (p < line.size() && line[p] == ' ')
        ++p;
    return std::strtoll(line.c_str() + p, nullptr, 10);
}

// The number starts right after "#", and atoi stops at the ":" or blank that follows, so "EXEC
// #3:c=..." gives 3.
int cursorOf(const std::string& line, std::size_t hash) {
    return std::atoi(line.c_str() + hash + 1);
}

// The quoted text after key=' up to the last quote of the line.
std::string quoted(const std::string& line, const char* key) {
    // Cutting at the line's last quote keeps any quotes inside the text. Callers that expect more
    // quoted fields later on the line must cut the result themselves.
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + std::string(key).size();
    const std::size_t to = line.rfind('\'');
    return to > from ? line.substr(from, to - from) : std::string();
}

} // namespace

Trace readTrace(std::istream& in, bool aggregate) {
    Trace t;
    std::map<std::tuple<std::string, int, int>, std::size_t> byText; // text, uid, dep
    std::map<std::pair<std::string, int>, std::size_t> cursors;     // session, cursor#
    std::map<std::size_t, bool> collecting; // STAT lines of a statement's first plan
    // Lines before any SESSION ID line belong to the session "?".
    std::string session = "?";
    std::map<std::string, bool> sessions;
    std::string line;
    auto statementOf = [&](int cursor) -> TracedStatement* {
        auto it = cursors.find({session, cursor});
        return it == cursors.end() ? nullptr : &t.statements[it->second];
    };
    while (std::getline(in, line)) {
        ++t.lines;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (startsWith(line, "*** SESSION ID:(")) {
            // The id is the text from position 16, just after "(", up to the first ")".
            session = line.substr(16, line.find(')') - 16);
            sessions[session] = true;
        } else if (startsWith(line, "PARSING IN CURSOR #")) {
            const int cursor = cursorOf(line, line.find('#'));
            const int dep = int(field(line, "dep")), uid = int(field(line, "uid"));
            std::string text, l;
            bool first = true;
            // The statement text is every following line up to END OF STMT, joined with newlines.
            // If the trace ends first, the text read so far is kept. Each of these lines also
            // counts toward t.lines.
            while (std::getline(in, l)) {
                ++t.lines;
                if (!l.empty() && l.back() == '\r') l.pop_back();
                if (l == "END OF STMT") break;
                if (!first) text += '\n';
                text += l;
                first = false;
            }
            const auto key = std::make_tuple(text, uid, dep);
            // Without aggregate the lookup is skipped, so each parse gets its own statement.
            // byText is still overwritten with the newest index.
            auto known = aggregate ? byText.find(key) : byText.end();
            std::size_t index;
            if (known != byText.end()) {
                index = known->second;
            } else {
                index = t.statements.size();
                TracedStatement s;
                s.text = text;
                s.uid = uid;
                s.dep = dep;
                t.statements.push_back(std::move(s));
                byText[key] = index;
            }
            // A reused cursor number is pointed at the new statement, so later calls on that
            // cursor are added there.
            cursors[{session, cursor}] = index;
        } else if (startsWith(line, "PARSE #") || startsWith(line, "EXEC #") ||
                   startsWith(line, "FETCH #")) {
            // The first letter alone decides the kind; the branch test has already limited the
            // line to these three prefixes.
            const CallKind kind = line[0] == 'P' ? kParse : line[0] == 'E' ? kExecute : kFetch;
            TracedStatement* s = statementOf(cursorOf(line, line.find('#')));
            if (!s) continue;
            // Fields are searched from the ":" on, so the cursor part of the line is skipped. Each
            // line adds one call along with its counters.
            const std::size_t colon = line.find(':');
            CallTotals c;
            c.count = 1;
            c.cpu = field(line, "c", colon);
            c.elapsed = field(line, "e", colon);
            c.disk = field(line, "p", colon);
            c.query = field(line, "cr", colon);
            c.current = field(line, "cu", colon);
            c.misses = field(line, "mis", colon);
            c.rows = field(line, "r", colon);
            s->calls[kind] += c;
        } else if (startsWith(line, "WAIT #")) {
            TracedStatement* s = statementOf(cursorOf(line, line.find('#')));
            if (!s) continue;
            const std::string rest = quoted(line, "nam='");
            // quoted returns everything up to the line's last quote, so the name is cut at its own
            // closing quote.
            const std::string name = rest.substr(0, rest.find('\''));
            WaitTotals& w = s->waits[name];
            const std::int64_t ela = field(line, "ela");
            ++w.times;
            w.total += ela;
            w.max = std::max(w.max, ela);
        } else if (startsWith(line, "STAT #")) {
            const auto it = cursors.find({session, cursorOf(line, line.find('#'))});
            if (it == cursors.end()) continue;
            TracedStatement& s = t.statements[it->second];
            RowSource r;
            r.id = int(field(line, "id"));
            r.parent = int(field(line, "pid"));
            r.count = field(line, "cnt");
            r.operation = quoted(line, "op='");
            // the first execution's plan is shown; later ones repeat it
            if (r.id == 1) collecting[it->second] = s.plan.empty();
            if (collecting[it->second]) s.plan.push_back(r);
        } else if (startsWith(line, "XCTEND")) {
            // A nonzero rlbk counts as a rollback; anything else, including a missing field,
            // counts as a commit.
            if (field(line, "rlbk") != 0)
                ++t.rollbacks;
            else
                ++t.commits;
        }
    }
    // Sessions are added only on SESSION ID lines, so a trace without any such line reports 0
    // sessions.
    t.sessions = int(sessions.size());
    return t;
}

} // namespace orv::tkprof

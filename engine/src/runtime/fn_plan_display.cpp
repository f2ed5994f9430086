// ora_plan_display: the aggregate behind DBMS_XPLAN.DISPLAY. It takes the rows of a plan table,
// keeps the last plan explained (for the statement id asked, if any) and returns its text
// lines as a JSON array, which the query reads through json_each.
#include "runtime/fn_aggregate.h"
#include "runtime/fn_common.h"
#include "runtime/json.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orv::engine::fn {

namespace {

struct PlanRow {
    long long rowid = 0; // place in the table
    std::optional<std::string> statementId;
    long long id = 0;
    std::optional<long long> parent, card, bytes, cost, ioCost;
    std::string operation, options, name;
};

// Aggregate state lives in SQLite's per-group context memory. Its pointers start null, the first
// step allocates them, and planFinal releases them.
struct Rows {
    std::vector<PlanRow>* rows;
    std::string* format;
    std::string* table;
    std::optional<std::string>* statementId;
};

// A NULL column stays empty. Any other value is read as a double and rounded to the nearest whole
// number.
std::optional<long long> planNumber(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return std::nullopt;
    return std::llround(sqlite3_value_double(v));
}

void planStep(sqlite3_context* c, int, sqlite3_value** a) {
    // SQLite zero-fills this memory when it is first requested, so rows is null until the first
    // step. A null h means the allocation failed.
    auto* h = static_cast<Rows*>(sqlite3_aggregate_context(c, sizeof(Rows)));
    if (!h) return sqlite3_result_error_nomem(c);
    GUARD_BEGIN
    if (!h->rows) {
        h->rows = new std::vector<PlanRow>();
        h->format = new std::string(isNull(a[0]) ? "TYPICAL" : str(a[0]));
        h->statementId = new std::optional<std::string>();
        if (!isNull(a[1])) *h->statementId = str(a[1]);
        h->table = new std::string(str(a[2]));
    }
    if (isNull(a[3])) return; // the empty table's one row
    PlanRow r;
    // rowid is the arrival index, which planText uses to tell which rows come after a plan's root.
    r.rowid = (long long)h->rows->size(); // the order they were written in
    if (!isNull(a[4])) r.statementId = str(a[4]);
    r.id = planNumber(a[5]).value_or(0);
    r.parent = planNumber(a[6]);
    r.operation = str(a[7]);
    r.options = str(a[8]);
    r.name = str(a[9]);
    r.card = planNumber(a[10]);
    r.bytes = planNumber(a[11]);
    r.cost = planNumber(a[12]);
    r.ioCost = planNumber(a[13]);
    h->rows->push_back(std::move(r));
    GUARD_END
}

// Rows and bytes as the plan shows them: five characters at most, then K, M, G ...
std::string quantity(long long v) {
    // Each pass divides by 1000 and rounds until the text fits five characters: 123456 gives 123K,
    // and 999999 gives 1000K.
    static const char* const units = "KMGTPE";
    std::string s = std::to_string(v);
    if (s.size() <= 5) return s;
    double d = double(v);
    for (const char* u = units; *u; ++u) {
        d /= 1000;
        s = std::to_string(std::llround(d)) + *u;
        if (s.size() <= 5) return s;
    }
    return s;
}

std::string pad(const std::string& s, size_t w, bool right) {
    if (s.size() >= w) return s;
    return right ? std::string(w - s.size(), ' ') + s : s + std::string(w - s.size(), ' ');
}

// The FNV-1a hash of the plan's shape: the same plan always gets the same value.
unsigned long planHash(const std::vector<const PlanRow*>& plan) {
    // These are the 32-bit FNV-1a offset basis and prime. Each field is hashed with a '|' after
    // it, so field boundaries change the hash.
    std::uint32_t h = 2166136261u;
    for (const PlanRow* r : plan)
        for (const std::string& s : {std::to_string(r->id), r->operation, r->options, r->name})
            for (unsigned char ch : s + '|') {
                h ^= ch;
                h *= 16777619u;
            }
    return h;
}

struct Format {
    bool rows = true, bytes = true, cost = true;
};

// Words are split on blanks and commas, upper-cased and applied in order, so later words win:
// "BASIC +COST" shows only the cost. A leading '-' turns an item off, '+' or no sign turns it on,
// and unknown words change nothing.
Format parseFormat(const std::string& text) {
    std::string up;
    for (char ch : text)
        up += char(std::toupper(static_cast<unsigned char>(ch)));
    Format f;
    size_t i = 0;
    auto word = [&]() {
        while (i < up.size() && (up[i] == ' ' || up[i] == ','))
            ++i;
        const size_t b = i;
        while (i < up.size() && up[i] != ' ' && up[i] != ',')
            ++i;
        return up.substr(b, i - b);
    };
    for (std::string w = word(); !w.empty(); w = word()) {
        const bool on = w[0] != '-';
        const std::string item = w[0] == '-' || w[0] == '+' ? w.substr(1) : w;
        if (item == "BASIC")
            f = {false, false, false};
        else if (item == "ROWS")
            f.rows = on;
        else if (item == "BYTES")
            f.bytes = on;
        else if (item == "COST")
            f.cost = on;
        // TYPICAL, SERIAL and ALL show the same columns here
    }
    return f;
}

std::vector<std::optional<std::string>> planText(const Rows& h) {
    std::vector<PlanRow>& all = *h.rows;
    std::sort(all.begin(), all.end(),
              [](const PlanRow& a, const PlanRow& b) { return a.rowid < b.rowid; });
    const auto& wanted = *h.statementId;
    // With no statement id asked for, every row matches.
    auto matches = [&](const PlanRow& r) { return !wanted || r.statementId == wanted; };
    // the last plan explained: from its last ID 0 row on, rows of the same statement id
    const PlanRow* root = nullptr;
    // The last ID 0 row wins, so a table holding several explained plans shows the newest.
    for (const PlanRow& r : all)
        if (r.id == 0 && matches(r)) root = &r;
    std::vector<std::optional<std::string>> out;
    if (!root) {
        out.push_back(wanted ? "Error: cannot fetch plan for statement_id '" + *wanted + "'"
                             : "Error: cannot fetch last explain plan from " + *h.table);
        return out;
    }
    std::vector<const PlanRow*> plan;
    std::map<long long, const PlanRow*> byId;
    for (const PlanRow& r : all)
        if (r.rowid >= root->rowid && r.statementId == root->statementId && !byId.count(r.id)) {
            plan.push_back(&r);
            byId[r.id] = &r;
        }
    // Rows are shown in ID order, not in the order they were written.
    std::sort(plan.begin(), plan.end(),
              [](const PlanRow* a, const PlanRow* b) { return a->id < b->id; });
    const Format f = parseFormat(*h.format);
    auto depthOf = [&](const PlanRow* r) {
        size_t d = 0;
        // Depth counts the parent links that lead to known rows. An unknown parent ends the walk,
        // and the cap at plan.size() stops a cycle of parents from looping forever.
        while (r->parent && d < plan.size()) {
            auto p = byId.find(*r->parent);
            if (p == byId.end()) break;
            r = p->second;
            ++d;
        }
        return d;
    };
    struct Col {
        Col(std::string h, bool r, bool blank = true) : head(std::move(h)), right(r), trailingBlank(blank) {}
        std::string head;
        bool right;
        bool trailingBlank; // Operation and Cost end at the bar
        std::vector<std::string> cells;
        size_t width = 0;
    };
    std::vector<Col> cols;
    Col id{"Id", true}, op{"Operation", false}, name{"Name", false};
    Col rows{"Rows", true}, bytes{"Bytes", true}, cost{"Cost (%CPU)", true, false};
    op.trailingBlank = false;
    bool anyRows = false, anyBytes = false, anyCost = false;
    for (const PlanRow* r : plan) {
        id.cells.push_back(std::to_string(r->id));
        op.cells.push_back(std::string(depthOf(r), ' ') + r->operation +
                           (r->options.empty() ? "" : " " + r->options));
        name.cells.push_back(r->name);
        rows.cells.push_back(r->card ? quantity(*r->card) : "");
        bytes.cells.push_back(r->bytes ? quantity(*r->bytes) : "");
        std::string k;
        if (r->cost) {
            // The CPU share is the non-I/O part of the cost, in percent: cost 4 with I/O cost 3
            // gives 25. It is 0 when there is no I/O cost or the cost is 0.
            const long long cpu =
                r->ioCost && *r->cost > 0
                    ? std::llround(double(*r->cost - *r->ioCost) * 100.0 / double(*r->cost))
                    : 0;
            // The cost is right-aligned in 5 characters and the percent in 6, giving "    4
            // (25)", the 11-character floor of this column.
            k = pad(quantity(*r->cost), 5, true) + pad("(" + std::to_string(cpu) + ")", 6, true);
        }
        cost.cells.push_back(k);
        anyRows |= bool(r->card);
        anyBytes |= bool(r->bytes);
        anyCost |= bool(r->cost);
    }
    cols.push_back(std::move(id));
    cols.push_back(std::move(op));
    cols.push_back(std::move(name));
    // An optional column appears only when the format allows it and at least one row has a value
    // for it.
    if (f.rows && anyRows) cols.push_back(std::move(rows));
    if (f.bytes && anyBytes) cols.push_back(std::move(bytes));
    if (f.cost && anyCost) cols.push_back(std::move(cost));
    // Id: a marker place and three digits; Operation: no blank after the longest; others
    // a blank on each side
    const size_t minWidth[] = {3, 9, 4, 5, 5, 11};
    for (size_t k = 0; k < cols.size(); ++k) {
        Col& c = cols[k];
        // The minimum width is chosen by the column's position in cols, and the heading's length
        // is a floor too.
        c.width = std::max(c.head.size(), minWidth[std::min<size_t>(k, 5)]);
        // Id is reset to 3 so that only its cells can widen it. Its header cell " Id  " has a
        // fixed width of 5, which matches a cell of up to three digits.
        if (k == 0) c.width = 3;
        for (const auto& s : c.cells)
            c.width = std::max(c.width, s.size());
    }
    auto line = [&](auto cell) {
        std::string s = "|";
        for (size_t k = 0; k < cols.size(); ++k)
            s += cell(k) + "|";
        return s;
    };
    const std::string header = line([&](size_t k) {
        const Col& c = cols[k];
        if (k == 0) return std::string(" Id  ");
        return " " + pad(c.head, c.width, false) + (c.trailingBlank ? " " : "");
    });
    const std::string rule(header.size(), '-');
    out.push_back("Plan hash value: " + std::to_string(planHash(plan)));
    // The null entry becomes a JSON null, a blank line between the hash and the table.
    out.push_back(std::nullopt);
    out.push_back(rule);
    out.push_back(header);
    out.push_back(rule);
    for (size_t i = 0; i < plan.size(); ++i)
        out.push_back(line([&](size_t k) {
            const Col& c = cols[k];
            return " " + pad(c.cells[i], c.width, c.right) + (c.trailingBlank ? " " : "");
        }));
    out.push_back(rule);
    return out;
}

void planFinal(sqlite3_context* c) {
    // With size 0 SQLite returns null when no step ran, and the result is then an empty array.
    auto* h = static_cast<Rows*>(sqlite3_aggregate_context(c, 0));
    // Ownership is taken before anything else, so the state is freed when planFinal returns. The
    // context is then cleared so that it points to nothing freed.
    std::unique_ptr<std::vector<PlanRow>> rows(h ? h->rows : nullptr);
    std::unique_ptr<std::string> format(h ? h->format : nullptr), table(h ? h->table : nullptr);
    std::unique_ptr<std::optional<std::string>> sid(h ? h->statementId : nullptr);
    if (h) *h = Rows{};
    GUARD_BEGIN
    std::vector<std::optional<std::string>> lines;
    if (rows) lines = planText(Rows{rows.get(), format.get(), table.get(), sid.get()});
    std::string json = "[";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) json += ',';
        if (lines[i])
            jsonString(json, *lines[i]);
        else
            json += "null";
    }
    json += ']';
    setText(c, json);
    GUARD_END
}

} // namespace

void registerPlanDisplay(sqlite3* db) {
    // It takes fourteen arguments: the format, the statement id and the table name, then the plan
    // table's columns in a[3] to a[13].
    sqlite3_create_function_v2(db, "ora_plan_display", 14, SQLITE_UTF8, nullptr, nullptr,
                               planStep, planFinal, nullptr);
}

} // namespace orv::engine::fn

// The dictionary's registry: every family's views, with the keyed and lookup forms of the views
// driven by one catalog table, found by name.
#include "dictionary/views.h"

#include <map>

namespace orv::engine {

namespace dict {

const char* const kVisible =
    "(o.owner = ora_uid() OR EXISTS (SELECT 1 FROM temp.orv_session_privs p WHERE p.name IN "
    "('SELECT ANY TABLE','SYSDBA')) OR EXISTS (SELECT 1 FROM orv_objauth a WHERE a.obj = o.id AND "
    "a.grantee IN (SELECT id FROM temp.orv_session_ids)))";

std::string build(const std::vector<DictColumn>& cols, const std::string& from,
                  const std::string& where) {
    std::string s = "SELECT ";
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) s += ", ";
        s += cols[i].expr + " AS \"" + cols[i].name + "\"";
    }
    if (!from.empty()) s += " FROM " + from;
    if (!where.empty()) s += " WHERE " + where;
    return s;
}

void add(std::vector<DictView>& out, const std::string& name, DictAccess access,
         std::vector<DictColumn> cols, const std::string& from, const std::string& where,
         bool publicSynonym) {
    DictView v;
    v.name = name;
    v.access = access;
    v.sql = build(cols, from, where);
    v.from = from;
    v.where = where;
    v.columns = std::move(cols);
    v.publicSynonym = publicSynonym;
    out.push_back(std::move(v));
}

void family(std::vector<DictView>& out, const std::string& base, std::vector<DictColumn> cols,
            const std::string& from, const std::string& where, const std::string& visible) {
    auto both = [&](const std::string& extra) {
        if (where.empty()) return extra;
        if (extra.empty()) return where;
        return "(" + where + ") AND " + extra;
    };
    add(out, "DBA_" + base, DictAccess::Dictionary, cols, from, both(""));
    add(out, "ALL_" + base, DictAccess::Public, cols, from, both(visible));
    std::vector<DictColumn> userCols(cols.begin() + 1, cols.end());
    add(out, "USER_" + base, DictAccess::Public, userCols, from, both("o.owner = ora_uid()"));
}

std::string objectFrom() {
    return "orv_obj o JOIN orv_user ou ON ou.id = o.owner";
}

std::string indexFrom() {
    return "orv_ind i JOIN orv_obj o ON o.id = i.obj JOIN orv_user ou ON ou.id = o.owner JOIN "
           "orv_obj t ON t.id = i.tab JOIN orv_user tu ON tu.id = t.owner";
}

std::string indexVisible() {
    std::string tableVisible = kVisible;
    for (size_t p = 0; (p = tableVisible.find("o.", p)) != std::string::npos; p += 2)
        tableVisible[p] = 't';
    return "(o.owner = ora_uid() OR " + tableVisible + ")";
}

std::string indexKeys() {
    return "(SELECT pi.obj, k.pos, k.name FROM orv_pindex pi JOIN orv_ind ki ON ki.obj = pi.obj "
           "JOIN orv_partkey k ON k.obj = ki.tab WHERE pi.locality = 'LOCAL' UNION ALL SELECT obj, "
           "pos, name FROM orv_ipartkey)";
}

std::vector<DictColumn> columnList(std::initializer_list<std::vector<DictColumn>> lists) {
    std::vector<DictColumn> out;
    for (const auto& l : lists)
        out.insert(out.end(), l.begin(), l.end());
    return out;
}

std::string partitionAttribute(const std::string& col, const std::string& def) {
    return "coalesce(s." + col + ", g." + col + (def.empty() ? "" : ", " + def) + ")";
}

std::vector<DictColumn> partitionColumns() {
    return {{"COMPOSITE", CT::Varchar2, 3, "'NO'"},
            {"PARTITION_NAME", CT::Varchar2, 30, "p.name"},
            {"SUBPARTITION_COUNT", CT::Number, 22, "0"},
            {"HIGH_VALUE", CT::Long, 0, "p.high_value"},
            {"HIGH_VALUE_LENGTH", CT::Number, 22, "coalesce(length(p.high_value), 0)"},
            {"PARTITION_POSITION", CT::Number, 22, "p.pos"}};
}

std::vector<DictColumn> partitionStorageColumns() {
    const auto attr = partitionAttribute;
    return {
        {"INITIAL_EXTENT", CT::Number, 22, attr("initial_extent", "65536")},
        {"NEXT_EXTENT", CT::Number, 22, attr("next_extent", "")},
        {"MIN_EXTENT", CT::Number, 22, attr("min_extents", "1")},
        {"MAX_EXTENT", CT::Number, 22, attr("max_extents", "2147483645")},
        {"PCT_INCREASE", CT::Number, 22, attr("pct_increase", "")},
        {"FREELISTS", CT::Number, 22, attr("freelists", "")},
        {"FREELIST_GROUPS", CT::Number, 22, attr("freelist_groups", "")},
        {"LOGGING", CT::Varchar2, 7,
         "CASE " + attr("logging", "'Y'") + " WHEN 'N' THEN 'NO' ELSE 'YES' END"},
        {"COMPRESSION", CT::Varchar2, 8,
         "CASE WHEN " + attr("compress", "0") + " > 0 THEN 'ENABLED' ELSE 'DISABLED' END"},
    };
}

} // namespace dict

namespace {

using dict::build;
using dict::CT;

// Views with one row per row of their first table, every other table joined by its key, get
// the keyed and lookup forms an outer join reads them through.
void addKeyedForms(std::vector<DictView>& v) {
    // alias and table of the driving one
    const std::map<std::string, std::pair<std::string, std::string>> drives = {
        {"TABLES", {"o", "orv_obj"}},
        {"TAB_COLUMNS", {"c", "orv_col"}},
        {"CONSTRAINTS", {"k", "orv_con"}},
        {"CONS_COLUMNS", {"cc", "orv_ccol"}},
        {"INDEXES", {"i", "orv_ind"}},
        {"IND_COLUMNS", {"c", "orv_icol"}},
        {"IND_EXPRESSIONS", {"x", "orv_iexpr"}},
        {"PART_TABLES", {"g", "orv_seg"}},
        {"TAB_COMMENTS", {"o", "orv_obj"}},
        {"COL_COMMENTS", {"c", "orv_col"}},
    };
    for (auto& view : v) {
        const auto us = view.name.find('_');
        if (us == std::string::npos) continue;
        const std::string prefix = view.name.substr(0, us);
        if (prefix != "DBA" && prefix != "ALL" && prefix != "USER") continue;
        auto d = drives.find(view.name.substr(us + 1));
        if (d == drives.end()) continue;
        const std::string& alias = d->second.first;
        std::vector<DictColumn> keyed = view.columns;
        keyed.push_back({"orv_rid", CT::Number, 22, alias + ".rowid"});
        view.keyedSql = build(keyed, view.from, view.where);
        std::string l = "SELECT ";
        for (const auto& c : view.columns)
            l += "(SELECT " + c.expr + " FROM " + view.from + " WHERE " + alias +
                 ".rowid = orv_d.rowid) AS \"" + c.name + "\", ";
        view.lookupSql = l + "orv_d.rowid AS orv_rid FROM " + d->second.second + " orv_d";
    }
}

std::vector<DictView> makeViews() {
    using AddFamily = void (*)(std::vector<DictView>&);
    static constexpr AddFamily kFamilies[] = {
        dict::instanceViews,   dict::accountViews,        dict::privilegeViews,
        dict::tablespaceViews, dict::objectViews,         dict::tableViews,
        dict::columnViews,     dict::tablePartitionViews, dict::constraintViews,
        dict::indexViews,      dict::indexPartitionViews, dict::indexStatsViews,
        dict::dependencyViews, dict::codeViews,           dict::fileViews,
        dict::segmentViews,    dict::sessionViews,        dict::redoViews, dict::memoryViews,
        dict::nlsViews,        dict::mviewViews,          dict::typeViews,
        // last: the list of every other view
        dict::dictionaryListViews,
    };
    std::vector<DictView> v;
    for (AddFamily f : kFamilies)
        f(v);
    addKeyedForms(v);
    return v;
}

} // namespace

const std::vector<DictView>& dictViews() {
    static const std::vector<DictView> views = makeViews();
    return views;
}

const DictView* findDictView(const std::string& name) {
    static const std::map<std::string, const DictView*> index = [] {
        std::map<std::string, const DictView*> m;
        for (const auto& v : dictViews())
            m[v.name] = &v;
        return m;
    }();
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

} // namespace orv::engine

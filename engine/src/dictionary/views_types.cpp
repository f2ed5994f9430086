// Dictionary views of object and collection types: {DBA,ALL,USER}_TYPES, _COLL_TYPES and
// _TYPE_ATTRS.
#include "dictionary/views.h"

namespace orv::engine::dict {

// Each family call is given a view name suffix, a list of columns (name, type, width and the SQL
// expression that fills it), a FROM clause and, for COLL_TYPES, a filter. Columns whose expression
// is a literal or NULL have no stored data behind them, so every type reports 0 methods, final,
// instantiable and no supertype.
void typeViews(std::vector<DictView>& v) {
    // Joins each type row to its object, for the name and owner id, and then to the owning user,
    // for the owner's name; TYPES and COLL_TYPES use this join, while TYPE_ATTRS starts from the
    // attribute rows instead.
    const std::string from =
        "orv_type y JOIN orv_obj o ON o.id = y.obj JOIN orv_user ou ON ou.id = o.owner";
    // printf('%032X', o.id) pads the object id to 32 upper-case hex digits before ora_hextoraw, so
    // id 255 gives 30 zeros followed by FF. ATTRIBUTES is a correlated count over orv_type_attr,
    // which gives 0 for a type with no attribute rows.
    family(v, "TYPES",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TYPE_NAME", CT::Varchar2, 30, "o.name"},
            {"TYPE_OID", CT::Raw, 16, "ora_hextoraw(printf('%032X', o.id))"},
            {"TYPECODE", CT::Varchar2, 30, "y.typecode"},
            {"ATTRIBUTES", CT::Number, 22,
             "(SELECT count(*) FROM orv_type_attr a WHERE a.obj = y.obj)"},
            {"METHODS", CT::Number, 22, "0"},
            {"PREDEFINED", CT::Varchar2, 3, "'NO'"},
            {"INCOMPLETE", CT::Varchar2, 3, "'NO'"},
            {"FINAL", CT::Varchar2, 3, "'YES'"},
            {"INSTANTIABLE", CT::Varchar2, 3, "'YES'"},
            {"SUPERTYPE_OWNER", CT::Varchar2, 30, "NULL"},
            {"SUPERTYPE_NAME", CT::Varchar2, 30, "NULL"},
            {"LOCAL_ATTRIBUTES", CT::Number, 22, "NULL"},
            {"LOCAL_METHODS", CT::Number, 22, "NULL"},
            {"TYPEID", CT::Raw, 16, "NULL"}},
           from);
    // Only rows with typecode 'COLLECTION' are listed. CHARACTER_SET_NAME is 'CHAR_CS' only for
    // VARCHAR2, CHAR and CLOB elements; the CASE has no ELSE, so any other element type gets NULL.
    family(v, "COLL_TYPES",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TYPE_NAME", CT::Varchar2, 30, "o.name"},
            {"COLL_TYPE", CT::Varchar2, 30, "y.coll_type"},
            {"UPPER_BOUND", CT::Number, 22, "y.upper_bound"},
            {"ELEM_TYPE_MOD", CT::Varchar2, 7, "NULL"},
            {"ELEM_TYPE_OWNER", CT::Varchar2, 30, "y.elem_type_owner"},
            {"ELEM_TYPE_NAME", CT::Varchar2, 30, "y.elem_type"},
            {"LENGTH", CT::Number, 22, "y.length"},
            {"PRECISION", CT::Number, 22, "y.precision"},
            {"SCALE", CT::Number, 22, "y.scale"},
            {"CHARACTER_SET_NAME", CT::Varchar2, 44,
             "CASE WHEN y.elem_type IN ('VARCHAR2','CHAR','CLOB') THEN 'CHAR_CS' END"},
            {"ELEM_STORAGE", CT::Varchar2, 7, "NULL"},
            {"NULLS_STORED", CT::Varchar2, 3, "'YES'"}},
           from, "y.typecode = 'COLLECTION'");
    // One row per orv_type_attr row, joined directly to its object and owner, with ATTR_NO taken
    // from the stored position.
    family(v, "TYPE_ATTRS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TYPE_NAME", CT::Varchar2, 30, "o.name"},
            {"ATTR_NAME", CT::Varchar2, 30, "a.name"},
            {"ATTR_TYPE_MOD", CT::Varchar2, 7, "NULL"},
            {"ATTR_TYPE_OWNER", CT::Varchar2, 30, "a.type_owner"},
            {"ATTR_TYPE_NAME", CT::Varchar2, 30, "a.type"},
            {"LENGTH", CT::Number, 22, "a.length"},
            {"PRECISION", CT::Number, 22, "a.precision"},
            {"SCALE", CT::Number, 22, "a.scale"},
            {"CHARACTER_SET_NAME", CT::Varchar2, 44,
             "CASE WHEN a.type IN ('VARCHAR2','CHAR','CLOB') THEN 'CHAR_CS' END"},
            {"ATTR_NO", CT::Number, 22, "a.pos"},
            {"INHERITED", CT::Varchar2, 3, "'NO'"}},
           "orv_type_attr a JOIN orv_obj o ON o.id = a.obj JOIN orv_user ou ON ou.id = o.owner");
}

} // namespace orv::engine::dict

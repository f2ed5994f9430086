// Dictionary views of schema objects as a whole: OBJECTS, SYNONYMS, SEQUENCES, and what views
// and stored code depend on (VIEWS, DEPENDENCIES).
#include "dictionary/views.h"

namespace orv::engine::dict {

void objectViews(std::vector<DictView>& v) {
    const std::string objFrom = objectFrom();
    const std::vector<DictColumn> cols = {
        {"OWNER", CT::Varchar2, 30, "ou.name"},
        {"OBJECT_NAME", CT::Varchar2, 128, "o.name"},
        {"SUBOBJECT_NAME", CT::Varchar2, 30, "o.subname"},
        {"OBJECT_ID", CT::Number, 22, "o.object_id"},
        {"DATA_OBJECT_ID", CT::Number, 22, "CASE WHEN o.storage IS NOT NULL THEN o.object_id END"},
        {"OBJECT_TYPE", CT::Varchar2, 19, "o.type"},
        {"CREATED", CT::Date, 7, "o.created"},
        {"LAST_DDL_TIME", CT::Date, 7, "o.last_ddl"},
        {"TIMESTAMP", CT::Varchar2, 19, "replace(o.last_ddl, ' ', ':')"},
        {"STATUS", CT::Varchar2, 7, "o.status"},
        {"TEMPORARY", CT::Varchar2, 1,
         "CASE WHEN o.type = 'TABLE' AND EXISTS (SELECT 1 FROM orv_seg g WHERE g.obj = o.id "
         "AND g.temporary = 'Y') THEN 'Y' ELSE 'N' END"},
        {"GENERATED", CT::Varchar2, 1, "'N'"},
        {"SECONDARY", CT::Varchar2, 1, "'N'"}};
    // Partitions are objects of their own (SUBOBJECT_NAME), listed after every whole object so
    // that the table or index comes first among the rows of one name; o.id stays the table's or
    // index's, for the visibility check.
    // DBA_ and ALL_ also list SYS's own objects (the dictionary's views, the supplied packages
    // and their PUBLIC synonyms: dictionary/sysobjects.h); o.access says who sees those
    const std::string catalogRows =
        "SELECT id, id AS object_id, owner, name, NULL AS subname, type, created, last_ddl, "
        "status, storage, NULL AS access FROM orv_obj UNION ALL SELECT t.id, p.id, t.owner, "
        "t.name, p.name, 'TABLE PARTITION', t.created, t.last_ddl, 'VALID', 'P', NULL FROM "
        "orv_part p JOIN orv_obj t ON t.id = p.obj UNION ALL SELECT i.id, p.id, i.owner, i.name, "
        "p.name, 'INDEX PARTITION', i.created, i.last_ddl, 'VALID', 'P', NULL FROM orv_ipart p "
        "JOIN orv_obj i ON i.id = p.obj";
    const std::string sysRows =
        "SELECT s.id, s.id, s.owner, s.name, NULL, s.type, c.ctime, c.ctime, 'VALID', NULL, "
        "s.access FROM temp.orv_sysobj s, (SELECT ctime FROM orv_user WHERE id = 0) c";
    const std::string owners = ") o JOIN orv_user ou ON ou.id = o.owner";
    const std::string withSys = "(" + catalogRows + " UNION ALL " + sysRows + owners;
    const std::string visible =
        std::string("(o.owner = 1 OR o.owner = ora_uid() OR (o.access IS NULL AND ") + kVisible +
        ") OR o.access = 0 OR (o.access = 1 AND EXISTS (SELECT 1 FROM temp.orv_session_privs p "
        "WHERE p.name IN ('SELECT ANY DICTIONARY','SELECT_CATALOG_ROLE','SYSDBA'))) OR "
        "(o.access = 2 AND EXISTS (SELECT 1 FROM temp.orv_session_privs p WHERE p.name IN "
        "('EXECUTE ANY PROCEDURE','CREATE ANY PROCEDURE','SYSDBA'))))";
    add(v, "DBA_OBJECTS", D, cols, withSys);
    add(v, "ALL_OBJECTS", P, cols, withSys, visible);
    add(v, "USER_OBJECTS", P, std::vector<DictColumn>(cols.begin() + 1, cols.end()),
        "(" + catalogRows + owners, "o.owner = ora_uid()");
    // public synonyms belong to PUBLIC and everyone sees them
    family(v, "SYNONYMS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"SYNONYM_NAME", CT::Varchar2, 30, "o.name"},
            {"TABLE_OWNER", CT::Varchar2, 30, "y.table_owner"},
            {"TABLE_NAME", CT::Varchar2, 30, "y.table_name"},
            {"DB_LINK", CT::Varchar2, 128, "NULL"}},
           objFrom + " JOIN orv_syn y ON y.obj = o.id", "",
           std::string("(o.owner = 1 OR ") + kVisible + ")");
    family(v, "SEQUENCES",
           {{"SEQUENCE_OWNER", CT::Varchar2, 30, "ou.name"},
            {"SEQUENCE_NAME", CT::Varchar2, 30, "o.name"},
            {"MIN_VALUE", CT::Number, 22, "q.min_value"},
            {"MAX_VALUE", CT::Number, 22, "q.max_value"},
            {"INCREMENT_BY", CT::Number, 22, "q.increment"},
            {"CYCLE_FLAG", CT::Varchar2, 1, "CASE q.cycle WHEN 1 THEN 'Y' ELSE 'N' END"},
            {"ORDER_FLAG", CT::Varchar2, 1, "CASE q.ord WHEN 1 THEN 'Y' ELSE 'N' END"},
            {"CACHE_SIZE", CT::Number, 22, "q.cache"},
            {"LAST_NUMBER", CT::Number, 22, "q.next_value"}},
           "orv_seq q JOIN orv_obj o ON o.id = q.obj JOIN orv_user ou ON ou.id = o.owner");
    // directories (SYS owns them): ALL_ lists those the session holds a right on, or all of
    // them with CREATE or DROP ANY DIRECTORY
    const std::vector<DictColumn> dirs = {{"OWNER", CT::Varchar2, 30, "'SYS'"},
                                          {"DIRECTORY_NAME", CT::Varchar2, 30, "o.name"},
                                          {"DIRECTORY_PATH", CT::Varchar2, 4000, "d.path"}};
    const std::string dirFrom = "orv_dir d JOIN orv_obj o ON o.id = d.obj";
    add(v, "DBA_DIRECTORIES", D, dirs, dirFrom);
    add(v, "ALL_DIRECTORIES", P, dirs, dirFrom,
        "EXISTS (SELECT 1 FROM temp.orv_session_privs p WHERE p.name IN ('SYSDBA', "
        "'CREATE ANY DIRECTORY', 'DROP ANY DIRECTORY')) OR EXISTS (SELECT 1 FROM orv_objauth a "
        "WHERE a.obj = o.id AND a.grantee IN (SELECT id FROM temp.orv_session_ids))");
}

void dependencyViews(std::vector<DictView>& v) {
    // USER_IND_COLUMNS has no owner column of the index but keeps the table's
    family(v, "VIEWS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"VIEW_NAME", CT::Varchar2, 30, "o.name"},
            {"TEXT_LENGTH", CT::Number, 22, "length(w.text)"},
            {"TEXT", CT::Long, 0, "w.text"},
            {"TYPE_TEXT_LENGTH", CT::Number, 22, "NULL"},
            {"TYPE_TEXT", CT::Varchar2, 4000, "NULL"},
            {"OID_TEXT_LENGTH", CT::Number, 22, "NULL"},
            {"OID_TEXT", CT::Varchar2, 4000, "NULL"},
            {"VIEW_TYPE_OWNER", CT::Varchar2, 30, "NULL"},
            {"VIEW_TYPE", CT::Varchar2, 30, "NULL"},
            {"SUPERVIEW_NAME", CT::Varchar2, 30, "NULL"}},
           "orv_view w JOIN orv_obj o ON o.id = w.obj JOIN orv_user ou ON ou.id = o.owner");
    // what views and stored code name; the dictionary's own views are SYS's
    family(v, "DEPENDENCIES",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"NAME", CT::Varchar2, 30, "o.name"},
            {"TYPE", CT::Varchar2, 17, "o.type"},
            {"REFERENCED_OWNER", CT::Varchar2, 30, "coalesce(ru.name, d.ref_owner)"},
            {"REFERENCED_NAME", CT::Varchar2, 64, "coalesce(r.name, d.ref_name)"},
            {"REFERENCED_TYPE", CT::Varchar2, 17, "coalesce(r.type, d.ref_type)"},
            {"REFERENCED_LINK_NAME", CT::Varchar2, 128, "NULL"},
            {"DEPENDENCY_TYPE", CT::Varchar2, 4, "'HARD'"}},
           "orv_dep d JOIN orv_obj o ON o.id = d.obj JOIN orv_user ou ON ou.id = o.owner LEFT "
           "JOIN orv_obj r ON r.id = d.ref_obj LEFT JOIN orv_user ru ON ru.id = r.owner",
           "d.ref_obj IS NULL OR r.id IS NOT NULL");
}

} // namespace orv::engine::dict

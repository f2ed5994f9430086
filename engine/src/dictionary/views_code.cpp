// Dictionary views of stored code: TRIGGERS, SOURCE, ARGUMENTS, ERRORS.
#include "dictionary/views.h"

namespace orv::engine::dict {

void codeViews(std::vector<DictView>& v) {
    const std::string objFrom = objectFrom();
    family(v, "TRIGGERS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TRIGGER_NAME", CT::Varchar2, 30, "o.name"},
            {"TRIGGER_TYPE", CT::Varchar2, 16, "g.trigger_type"},
            {"TRIGGERING_EVENT", CT::Varchar2, 227, "g.event"},
            {"TABLE_OWNER", CT::Varchar2, 30, "coalesce(bu.name, ou.name)"},
            {"BASE_OBJECT_TYPE", CT::Varchar2, 16, "g.base_type"},
            {"TABLE_NAME", CT::Varchar2, 30, "b.name"},
            {"COLUMN_NAME", CT::Varchar2, 4000, "NULL"},
            {"REFERENCING_NAMES", CT::Varchar2, 128, "g.referencing"},
            {"WHEN_CLAUSE", CT::Varchar2, 4000, "g.when_clause"},
            {"STATUS", CT::Varchar2, 8, "g.status"},
            {"DESCRIPTION", CT::Varchar2, 4000, "g.description"},
            {"ACTION_TYPE", CT::Varchar2, 11, "g.action_type"},
            {"TRIGGER_BODY", CT::Long, 0, "g.body"}},
           objFrom + " JOIN orv_trigger g ON g.obj = o.id LEFT JOIN orv_obj b ON b.id = g.tab "
                     "LEFT JOIN orv_user bu ON bu.id = b.owner");
    family(v, "SOURCE",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"NAME", CT::Varchar2, 30, "o.name"},
            {"TYPE", CT::Varchar2, 12, "o.type"},
            {"LINE", CT::Number, 22, "sl.line"},
            {"TEXT", CT::Varchar2, 4000, "sl.text"}},
           objFrom + " JOIN orv_source sl ON sl.obj = o.id");
    // standalone units are their own OBJECT_NAME; package members name the package
    family(v, "ARGUMENTS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"OBJECT_NAME", CT::Varchar2, 30, "ar.subprogram"},
            {"PACKAGE_NAME", CT::Varchar2, 30, "CASE o.type WHEN 'PACKAGE' THEN o.name END"},
            {"OBJECT_ID", CT::Number, 22, "o.id"},
            {"OVERLOAD", CT::Varchar2, 40, "CAST(ar.overload AS TEXT)"},
            {"ARGUMENT_NAME", CT::Varchar2, 30, "ar.name"},
            {"POSITION", CT::Number, 22, "ar.position"},
            {"SEQUENCE", CT::Number, 22, "ar.sequence"},
            {"DATA_LEVEL", CT::Number, 22, "0"},
            {"DATA_TYPE", CT::Varchar2, 30, "ar.data_type"},
            {"DEFAULT_VALUE", CT::Long, 0, "ar.default_value"},
            {"DEFAULT_LENGTH", CT::Number, 22, "length(ar.default_value)"},
            {"IN_OUT", CT::Varchar2, 9, "ar.in_out"},
            {"DATA_LENGTH", CT::Number, 22, "NULL"},
            {"DATA_PRECISION", CT::Number, 22, "NULL"},
            {"DATA_SCALE", CT::Number, 22, "NULL"},
            {"RADIX", CT::Number, 22, "NULL"},
            {"CHARACTER_SET_NAME", CT::Varchar2, 44,
             "CASE WHEN ar.data_type IN ('VARCHAR2','CHAR','CLOB') THEN 'CHAR_CS' "
             "WHEN ar.data_type IN ('NVARCHAR2','NCHAR','NCLOB') THEN 'NCHAR_CS' END"},
            {"TYPE_OWNER", CT::Varchar2, 30, "NULL"},
            {"TYPE_NAME", CT::Varchar2, 30, "NULL"},
            {"TYPE_SUBNAME", CT::Varchar2, 30, "NULL"},
            {"TYPE_LINK", CT::Varchar2, 128, "NULL"},
            {"PLS_TYPE", CT::Varchar2, 30, "ar.pls_type"},
            {"CHAR_LENGTH", CT::Number, 22, "0"},
            {"CHAR_USED", CT::Varchar2, 1, "NULL"}},
           objFrom + " JOIN orv_arg ar ON ar.obj = o.id");
    // the errors of each unit's last compile, in the order the compiler found them
    family(v, "ERRORS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"NAME", CT::Varchar2, 30, "o.name"},
            {"TYPE", CT::Varchar2, 12, "o.type"},
            {"SEQUENCE", CT::Number, 22, "er.seq"},
            {"LINE", CT::Number, 22, "er.line"},
            {"POSITION", CT::Number, 22, "er.position"},
            {"TEXT", CT::Varchar2, 4000, "er.text"},
            {"ATTRIBUTE", CT::Varchar2, 9, "er.attribute"},
            {"MESSAGE_NUMBER", CT::Number, 22, "er.message_number"}},
           objFrom + " JOIN orv_error er ON er.obj = o.id");
}

} // namespace orv::engine::dict

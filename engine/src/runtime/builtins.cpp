// The table of built-in functions and their registration on a connection. One row per Oracle
// function (several when the first argument's type picks the SQLite function), then the
// internal functions the binder's generated SQL calls.
#include "runtime/builtins.h"
#include "runtime/fn_aggregate.h"

#include "catalog/segments.h"
#include "exec/session_registry.h"
#include "runtime/context.h"
#include "runtime/fn_impl.h"
#include "plsql/supplied_sql.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace orv::engine {

namespace {

using namespace fn;

using A = FnArg;
using F = FnForm;
using R = FnResult;
// As a SQLite argument count, V makes registerFunctions register the name once with -1, so SQLite
// accepts any number of arguments.
constexpr int V = kVariadic;
// Det rows are registered with SQLITE_DETERMINISTIC, which SQLite requires before a function may
// appear in CHECK constraints or index expressions. It also lets SQLite evaluate a call once when
// its arguments do not change. Vol rows, such as the random, time and sequence functions, lack the
// flag, so SQLite evaluates them at every call and refuses them in those places.
constexpr bool Det = true, Vol = false;

// clang-format off
const Builtin kBuiltins[] = {
    // Oracle name          min max  first arg     form            result        SQLite name             sql max det  impl
    {"COUNT",                 1, 1,  A::Any,       F::Aggregate,   R::Number,    "count",                1,      Det, nullptr},
    {"SUM",                   1, 1,  A::Any,       F::Aggregate,   R::Number,    "ora_sum",              1,      Det, nullptr},
    {"AVG",                   1, 1,  A::Any,       F::Aggregate,   R::Number,    "ora_avg",              1,      Det, nullptr},
    {"MIN",                   1, 1,  A::Any,       F::Aggregate,   R::FirstArg,  "min",                  1,      Det, nullptr},
    {"MAX",                   1, 1,  A::Any,       F::Aggregate,   R::FirstArg,  "max",                  1,      Det, nullptr},
    {"VARIANCE",              1, 1,  A::Any,       F::Aggregate,   R::Number,    "ora_variance",         1,      Det, nullptr},
    {"VAR_SAMP",              1, 1,  A::Any,       F::Aggregate,   R::Number,    "ora_var_samp",         1,      Det, nullptr},
    {"VAR_POP",               1, 1,  A::Any,       F::Aggregate,   R::Number,    "ora_var_pop",          1,      Det, nullptr},
    {"STDDEV",                1, 1,  A::Any,       F::Aggregate,   R::Number,    "ora_stddev",           1,      Det, nullptr},
    {"STDDEV_SAMP",           1, 1,  A::Any,       F::Aggregate,   R::Number,    "ora_stddev_samp",      1,      Det, nullptr},
    {"STDDEV_POP",            1, 1,  A::Any,       F::Aggregate,   R::Number,    "ora_stddev_pop",       1,      Det, nullptr},
    {"MEDIAN",                1, 1,  A::Any,       F::Aggregate,   R::Number,    "ora_median",           1,      Det, nullptr},
    {"CAST",                  2, 2,  A::Any,       F::Cast,        R::Special,   nullptr,                0,      Det, nullptr},
    {"EXTRACT",               2, 2,  A::Any,       F::Extract,     R::Number,    nullptr,                0,      Det, nullptr},
    {"DECODE",                3, 255, A::Any,      F::Decode,      R::Special,   nullptr,                0,      Det, nullptr},
    {"NVL",                   2, 2,  A::Any,       F::Nvl,         R::Special,   "coalesce",             2,      Det, nullptr},
    {"NVL2",                  3, 3,  A::Any,       F::Nvl2,        R::Special,   nullptr,                0,      Det, nullptr},
    {"COALESCE",              2, 255, A::Any,      F::Call,        R::FirstNonNull, "coalesce",          V,      Det, nullptr, false, true},
    {"NULLIF",                2, 2,  A::Any,       F::NullIf,      R::FirstArg,  "nullif",               2,      Det, nullptr},
    {"GREATEST",              1, 255, A::Any,      F::Call,        R::FirstArg,  "ora_greatest",         V,      Det, f_greatest},
    {"LEAST",                 1, 255, A::Any,      F::Call,        R::FirstArg,  "ora_least",            V,      Det, f_least},
    {"SYS_CONTEXT",           2, 3,  A::Any,       F::UserEnv,     R::Text,      nullptr,                0,      Det, nullptr},
    {"USERENV",               1, 3,  A::Any,       F::UserEnv,     R::Text,      nullptr,                0,      Det, nullptr},
    {"ORV$DATE_LITERAL",      1, 1,  A::Any,       F::DateLiteral, R::Date,      "ora_date_literal",     1,      Det, f_date_literal},
    {"ORV$TIMESTAMP_LITERAL", 1, 1,  A::Any,       F::TimestampLiteral, R::Timestamp, "ora_timestamp_literal", 1, Det, f_timestamp_literal},
    // text
    {"UPPER",                 1, 1,  A::Any,       F::Call,        R::Text,      "ora_upper",            1,      Det, f_upper},
    {"LOWER",                 1, 1,  A::Any,       F::Call,        R::Text,      "ora_lower",            1,      Det, f_lower},
    {"INITCAP",               1, 1,  A::Any,       F::Call,        R::Text,      "ora_initcap",          1,      Det, f_initcap},
    {"NLS_UPPER",             1, 2,  A::Any,       F::Call,        R::Text,      "ora_upper",            1,      Det, f_upper},
    {"NLS_LOWER",             1, 2,  A::Any,       F::Call,        R::Text,      "ora_lower",            1,      Det, f_lower},
    {"NLS_INITCAP",           1, 2,  A::Any,       F::Call,        R::Text,      "ora_nls_initcap",      2,      Det, f_nls_initcap},
    {"LENGTH",                1, 1,  A::Any,       F::Call,        R::Number,    "ora_length",           1,      Det, f_length},
    {"LENGTHB",               1, 1,  A::Any,       F::Call,        R::Number,    "ora_lengthb",          1,      Det, f_lengthb},
    {"SUBSTR",                2, 3,  A::Any,       F::Call,        R::Text,      "ora_substr",           3,      Det, f_substr},
    {"INSTR",                 2, 4,  A::Any,       F::Call,        R::Number,    "ora_instr",            4,      Det, f_instr},
    {"TRIM",                  1, 2,  A::Any,       F::Call,        R::Text,      "ora_trim",             2,      Det, f_trim},
    {"LTRIM",                 1, 2,  A::Any,       F::Call,        R::Text,      "ora_ltrim",            2,      Det, f_ltrim},
    {"RTRIM",                 1, 2,  A::Any,       F::Call,        R::Text,      "ora_rtrim",            2,      Det, f_rtrim},
    {"LPAD",                  2, 3,  A::Any,       F::Call,        R::Text,      "ora_lpad",             3,      Det, f_lpad},
    {"RPAD",                  2, 3,  A::Any,       F::Call,        R::Text,      "ora_rpad",             3,      Det, f_rpad},
    {"REPLACE",               2, 3,  A::Any,       F::Call,        R::Text,      "ora_replace",          3,      Det, f_replace},
    {"TRANSLATE",             3, 3,  A::Any,       F::Call,        R::Text,      "ora_translate",        3,      Det, f_translate},
    {"CHR",                   1, 1,  A::Any,       F::Call,        R::Text,      "ora_chr",              1,      Det, f_chr},
    {"ASCII",                 1, 1,  A::Any,       F::Call,        R::Number,    "ora_ascii",            1,      Det, f_ascii},
    {"CONCAT",                2, 2,  A::Any,       F::Call,        R::Text,      "ora_concat",           V,      Det, f_concat, true},
    {"RAWTOHEX",              1, 1,  A::Any,       F::Call,        R::Text,      "ora_rawtohex",         1,      Det, f_rawtohex},
    {"HEXTORAW",              1, 1,  A::Any,       F::Call,        R::Blob,      "ora_hextoraw",         1,      Det, f_hextoraw},
    // conversions and dates
    {"TO_CHAR",               1, 3,  A::TimestampTz, F::Call,      R::Text,      "ora_to_char_tz",       2,      Det, f_to_char_tz},
    {"TO_CHAR",               1, 3,  A::Date,      F::Call,        R::Text,      "ora_to_char_date",     2,      Det, f_to_char_date},
    {"TO_CHAR",               1, 3,  A::Timestamp, F::Call,        R::Text,      "ora_to_char_ts",       2,      Det, f_to_char_ts},
    {"TO_CHAR",               1, 3,  A::Number,    F::Call,        R::Text,      "ora_to_char_num",      3,      Det, f_to_char_num},
    {"TO_CHAR",               1, 3,  A::TextAlone, F::Identity,    R::Text,      nullptr,                0,      Det, nullptr},
    {"TO_CHAR",               1, 3,  A::Any,       F::Call,        R::Text,      "ora_to_char_any",      3,      Det, f_to_char_any},
    {"TO_DATE",               1, 3,  A::Dateish,   F::Identity,    R::Date,      nullptr,                0,      Det, nullptr},
    {"TO_DATE",               1, 3,  A::Any,       F::Call,        R::Date,      "ora_to_date",          2,      Det, f_to_date},
    {"TO_TIMESTAMP",          1, 3,  A::Any,       F::Call,        R::Timestamp, "ora_to_timestamp",     2,      Det, f_to_timestamp},
    {"TO_NUMBER",             1, 3,  A::Any,       F::Call,        R::Number,    "ora_to_number",        3,      Det, f_to_number},
    {"ADD_MONTHS",            2, 2,  A::Any,       F::Call,        R::Date,      "ora_add_months",       2,      Det, f_add_months},
    {"MONTHS_BETWEEN",        2, 2,  A::Any,       F::Call,        R::Number,    "ora_months_between",   2,      Det, f_months_between},
    {"LAST_DAY",              1, 1,  A::Any,       F::Call,        R::Date,      "ora_last_day",         1,      Det, f_last_day},
    {"NEXT_DAY",              2, 2,  A::Any,       F::Call,        R::Date,      "ora_next_day",         2,      Det, f_next_day},
    {"ROUND",                 1, 2,  A::Dateish,   F::Call,        R::Date,      "ora_round_date",       2,      Det, f_round_date},
    {"ROUND",                 1, 2,  A::Any,       F::Call,        R::Number,    "ora_round",            2,      Det, f_round},
    {"TRUNC",                 1, 2,  A::Dateish,   F::Call,        R::Date,      "ora_trunc_date",       2,      Det, f_trunc_date},
    {"TRUNC",                 1, 2,  A::Any,       F::Call,        R::Number,    "ora_trunc",            2,      Det, f_trunc},
    // intervals and time zones
    {"ORV$INTERVAL_LITERAL",  2, 2,  A::Any,       F::IntervalLiteral, R::Special, nullptr,              0,      Det, nullptr},
    {"ORV$AT_TIME_ZONE",      2, 2,  A::Any,       F::Call,        R::TimestampTz, "ora_at_time_zone",   2,      Det, f_at_time_zone},
    {"NUMTODSINTERVAL",       2, 2,  A::Any,       F::Call,        R::IntervalDS, "ora_numtodsinterval", 2,      Det, f_numtodsinterval},
    {"NUMTOYMINTERVAL",       2, 2,  A::Any,       F::Call,        R::IntervalYM, "ora_numtoyminterval", 2,      Det, f_numtoyminterval},
    {"TO_DSINTERVAL",         1, 2,  A::Any,       F::Call,        R::IntervalDS, "ora_to_dsinterval",   1,      Det, f_to_dsinterval},
    {"TO_YMINTERVAL",         1, 1,  A::Any,       F::Call,        R::IntervalYM, "ora_to_yminterval",   1,      Det, f_to_yminterval},
    {"FROM_TZ",               2, 2,  A::Any,       F::Call,        R::TimestampTz, "ora_from_tz",        2,      Det, f_from_tz},
    {"SYS_EXTRACT_UTC",       1, 1,  A::Any,       F::Call,        R::Timestamp, "ora_sys_extract_utc",  1,      Det, f_sys_extract_utc},
    {"TZ_OFFSET",             1, 1,  A::Any,       F::Call,        R::Text,      "ora_tz_offset",        1,      Det, f_tz_offset},
    {"TO_TIMESTAMP_TZ",       1, 3,  A::Any,       F::Call,        R::TimestampTz, "ora_to_timestamp_tz", 2,     Det, f_to_timestamp_tz},
    // numbers
    {"MOD",                   2, 2,  A::Any,       F::Call,        R::Number,    "ora_mod",              2,      Det, f_mod},
    {"REMAINDER",             2, 2,  A::Any,       F::Call,        R::Number,    "ora_remainder",        2,      Det, f_remainder},
    {"BITAND",                2, 2,  A::Any,       F::Call,        R::Number,    "ora_bitand",           2,      Det, f_bitand},
    {"WIDTH_BUCKET",          4, 4,  A::Any,       F::Call,        R::Number,    "ora_width_bucket",     4,      Det, f_width_bucket},
    {"SOUNDEX",               1, 1,  A::Any,       F::Call,        R::Text,      "ora_soundex",          1,      Det, f_soundex},
    {"SYS_GUID",              0, 0,  A::Any,       F::Call,        R::Blob,      "ora_sys_guid",         0,      Vol, f_sys_guid},
    {"REGEXP_LIKE",           2, 3,  A::Any,       F::Call,        R::Number,    "ora_regexp_like",      3,      Det, f_regexp_like},
    {"REGEXP_SUBSTR",         2, 5,  A::Any,       F::Call,        R::Text,      "ora_regexp_substr",    5,      Det, f_regexp_substr},
    {"REGEXP_INSTR",          2, 6,  A::Any,       F::Call,        R::Number,    "ora_regexp_instr",     6,      Det, f_regexp_instr},
    {"REGEXP_REPLACE",        2, 6,  A::Any,       F::Call,        R::Text,      "ora_regexp_replace",   6,      Det, f_regexp_replace},
    {"ABS",                   1, 1,  A::Any,       F::Call,        R::Number,    "ora_abs",              1,      Det, f_abs},
    {"FLOOR",                 1, 1,  A::Any,       F::Call,        R::Number,    "ora_floor",            1,      Det, f_floor},
    {"CEIL",                  1, 1,  A::Any,       F::Call,        R::Number,    "ora_ceil",             1,      Det, f_ceil},
    {"SIGN",                  1, 1,  A::Any,       F::Call,        R::Number,    "ora_sign",             1,      Det, f_sign},
    {"SQRT",                  1, 1,  A::Any,       F::Call,        R::Number,    "ora_sqrt",             1,      Det, f_sqrt},
    {"EXP",                   1, 1,  A::Any,       F::Call,        R::Number,    "ora_exp",              1,      Det, f_exp},
    {"LN",                    1, 1,  A::Any,       F::Call,        R::Number,    "ora_ln",               1,      Det, f_ln},
    {"POWER",                 2, 2,  A::Any,       F::Call,        R::Number,    "ora_power",            2,      Det, f_power},
    {"LOG",                   2, 2,  A::Any,       F::Call,        R::Number,    "ora_log",              2,      Det, f_log},
    // session and database
    {"NLS_CHARSET_NAME",      1, 1,  A::Any,       F::Call,        R::Text,      "ora_nls_charset_name", 1,      Det, f_charset_name},
    {"NLS_CHARSET_ID",        1, 1,  A::Any,       F::Call,        R::Number,    "ora_nls_charset_id",   1,      Det, f_charset_id},
    // single-row functions: national character and LOB conversions, Unicode, encodings, math
    {"TO_NCHAR",              1, 3,  A::Date,      F::Call,        R::Text,      "ora_to_char_date",     2,      Det, f_to_char_date},
    {"TO_NCHAR",              1, 3,  A::Timestamp, F::Call,        R::Text,      "ora_to_char_ts",       2,      Det, f_to_char_ts},
    {"TO_NCHAR",              1, 3,  A::Number,    F::Call,        R::Text,      "ora_to_char_num",      3,      Det, f_to_char_num},
    {"TO_NCHAR",              1, 3,  A::TextAlone, F::Identity,    R::Text,      nullptr,                0,      Det, nullptr},
    {"TO_NCHAR",              1, 3,  A::Any,       F::Call,        R::Text,      "ora_to_char_any",      3,      Det, f_to_char_any},
    {"TO_CLOB",               1, 1,  A::TextAlone, F::Identity,    R::Text,      nullptr,                0,      Det, nullptr},
    {"TO_CLOB",               1, 1,  A::Any,       F::Call,        R::Text,      "ora_to_char_any",      1,      Det, f_to_char_any},
    {"TO_NCLOB",              1, 1,  A::TextAlone, F::Identity,    R::Text,      nullptr,                0,      Det, nullptr},
    {"TO_NCLOB",              1, 1,  A::Any,       F::Call,        R::Text,      "ora_to_char_any",      1,      Det, f_to_char_any},
    {"TO_BLOB",               1, 1,  A::Any,       F::Call,        R::Blob,      "ora_hextoraw",         1,      Det, f_hextoraw},
    {"TO_LOB",                1, 1,  A::Any,       F::Identity,    R::FirstArg,  nullptr,                0,      Det, nullptr},
    {"TO_BINARY_DOUBLE",      1, 3,  A::Any,       F::Call,        R::Number,    "ora_to_binary_double", 1,      Det, f_to_binary_double},
    {"TO_BINARY_FLOAT",       1, 3,  A::Any,       F::Call,        R::Number,    "ora_to_binary_float",  1,      Det, f_to_binary_float},
    {"RAWTONHEX",             1, 1,  A::Any,       F::Call,        R::Text,      "ora_rawtohex",         1,      Det, f_rawtohex},
    {"ROWIDTOCHAR",           1, 1,  A::Any,       F::Call,        R::Text,      "ora_chartorowid",      1,      Det, f_chartorowid},
    {"ROWIDTONCHAR",          1, 1,  A::Any,       F::Call,        R::Text,      "ora_chartorowid",      1,      Det, f_chartorowid},
    {"CHARTOROWID",           1, 1,  A::Any,       F::Call,        R::Text,      "ora_chartorowid",      1,      Det, f_chartorowid},
    {"EMPTY_BLOB",            0, 0,  A::Any,       F::Call,        R::Blob,      "ora_empty_lob",        0,      Det, f_empty_lob},
    {"EMPTY_CLOB",            0, 0,  A::Any,       F::Call,        R::Text,      "ora_empty_lob",        0,      Det, f_empty_lob},
    {"UNISTR",                1, 1,  A::Any,       F::Call,        R::Text,      "ora_unistr",           1,      Det, f_unistr},
    {"ASCIISTR",              1, 1,  A::Any,       F::Call,        R::Text,      "ora_asciistr",         1,      Det, f_asciistr},
    {"COMPOSE",               1, 1,  A::Any,       F::Call,        R::Text,      "ora_compose",          1,      Det, f_compose},
    {"DECOMPOSE",             1, 2,  A::Any,       F::Call,        R::Text,      "ora_decompose",        2,      Det, f_decompose},
    {"CONVERT",               2, 3,  A::Any,       F::Call,        R::Text,      "ora_convert",          2,      Det, f_convert},
    {"NCHR",                  1, 1,  A::Any,       F::Call,        R::Text,      "ora_nchr",             1,      Det, f_nchr},
    {"TO_MULTI_BYTE",         1, 1,  A::Any,       F::Call,        R::Text,      "ora_to_multi_byte",    1,      Det, f_to_multi_byte},
    {"TO_SINGLE_BYTE",        1, 1,  A::Any,       F::Call,        R::Text,      "ora_to_single_byte",   1,      Det, f_to_single_byte},
    {"NLSSORT",               1, 2,  A::Any,       F::Call,        R::Blob,      "ora_nlssort",          1,      Det, f_nlssort},
    {"SUBSTRB",               2, 3,  A::Any,       F::Call,        R::Text,      "ora_substrb",          3,      Det, f_substrb},
    {"SUBSTRC",               2, 3,  A::Any,       F::Call,        R::Text,      "ora_substr",           3,      Det, f_substr},
    {"SUBSTR2",               2, 3,  A::Any,       F::Call,        R::Text,      "ora_substr",           3,      Det, f_substr},
    {"SUBSTR4",               2, 3,  A::Any,       F::Call,        R::Text,      "ora_substr",           3,      Det, f_substr},
    {"INSTRB",                2, 4,  A::Any,       F::Call,        R::Number,    "ora_instrb",           4,      Det, f_instrb},
    {"INSTRC",                2, 4,  A::Any,       F::Call,        R::Number,    "ora_instr",            4,      Det, f_instr},
    {"INSTR2",                2, 4,  A::Any,       F::Call,        R::Number,    "ora_instr",            4,      Det, f_instr},
    {"INSTR4",                2, 4,  A::Any,       F::Call,        R::Number,    "ora_instr",            4,      Det, f_instr},
    {"LENGTHC",               1, 1,  A::Any,       F::Call,        R::Number,    "ora_length",           1,      Det, f_length},
    {"LENGTH2",               1, 1,  A::Any,       F::Call,        R::Number,    "ora_length",           1,      Det, f_length},
    {"LENGTH4",               1, 1,  A::Any,       F::Call,        R::Number,    "ora_length",           1,      Det, f_length},
    {"DUMP",                  1, 4,  A::Any,       F::Call,        R::Text,      "ora_dump",             5,      Det, f_dump, false, false, true},
    {"VSIZE",                 1, 1,  A::Any,       F::Call,        R::Number,    "ora_vsize",            2,      Det, f_vsize, false, false, true},
    {"ORA_HASH",              1, 3,  A::Any,       F::Call,        R::Number,    "ora_ora_hash",         3,      Det, f_ora_hash},
    {"NLS_CHARSET_DECL_LEN",  2, 2,  A::Any,       F::Call,        R::Number,    "ora_charset_decl_len", 2,      Det, f_charset_decl_len},
    {"BIN_TO_NUM",            1, 255, A::Any,      F::Call,        R::Number,    "ora_bin_to_num",       V,      Det, f_bin_to_num},
    {"NANVL",                 2, 2,  A::Any,       F::Call,        R::Number,    "ora_nanvl",            2,      Det, f_nanvl},
    {"LNNVL",                 1, 1,  A::Any,       F::Call,        R::Number,    "ora_lnnvl",            1,      Det, f_lnnvl},
    {"NEW_TIME",              3, 3,  A::Any,       F::Call,        R::Date,      "ora_new_time",         3,      Det, f_new_time},
    {"COS",                   1, 1,  A::Any,       F::Call,        R::Number,    "ora_cos",              1,      Det, f_cos},
    {"SIN",                   1, 1,  A::Any,       F::Call,        R::Number,    "ora_sin",              1,      Det, f_sin},
    {"TAN",                   1, 1,  A::Any,       F::Call,        R::Number,    "ora_tan",              1,      Det, f_tan},
    {"ACOS",                  1, 1,  A::Any,       F::Call,        R::Number,    "ora_acos",             1,      Det, f_acos},
    {"ASIN",                  1, 1,  A::Any,       F::Call,        R::Number,    "ora_asin",             1,      Det, f_asin},
    {"ATAN",                  1, 1,  A::Any,       F::Call,        R::Number,    "ora_atan",             1,      Det, f_atan},
    {"ATAN2",                 2, 2,  A::Any,       F::Call,        R::Number,    "ora_atan2",            2,      Det, f_atan2},
    {"COSH",                  1, 1,  A::Any,       F::Call,        R::Number,    "ora_cosh",             1,      Det, f_cosh},
    {"SINH",                  1, 1,  A::Any,       F::Call,        R::Number,    "ora_sinh",             1,      Det, f_sinh},
    {"TANH",                  1, 1,  A::Any,       F::Call,        R::Number,    "ora_tanh",             1,      Det, f_tanh},

    // supplied packages' functions (plsql/supplied_*.cpp)
    {"DBMS_LOB.GETLENGTH",          1, 1,  A::Any, F::Call, R::Number,   "ora_lob_getlength",       1, Det, f_lob_getlength},
    {"DBMS_LOB.SUBSTR",             1, 3,  A::Any, F::Call, R::FirstArg, "ora_lob_substr",          3, Det, f_lob_substr},
    {"DBMS_LOB.INSTR",              2, 4,  A::Any, F::Call, R::Number,   "ora_lob_instr",           4, Det, f_lob_instr},
    {"DBMS_LOB.COMPARE",            2, 5,  A::Any, F::Call, R::Number,   "ora_lob_compare",         5, Det, f_lob_compare},
    {"UTL_RAW.CAST_TO_RAW",         1, 1,  A::Any, F::Call, R::Blob,     "ora_raw_cast_to_raw",     1, Det, f_raw_cast_to_raw},
    {"UTL_RAW.CAST_TO_VARCHAR2",    1, 1,  A::Any, F::Call, R::Text,     "ora_raw_cast_to_varchar2", 1, Det, f_raw_cast_to_varchar2},
    {"UTL_RAW.LENGTH",              1, 1,  A::Any, F::Call, R::Number,   "ora_raw_length",          1, Det, f_raw_length},
    {"UTL_RAW.CONCAT",              0, 12, A::Any, F::Call, R::Blob,     "ora_raw_concat",          12, Det, f_raw_concat},
    {"UTL_RAW.SUBSTR",              2, 3,  A::Any, F::Call, R::Blob,     "ora_raw_substr",          3, Det, f_raw_substr},
    {"UTL_RAW.BIT_AND",             2, 2,  A::Any, F::Call, R::Blob,     "ora_raw_bit_and",         2, Det, f_raw_bit_and},
    {"UTL_RAW.BIT_OR",              2, 2,  A::Any, F::Call, R::Blob,     "ora_raw_bit_or",          2, Det, f_raw_bit_or},
    {"UTL_RAW.BIT_XOR",             2, 2,  A::Any, F::Call, R::Blob,     "ora_raw_bit_xor",         2, Det, f_raw_bit_xor},
    {"UTL_RAW.BIT_COMPLEMENT",      1, 1,  A::Any, F::Call, R::Blob,     "ora_raw_bit_complement",  1, Det, f_raw_bit_complement},
    {"UTL_RAW.COMPARE",             2, 3,  A::Any, F::Call, R::Number,   "ora_raw_compare",         3, Det, f_raw_compare},
    {"UTL_RAW.REVERSE",             1, 1,  A::Any, F::Call, R::Blob,     "ora_raw_reverse",         1, Det, f_raw_reverse},
    {"DBMS_RANDOM.VALUE",           0, 2,  A::Any, F::Call, R::Number,   "ora_random_value",        2, Vol, f_random_value},
    {"DBMS_RANDOM.NORMAL",          0, 0,  A::Any, F::Call, R::Number,   "ora_random_normal",       0, Vol, f_random_normal},
    {"DBMS_RANDOM.RANDOM",          0, 0,  A::Any, F::Call, R::Number,   "ora_random_random",       0, Vol, f_random_random},
    {"DBMS_RANDOM.STRING",          2, 2,  A::Any, F::Call, R::Text,     "ora_random_string",       2, Vol, f_random_string},
    {"DBMS_UTILITY.GET_TIME",       0, 0,  A::Any, F::Call, R::Number,   "ora_utility_get_time",    0, Vol, f_utility_get_time},
    {"DBMS_UTILITY.GET_CPU_TIME",   0, 0,  A::Any, F::Call, R::Number,   "ora_utility_get_cpu_time", 0, Vol, f_utility_get_cpu_time},
    {"DBMS_UTILITY.PORT_STRING",    0, 0,  A::Any, F::Call, R::Text,     "ora_utility_port_string", 0, Det, f_utility_port_string},
    {"DBMS_METADATA.GET_DDL",       2, 6,  A::Any, F::Call, R::Text,     "ora_metadata_get_ddl",    3, Vol, f_metadata_get_ddl},

    // internal: called by generated SQL only (SQLite argument counts)
    {nullptr,                 1, 2,  A::Any,       F::Internal,    R::Text,      "ora_to_char_date",     2,      Det, f_to_char_date},
    {nullptr,                 1, 2,  A::Any,       F::Internal,    R::Text,      "ora_to_char_ts",       2,      Det, f_to_char_ts},
    {nullptr,                 1, 2,  A::Any,       F::Internal,    R::Text,      "ora_to_char_num",      2,      Det, f_to_char_num},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Number,    "ora_num",              1,      Det, f_num},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Date,      "ora_as_date",          1,      Det, f_as_date},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Number,    "ora_div",              2,      Det, f_div},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Number,    "ora_fabs",             1,      Det, f_fabs},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Date,      "ora_date_add",         2,      Det, f_date_add},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Number,    "ora_date_diff",        2,      Det, f_date_diff},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Special,   "ora_add",              2,      Det, f_add},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Special,   "ora_sub",              2,      Det, f_sub},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Number,    "ora_nadd",             2,      Det, f_nadd},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Number,    "ora_nsub",             2,      Det, f_nsub},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Number,    "ora_nmul",             2,      Det, f_nmul},
    {nullptr,                 1, V,  A::Any,       F::Internal,    R::Number,    "ora_nsum",             V,      Det, f_nsum},
    {nullptr,                 1, V,  A::Any,       F::Internal,    R::Number,    "ora_nprod",            V,      Det, f_nprod},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Text,      "ora_concat",           2,      Det, f_concat},
    {nullptr,                 3, 3,  A::Any,       F::Internal,    R::Number,    "ora_num_fit",          3,      Det, f_num_fit},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Number,    "ora_neg",              1,      Det, f_neg},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Number,    "ora_ncmp",             2,      Det, f_ncmp},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Blob,      "ora_nkey",             1,      Det, f_nkey},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Number,    "ora_nunkey",           1,      Det, f_nunkey},
    {nullptr,                 3, 3,  A::Any,       F::Internal,    R::Text,      "ora_check_len",        3,      Det, f_check_len},
    {nullptr,                 3, 3,  A::Any,       F::Internal,    R::Blob,      "ora_check_raw",        3,      Det, f_check_raw},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Text,      "ora_charpad",          2,      Det, f_charpad},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Text,      "ora_rowid",            2,      Det, f_rowid},
    {nullptr,                 1, 2,  A::Any,       F::Internal,    R::Number,    "ora_rowid_row",        2,      Det, f_rowid_row},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Number,    "ora_nextval",          2,      Vol, f_nextval},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Number,    "ora_currval",          2,      Vol, f_currval},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Number,    "ora_alive",            0,      Vol, f_alive},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Text,      "ora_raise",            1,      Vol, f_raise},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Date,      "ora_sysdate",          0,      Vol, f_sysdate},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Timestamp, "ora_systimestamp",     0,      Vol, f_systimestamp},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Text,      "ora_user",             0,      Det, f_user},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Number,    "ora_uid",              0,      Det, f_uid},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Number,    "ora_session_id",       0,      Det, f_session_id},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Blob,      "ora_stat_raw",         2,      Det, f_stat_raw},
    {"ORV_APP_INFO",          1, 1,  A::Any,       F::Call,        R::Text,      "ora_app_info",         1,      Vol, f_app_info},
    {"ORV_SET_APP_INFO",      2, 2,  A::Any,       F::Call,        R::Text,      "ora_set_app_info",     2,      Vol, f_set_app_info},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Text,      "ora_dbdir",            0,      Det, f_dbdir},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Text,      "ora_startup_time",     0,      Det, f_startup},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Text,      "ora_host_name",        0,      Det, f_host},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Text,      "ora_version",          0,      Det, f_version},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Text,      "ora_nls_date_format",  0,      Det, f_nls_date_format},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Text,      "ora_db_name",          0,      Det, f_dbname},
    {nullptr,                 3, 3,  A::Any,       F::Internal,    R::Text,      "ora_iv_text",          3,      Det, f_iv_text},
    {nullptr,                 4, 4,  A::Any,       F::Internal,    R::Blob,      "ora_iv_fit",           4,      Det, f_iv_fit},
    {nullptr,                 3, 3,  A::Any,       F::Internal,    R::Blob,      "ora_iv_add",           3,      Det, f_iv_add},
    {nullptr,                 3, 3,  A::Any,       F::Internal,    R::Blob,      "ora_iv_scale",         3,      Det, f_iv_scale},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Blob,      "ora_iv_neg",           1,      Det, f_iv_neg},
    {nullptr,                 4, 4,  A::Any,       F::Internal,    R::Timestamp, "ora_dt_add_iv",        4,      Det, f_dt_add_iv},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Blob,      "ora_ts_diff",          2,      Det, f_ts_diff},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::Number,    "ora_extract",          2,      Det, f_extract},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::TimestampTz, "ora_tz_literal",     1,      Det, f_tz_literal},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::TimestampTz, "ora_systimestamp_tz", 0,     Vol, f_systimestamp_tz},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::TimestampTz, "ora_current_timestamp", 0,   Vol, f_current_timestamp},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Timestamp, "ora_localtimestamp",   0,      Vol, f_localtimestamp},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Text,      "ora_sessiontimezone",  0,      Det, f_sessiontimezone},
    {nullptr,                 0, 0,  A::Any,       F::Internal,    R::Text,      "ora_dbtimezone",       0,      Det, f_dbtimezone},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Timestamp, "ora_tz_utc",           1,      Det, f_sys_extract_utc},
    {nullptr,                 2, 2,  A::Any,       F::Internal,    R::TimestampTz, "ora_tz_fit",         2,      Det, f_tz_fit},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Timestamp, "ora_ltz_local",        1,      Det, f_ltz_local},
    {nullptr,                 1, 1,  A::Any,       F::Internal,    R::Timestamp, "ora_ltz_store",        1,      Det, f_sys_extract_utc},
    {nullptr,                 1, 2,  A::Any,       F::Internal,    R::Text,      "ora_to_char_tz",       2,      Det, f_to_char_tz},
};
// clang-format on

} // namespace

// The range covers every row, including the internal ones whose Oracle name is nullptr, so a
// caller walking it must check the name before using it.
const Builtin* builtinsBegin() {
    return std::begin(kBuiltins);
}

// One past the last row, to pair with builtinsBegin as a half-open range.
const Builtin* builtinsEnd() {
    return std::end(kBuiltins);
}

const Builtin* findBuiltin(const std::string& oracleName, FnArg firstArg) {
    // Returns the first match in table order. Rows with a nullptr Oracle name are never found
    // here. When firstArg is FnArg::Any, any row with the name matches, so TO_CHAR gives its
    // TimestampTz row, the first TO_CHAR in the table. When firstArg is a specific kind, only a
    // row with exactly that kind matches. The A::Any fallback rows then never match, and a kind
    // without its own row gets nullptr, so the caller has to ask again with Any.
    for (const Builtin& b : kBuiltins)
        if (b.oracleName && oracleName == b.oracleName &&
            (firstArg == FnArg::Any || b.firstArg == firstArg))
            return &b;
    // nullptr means no row for this name, or no row with this exact first-argument kind.
    return nullptr;
}

// Functions of features an embedded desktop engine does not carry.
const char* unsupportedFunctionFeature(const std::string& name) {
    // Maps function names that the engine has no implementation for to a feature label, so the
    // caller can report which feature the name belongs to.
    static const std::pair<const char*, const char*> kFeatures[] = {
        {"XMLELEMENT", "XML DB"},         {"XMLFOREST", "XML DB"},
        {"XMLAGG", "XML DB"},             {"XMLCONCAT", "XML DB"},
        {"XMLTYPE", "XML DB"},            {"XMLSEQUENCE", "XML DB"},
        {"XMLCOLATTVAL", "XML DB"},       {"XMLTRANSFORM", "XML DB"},
        {"XMLROOT", "XML DB"},            {"XMLPARSE", "XML DB"},
        {"XMLPI", "XML DB"},              {"XMLCOMMENT", "XML DB"},
        {"XMLSERIALIZE", "XML DB"},       {"EXTRACTVALUE", "XML DB"},
        {"EXISTSNODE", "XML DB"},         {"UPDATEXML", "XML DB"},
        {"SYS_XMLGEN", "XML DB"},         {"SYS_XMLAGG", "XML DB"},
        {"SYS_DBURIGEN", "XML DB"},       {"DEPTH", "XML DB"},
        {"PATH", "XML DB"},               {"BFILENAME", "BFILE"},
        {"SCN_TO_TIMESTAMP", "flashback"}, {"TIMESTAMP_TO_SCN", "flashback"},
        {"CLUSTER_ID", "data mining"},    {"CLUSTER_PROBABILITY", "data mining"},
        {"CLUSTER_SET", "data mining"},   {"FEATURE_ID", "data mining"},
        {"FEATURE_SET", "data mining"},   {"FEATURE_VALUE", "data mining"},
        {"PREDICTION", "data mining"},    {"PREDICTION_COST", "data mining"},
        {"PREDICTION_DETAILS", "data mining"}, {"PREDICTION_PROBABILITY", "data mining"},
        {"PREDICTION_SET", "data mining"}, {"CARDINALITY", "nested tables"},
        {"COLLECT", "nested tables"},     {"POWERMULTISET", "nested tables"},
        {"POWERMULTISET_BY_CARDINALITY", "nested tables"}, {"SET", "nested tables"},
        {"DEREF", "object references"},   {"MAKE_REF", "object references"},
        {"REF", "object references"},     {"REFTOHEX", "object references"},
        {"SYS_TYPEID", "object types"},   {"TREAT", "object types"},
        {"VALUE", "object types"}};
    // Compares exact, case-sensitive names one by one, so the caller must pass the name in upper
    // case. The label returned is a string literal that lives for the whole program.
    for (const auto& [fn, feature] : kFeatures)
        if (name == fn) return feature;
    // nullptr only means the name is not in this list; it says nothing about whether the function
    // exists.
    return nullptr;
}

bool isAggregateFunction(const std::string& oracleName) {
    // Called with one argument, so findBuiltin's first-argument kind comes from its declared
    // default.
    const Builtin* b = findBuiltin(oracleName);
    // An unknown name is not an aggregate. A name counts as one only when the row found is of the
    // Aggregate form.
    return b && b->form == FnForm::Aggregate;
}

// Registers this connection's SQL functions and gives the session context an id the first time.
// ctx is dereferenced and handed to SQLite as user data, so it must be non-null and must outlive
// the connection's use of these functions.
void registerFunctions(sqlite3* db, SessionContext* ctx) {
    // These registrations run before the table loop. SQLite replaces a function with the same
    // name, argument count and encoding, so a table row using the same name and count as any of
    // them would win.
    registerStorageFunctions(db);
    registerSessionFunctions(db, ctx);
    fn::registerAggregateFunctions(db);
    fn::registerKeepFunction(db);
    fn::registerPlanDisplay(db);
    // Only a context without an id gets one, so a context passed to several connections keeps its
    // first id.
    if (ctx->sessionId == 0) {
        // unique enough between the processes and sessions that share a database file
        static std::atomic<long long> counter{0};
        // Example: for process id 12345, the first session gets 12345 * 1000 + (1 % 1000) + 1 =
        // 12345002. The masked process id keeps 20 bits. The suffix runs from 1 to 1000, so the
        // result is never 0 and the block does not run twice for one context. The 1001st session
        // in a process repeats the first suffix.
        ctx->sessionId = (long long)(::getpid() & 0xfffff) * 1000 + (++counter % 1000) + 1;
    }
    // Each row is visited in table order, including rows that share an SQLite name, such as
    // ora_to_char_date under TO_CHAR, TO_NCHAR and the internal row. Later rows re-register that
    // name with the same implementation for their own counts.
    for (const Builtin& b : kBuiltins) {
        // Rows without an implementation register nothing. Some, like COUNT, MIN, MAX, NVL,
        // COALESCE and NULLIF, name functions SQLite already provides. The Cast, Decode, Extract
        // and Identity forms carry no SQLite function of their own.
        if (!b.impl) continue;
        // per-statement constants still count as deterministic for SQLite's purposes (CHECK)
        const int flags = SQLITE_UTF8 | (b.deterministic ? SQLITE_DETERMINISTIC : 0);
        // Passing ctx as user data lets each implementation reach its session through
        // sqlite3_user_data. The three trailing nullptrs mark it as a scalar function with no
        // destructor for ctx.
        auto add = [&](int nargs) {
            sqlite3_create_function_v2(db, b.sqlName, nargs, flags, ctx, b.impl, nullptr, nullptr,
                                       nullptr);
        };
        // A variadic SQL count registers a single -1 entry, so SQLite enforces no minimum. For
        // example, GREATEST, CONCAT and BIN_TO_NUM accept any count once they reach SQLite.
        if (b.sqlMaxArgs == kVariadic) {
            add(-1);
            // Skips the counted registration below, which would otherwise compare against the
            // negative kVariadic.
            continue;
        }
        // Each count from the minimum up to the SQL maximum gets its own entry, and SQLite rejects
        // other counts. The SQL maximum can be below the Oracle maximum. TO_CHAR for dates allows
        // 3 Oracle arguments but registers only 1 and 2. UTL_RAW.CONCAT, from 0 to 12, registers
        // 13 entries. SYS_GUID registers only the zero-argument form.
        for (int n = b.minArgs; n <= b.sqlMaxArgs; ++n)
            add(n);
    }
}

} // namespace orv::engine

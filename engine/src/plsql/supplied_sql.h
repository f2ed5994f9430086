// The supplied packages' functions as SQL functions, registered from runtime/builtins.cpp's
// table under their PACKAGE.MEMBER names.
#pragma once

#include <sqlite3.h>

namespace orv::engine::fn {

#define ORV_SUPPLIED_FN(name) void name(sqlite3_context*, int, sqlite3_value**)
// DBMS_LOB (supplied_lob.cpp)
ORV_SUPPLIED_FN(f_lob_getlength);
ORV_SUPPLIED_FN(f_lob_substr);
ORV_SUPPLIED_FN(f_lob_instr);
ORV_SUPPLIED_FN(f_lob_compare);
// UTL_RAW (supplied_raw.cpp)
ORV_SUPPLIED_FN(f_raw_cast_to_raw);
ORV_SUPPLIED_FN(f_raw_cast_to_varchar2);
ORV_SUPPLIED_FN(f_raw_length);
ORV_SUPPLIED_FN(f_raw_concat);
ORV_SUPPLIED_FN(f_raw_substr);
ORV_SUPPLIED_FN(f_raw_bit_and);
ORV_SUPPLIED_FN(f_raw_bit_or);
ORV_SUPPLIED_FN(f_raw_bit_xor);
ORV_SUPPLIED_FN(f_raw_bit_complement);
ORV_SUPPLIED_FN(f_raw_compare);
ORV_SUPPLIED_FN(f_raw_reverse);
// DBMS_RANDOM (supplied_random.cpp)
ORV_SUPPLIED_FN(f_random_value);
ORV_SUPPLIED_FN(f_random_normal);
ORV_SUPPLIED_FN(f_random_string);
ORV_SUPPLIED_FN(f_random_random);
// DBMS_UTILITY (supplied_utility.cpp)
ORV_SUPPLIED_FN(f_utility_get_time);
ORV_SUPPLIED_FN(f_utility_port_string);
ORV_SUPPLIED_FN(f_utility_get_cpu_time);
// DBMS_METADATA (supplied_metadata.cpp)
ORV_SUPPLIED_FN(f_metadata_get_ddl);
#undef ORV_SUPPLIED_FN

} // namespace orv::engine::fn

// The implementations of the SQL functions, by family (fn_text.cpp, fn_number.cpp, fn_date.cpp,
// fn_session.cpp, fn_misc.cpp, fn_unicode.cpp, fn_encoding.cpp); the table in builtins.cpp
// names them.
#pragma once

#include <sqlite3.h>

namespace orv::engine::fn {

// Each function has SQLite's user-function shape: the result or error is set on c, n is the
// argument count and a the arguments. Most of the implementations shown return NULL as soon as a
// required argument is NULL.
void f_concat(sqlite3_context* c, int n, sqlite3_value** a);
void f_substr(sqlite3_context* c, int n, sqlite3_value** a);
void f_instr(sqlite3_context* c, int n, sqlite3_value** a);
void f_length(sqlite3_context* c, int n, sqlite3_value** a);
void f_lengthb(sqlite3_context* c, int n, sqlite3_value** a);
void f_upper(sqlite3_context* c, int n, sqlite3_value** a);
void f_lower(sqlite3_context* c, int n, sqlite3_value** a);
void f_initcap(sqlite3_context* c, int n, sqlite3_value** a);
void f_nls_initcap(sqlite3_context* c, int n, sqlite3_value** a);
void f_trim(sqlite3_context* c, int n, sqlite3_value** a);
void f_ltrim(sqlite3_context* c, int n, sqlite3_value** a);
void f_rtrim(sqlite3_context* c, int n, sqlite3_value** a);
void f_lpad(sqlite3_context* c, int n, sqlite3_value** a);
void f_rpad(sqlite3_context* c, int n, sqlite3_value** a);
void f_replace(sqlite3_context* c, int n, sqlite3_value** a);
void f_translate(sqlite3_context* c, int n, sqlite3_value** a);
void f_chr(sqlite3_context* c, int n, sqlite3_value** a);
void f_ascii(sqlite3_context* c, int n, sqlite3_value** a);
void f_charpad(sqlite3_context* c, int n, sqlite3_value** a);
void f_check_len(sqlite3_context* c, int n, sqlite3_value** a);
void f_check_raw(sqlite3_context* c, int n, sqlite3_value** a);
void f_hextoraw(sqlite3_context* c, int n, sqlite3_value** a);
void f_rawtohex(sqlite3_context* c, int n, sqlite3_value** a);
void f_substrb(sqlite3_context* c, int n, sqlite3_value** a);
void f_instrb(sqlite3_context* c, int n, sqlite3_value** a);
void f_nlssort(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_char_date(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_char_ts(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_char_num(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_char_any(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_date(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_timestamp(sqlite3_context* c, int n, sqlite3_value** a);
void f_date_literal(sqlite3_context* c, int n, sqlite3_value** a);
void f_timestamp_literal(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_number(sqlite3_context* c, int n, sqlite3_value** a);
void f_num(sqlite3_context* c, int n, sqlite3_value** a);
void f_as_date(sqlite3_context* c, int n, sqlite3_value** a);
void f_trunc_date(sqlite3_context* c, int n, sqlite3_value** a);
void f_round_date(sqlite3_context* c, int n, sqlite3_value** a);
void f_add_months(sqlite3_context* c, int n, sqlite3_value** a);
void f_months_between(sqlite3_context* c, int n, sqlite3_value** a);
void f_last_day(sqlite3_context* c, int n, sqlite3_value** a);
void f_next_day(sqlite3_context* c, int n, sqlite3_value** a);
void f_date_add(sqlite3_context* c, int n, sqlite3_value** a);
void f_date_diff(sqlite3_context* c, int n, sqlite3_value** a);
void f_round(sqlite3_context* c, int n, sqlite3_value** a);
void f_trunc(sqlite3_context* c, int n, sqlite3_value** a);
void f_mod(sqlite3_context* c, int n, sqlite3_value** a);
// fn_regexp.cpp
void f_regexp_like(sqlite3_context* c, int n, sqlite3_value** a);
void f_regexp_substr(sqlite3_context* c, int n, sqlite3_value** a);
void f_regexp_instr(sqlite3_context* c, int n, sqlite3_value** a);
void f_regexp_replace(sqlite3_context* c, int n, sqlite3_value** a);
// fn_misc.cpp
void f_bitand(sqlite3_context* c, int n, sqlite3_value** a);
// SOUNDEX skips non-letters and uppercases the rest. It keeps the first letter and appends the
// digits of later consonants. H and W are skipped without breaking a run of repeats, while vowels
// and Y end the run. For example, "Ashcraft" gives A, S=2, H skipped, C=2 dropped as a repeat,
// R=6, A ends the run, F=1, so the result is A261. Text with no letters gives NULL.
void f_soundex(sqlite3_context* c, int n, sqlite3_value** a);
// REMAINDER with two integers starts from x % y, then moves one divisor toward the nearer
// multiple. For example, (11, 4) has r=3, and since 3*2 > 4 the result is 3-4 = -1. For the tie
// (10, 4), the quotient 2 is even, so the result stays 2. A divisor of -1 answers 0 directly.
// Non-integers go to std::remainder, and a zero divisor raises ORA-01476.
void f_remainder(sqlite3_context* c, int n, sqlite3_value** a);
// WIDTH_BUCKET checks arguments 2 to 4 before looking at expr, so a bad range or bucket count
// raises ORA-30494 even when expr is NULL. For example, (25, 0, 100, 4) gives floor(25*4/100)+1 =
// 2. The reversed range (25, 100, 0, 4) gives floor(75*4/100)+1 = 4.
void f_width_bucket(sqlite3_context* c, int n, sqlite3_value** a);
// SYS_GUID returns 16 bytes from OpenSSL's RAND_bytes as a blob. If the source fails, it raises
// ORA-00600.
void f_sys_guid(sqlite3_context* c, int n, sqlite3_value** a);
// Returns the session's NLS date format text; the arguments are not read.
void f_nls_date_format(sqlite3_context* c, int n, sqlite3_value** a);
// BIN_TO_NUM builds the number in Decimal, so long bit lists do not lose digits. For example, (1,
// 0, 1) gives ((1*2)+0)*2+1 = 5. Any NULL gives NULL, and a value other than exactly 0 or 1 raises
// ORA-01760.
void f_bin_to_num(sqlite3_context* c, int n, sqlite3_value** a);
// NANVL replaces only a floating value that is NaN, and it returns the second argument unchanged.
// Any other first argument comes back as a decimal.
void f_nanvl(sqlite3_context* c, int n, sqlite3_value** a);
// LNNVL gives 1 for NULL or an integer value of 0, and 0 otherwise. It has no guard, since nothing
// in it throws.
void f_lnnvl(sqlite3_context* c, int n, sqlite3_value** a);
// The trigonometric and hyperbolic functions through f_tanh all go through one template. It
// returns NULL for NULL and computes on the Decimal form of the argument.
void f_cos(sqlite3_context* c, int n, sqlite3_value** a);
void f_sin(sqlite3_context* c, int n, sqlite3_value** a);
void f_tan(sqlite3_context* c, int n, sqlite3_value** a);
void f_acos(sqlite3_context* c, int n, sqlite3_value** a);
void f_asin(sqlite3_context* c, int n, sqlite3_value** a);
void f_atan(sqlite3_context* c, int n, sqlite3_value** a);
// ATAN2 passes the first argument, then the second, to decimalAtan2. It returns NULL if either is
// NULL.
void f_atan2(sqlite3_context* c, int n, sqlite3_value** a);
void f_cosh(sqlite3_context* c, int n, sqlite3_value** a);
void f_sinh(sqlite3_context* c, int n, sqlite3_value** a);
void f_tanh(sqlite3_context* c, int n, sqlite3_value** a);
// NEW_TIME looks up whole-hour offsets by case-insensitive name and moves the date by their
// difference in days. For example, EST to PST gives -8 - (-5) = -3 hours, which is -0.125 days. An
// unlisted name raises ORA-01857.
void f_new_time(sqlite3_context* c, int n, sqlite3_value** a);
// CHARTOROWID returns the text unchanged when it is exactly 18 characters from the 64-character
// alphabet. Otherwise it raises ORA-01410.
void f_chartorowid(sqlite3_context* c, int n, sqlite3_value** a);
// Returns a zero-length blob, which is not NULL.
void f_empty_lob(sqlite3_context* c, int n, sqlite3_value** a);
// Divides the byte count by 2 when the charset id is 2000, and by 1 otherwise. For example, (100,
// 2000) gives 50. The count is truncated to an integer before dividing.
void f_charset_decl_len(sqlite3_context* c, int n, sqlite3_value** a);
// Converts the argument's double value to Decimal with Decimal::fromDouble.
void f_to_binary_double(sqlite3_context* c, int n, sqlite3_value** a);
// TO_BINARY_FLOAT narrows to float, raising ORA-01426 on overflow. It then prints 6 to 9
// significant digits and keeps the first form that reads back as the same float. Nine digits
// always round-trip, so the loop ends with a usable buffer.
void f_to_binary_float(sqlite3_context* c, int n, sqlite3_value** a);
// fn_unicode.cpp
void f_unistr(sqlite3_context* c, int n, sqlite3_value** a);
void f_asciistr(sqlite3_context* c, int n, sqlite3_value** a);
void f_compose(sqlite3_context* c, int n, sqlite3_value** a);
void f_decompose(sqlite3_context* c, int n, sqlite3_value** a);
void f_nchr(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_multi_byte(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_single_byte(sqlite3_context* c, int n, sqlite3_value** a);
void f_convert(sqlite3_context* c, int n, sqlite3_value** a);
// fn_encoding.cpp
void f_dump(sqlite3_context* c, int n, sqlite3_value** a);
void f_vsize(sqlite3_context* c, int n, sqlite3_value** a);
void f_stat_raw(sqlite3_context* c, int n, sqlite3_value** a);
void f_ora_hash(sqlite3_context* c, int n, sqlite3_value** a);
void f_div(sqlite3_context* c, int n, sqlite3_value** a);
void f_abs(sqlite3_context* c, int n, sqlite3_value** a);
void f_power(sqlite3_context* c, int n, sqlite3_value** a);
void f_log(sqlite3_context* c, int n, sqlite3_value** a);
void f_greatest(sqlite3_context* c, int n, sqlite3_value** a);
void f_least(sqlite3_context* c, int n, sqlite3_value** a);
void f_add(sqlite3_context* c, int n, sqlite3_value** a);
void f_sub(sqlite3_context* c, int n, sqlite3_value** a);
void f_num_fit(sqlite3_context* c, int n, sqlite3_value** a);
void f_neg(sqlite3_context* c, int n, sqlite3_value** a);
void f_ncmp(sqlite3_context* c, int n, sqlite3_value** a);
void f_nkey(sqlite3_context* c, int n, sqlite3_value** a);
void f_nunkey(sqlite3_context* c, int n, sqlite3_value** a);
void f_nextval(sqlite3_context* c, int n, sqlite3_value** a);
void f_currval(sqlite3_context* c, int n, sqlite3_value** a);
void f_alive(sqlite3_context* c, int n, sqlite3_value** a);
void f_sysdate(sqlite3_context* c, int n, sqlite3_value** a);
void f_systimestamp(sqlite3_context* c, int n, sqlite3_value** a);
void f_user(sqlite3_context* c, int n, sqlite3_value** a);
void f_uid(sqlite3_context* c, int n, sqlite3_value** a);
void f_session_id(sqlite3_context* c, int n, sqlite3_value** a);
void f_app_info(sqlite3_context* c, int n, sqlite3_value** a);
void f_set_app_info(sqlite3_context* c, int n, sqlite3_value** a);
void f_charset_name(sqlite3_context* c, int n, sqlite3_value** a);
void f_charset_id(sqlite3_context* c, int n, sqlite3_value** a);
void f_dbdir(sqlite3_context* c, int n, sqlite3_value** a);
void f_startup(sqlite3_context* c, int n, sqlite3_value** a);
void f_host(sqlite3_context* c, int n, sqlite3_value** a);
void f_version(sqlite3_context* c, int n, sqlite3_value** a);
void f_dbname(sqlite3_context* c, int n, sqlite3_value** a);
void f_rowid(sqlite3_context* c, int n, sqlite3_value** a);
void f_rowid_row(sqlite3_context* c, int n, sqlite3_value** a);
void f_raise(sqlite3_context* c, int n, sqlite3_value** a);
void f_floor(sqlite3_context* c, int n, sqlite3_value** a);
void f_ceil(sqlite3_context* c, int n, sqlite3_value** a);
void f_sign(sqlite3_context* c, int n, sqlite3_value** a);
void f_exp(sqlite3_context* c, int n, sqlite3_value** a);
void f_sqrt(sqlite3_context* c, int n, sqlite3_value** a);
void f_ln(sqlite3_context* c, int n, sqlite3_value** a);
void f_fabs(sqlite3_context* c, int n, sqlite3_value** a);
void f_nadd(sqlite3_context* c, int n, sqlite3_value** a);
void f_nsub(sqlite3_context* c, int n, sqlite3_value** a);
void f_nmul(sqlite3_context* c, int n, sqlite3_value** a);
void f_nsum(sqlite3_context* c, int n, sqlite3_value** a);
void f_nprod(sqlite3_context* c, int n, sqlite3_value** a);

// fn_interval.cpp
void f_iv_text(sqlite3_context* c, int n, sqlite3_value** a);
void f_numtodsinterval(sqlite3_context* c, int n, sqlite3_value** a);
void f_numtoyminterval(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_dsinterval(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_yminterval(sqlite3_context* c, int n, sqlite3_value** a);
void f_iv_fit(sqlite3_context* c, int n, sqlite3_value** a);
void f_iv_add(sqlite3_context* c, int n, sqlite3_value** a);
void f_iv_scale(sqlite3_context* c, int n, sqlite3_value** a);
void f_iv_neg(sqlite3_context* c, int n, sqlite3_value** a);
void f_dt_add_iv(sqlite3_context* c, int n, sqlite3_value** a);
void f_ts_diff(sqlite3_context* c, int n, sqlite3_value** a);
void f_extract(sqlite3_context* c, int n, sqlite3_value** a);
// fn_timezone.cpp
void f_tz_literal(sqlite3_context* c, int n, sqlite3_value** a);
void f_systimestamp_tz(sqlite3_context* c, int n, sqlite3_value** a);
void f_current_timestamp(sqlite3_context* c, int n, sqlite3_value** a);
void f_localtimestamp(sqlite3_context* c, int n, sqlite3_value** a);
void f_sessiontimezone(sqlite3_context* c, int n, sqlite3_value** a);
void f_dbtimezone(sqlite3_context* c, int n, sqlite3_value** a);
void f_from_tz(sqlite3_context* c, int n, sqlite3_value** a);
void f_at_time_zone(sqlite3_context* c, int n, sqlite3_value** a);
void f_sys_extract_utc(sqlite3_context* c, int n, sqlite3_value** a);
void f_tz_offset(sqlite3_context* c, int n, sqlite3_value** a);
void f_tz_fit(sqlite3_context* c, int n, sqlite3_value** a);
void f_ltz_local(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_timestamp_tz(sqlite3_context* c, int n, sqlite3_value** a);
void f_to_char_tz(sqlite3_context* c, int n, sqlite3_value** a);

} // namespace orv::engine::fn

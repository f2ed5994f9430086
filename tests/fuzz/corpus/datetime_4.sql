select numtodsinterval(1.5, 'day'), numtoyminterval(18, 'month'), to_dsinterval('2 10:00:00'), to_yminterval('01-02'), cast('1' as interval day to second), tz_offset(sessiontimezone) from dual

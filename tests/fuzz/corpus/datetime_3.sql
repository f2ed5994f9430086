create table ivt (ym interval year(3) to month, ds interval day(9) to second(9), tz timestamp(3) with time zone, ltz timestamp with local time zone)

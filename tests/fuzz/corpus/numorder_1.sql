select tag from nums where n > all (select n from nums where n < 12345678901234567890.5) order by n desc nulls first

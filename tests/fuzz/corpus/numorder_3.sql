select x from (select n x from nums union all select 0.30000000000000000001 from dual) order by 1 desc

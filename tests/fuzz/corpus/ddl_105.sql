alter table s add partition p2 values less than (to_date('2002-01-01','YYYY-MM-DD')) tablespace users

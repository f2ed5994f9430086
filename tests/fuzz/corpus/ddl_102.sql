create table s (id number, d date) partition by range (d) (partition p1 values less than (to_date('2001-01-01','YYYY-MM-DD')) tablespace users, partition pm values less than (maxvalue))

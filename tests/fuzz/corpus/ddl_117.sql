create table t tablespace users nologging as select * from dual

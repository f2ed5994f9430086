create table e (row_id rowid, owner varchar2(30), table_name varchar2(30), constraint varchar2(30))

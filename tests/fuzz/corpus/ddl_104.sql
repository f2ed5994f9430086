create table l (r varchar2(5)) partition by list (r) (partition e values ('NY', 'NJ'), partition o values (default))

declare n number; t varchar2(100) := 'select count(*) from emp where sal > :1'; begin
  execute immediate t into n using 100;
  execute immediate 'insert into dept values (:1, :2, :3)' using 40, 'OPS', 'BOSTON';
  execute immediate 'begin null; end;';
  execute immediate 'create table fz (a number)';
  execute immediate 'drop table fz';
end;
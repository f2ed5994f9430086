declare n number; s varchar2(20); begin
  select count(*), max(ename) into n, s from emp where deptno = :d;
  select ename into s from emp where empno = -1;
exception
  when no_data_found then dbms_output.put_line('none ' || sqlcode || sqlerrm);
  when too_many_rows or value_error then null;
end;
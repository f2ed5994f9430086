declare
  n number := 0;
  s varchar2(10);
begin
  for i in 1 .. 3 loop n := n + i; end loop;
  select ename into s from emp where empno = n;
  if n > 2 then dbms_output.put_line(n); elsif n is null then null; else raise no_data_found; end if;
  execute immediate 'delete from emp where empno = :1' using n;
exception
  when too_many_rows or no_data_found then rollback;
  when others then raise_application_error(-20001, sqlerrm);
end;
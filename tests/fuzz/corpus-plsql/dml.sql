begin
  insert into dept values (20, 'RESEARCH', 'DALLAS');
  update emp set sal = sal * 1.1 where deptno = 10;
  dbms_output.put_line(sql%rowcount);
  savepoint a;
  delete from emp where empno = 7839;
  rollback to a;
  merge into dept d using (select 30 deptno from dual) s on (d.deptno = s.deptno) when not matched then insert (deptno, dname) values (s.deptno, 'SALES');
  if sql%found then commit; else rollback; end if;
end;
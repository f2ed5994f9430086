select ename from emp where sal > all (select sal from emp where deptno = 30) and (deptno, job) in (select 10, 'X' from dual) and comm = any (1, 2) and (a, b) not in ((1, 2), (3, 4))

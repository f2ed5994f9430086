update emp e set (sal, comm) = (select max(sal), min(comm) from emp x where x.deptno = e.deptno) where rownum <= 3 and deptno is not null

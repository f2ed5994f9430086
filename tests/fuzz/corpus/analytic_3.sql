select distinct deptno from emp where deptno = 1 or (sal > 1 and comm is not null) union select cast(12.5 as number(4,1)) from dual

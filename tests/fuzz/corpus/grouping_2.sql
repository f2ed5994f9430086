select max(avg(sal)), count(count(*)), min(ename) keep (dense_rank last order by hired desc nulls first, sal) from emp group by deptno

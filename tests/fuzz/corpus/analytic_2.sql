select variance(sal), stddev_pop(sal) over (order by sal range between unbounded preceding and unbounded following), median(comm) from emp group by deptno having count(*) > 1 order by 1

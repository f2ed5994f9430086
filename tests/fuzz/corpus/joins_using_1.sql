select * from dept natural join emp join (select deptno d2 from dept) x on x.d2 = deptno full outer join dept d using (dname) where regexp_like(dname, '^[[:upper:]]+$', 'ic')

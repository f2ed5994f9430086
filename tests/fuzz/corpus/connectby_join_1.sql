select level, e.ename, d.dname from he e join hd d on e.deptno = d.deptno where d.dname <> 'X' start with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename

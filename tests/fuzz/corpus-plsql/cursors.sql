declare
  cursor c is select empno, ename from emp order by empno;
  r c%rowtype;
  e emp.ename%type;
begin
  open c;
  loop fetch c into r; exit when c%notfound; dbms_output.put_line(r.ename || c%rowcount); end loop;
  close c;
  for x in c loop e := x.ename; end loop;
  for y in (select dname from dept) loop dbms_output.put(y.dname); end loop;
  dbms_output.new_line;
end;
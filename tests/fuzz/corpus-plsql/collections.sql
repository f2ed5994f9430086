declare
  type names_t is table of varchar2(20) index by pls_integer;
  type nums_t is table of number;
  n names_t;
  v nums_t := nums_t(3, 1, 2);
  e nums_t;
  i pls_integer;
begin
  n(5) := 'e'; n(2) := 'b'; n.delete(5);
  v.extend(2); v(5) := v(1) + v.count; v.trim;
  select empno bulk collect into e from emp where rownum <= 3;
  forall k in 1 .. e.count update emp set sal = sal where empno = e(k);
  i := n.first;
  while i is not null loop dbms_output.put_line(n(i) || v.last || e.count); i := n.next(i); end loop;
  if v.exists(9) then null; end if;
end;

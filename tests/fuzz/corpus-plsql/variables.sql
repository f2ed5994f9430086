declare
  n number := 0;
  s varchar2(10) := 'a';
  d date := sysdate;
  b boolean := true;
  c constant number := 3;
  i pls_integer not null := 1;
begin
  n := n + c * i;
  s := s || to_char(n);
  if b and n > 2 then dbms_output.put_line(s); end if;
end;
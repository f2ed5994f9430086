declare n number := 0; begin
  for i in 1 .. 5 loop n := n + i; continue when i = 2; end loop;
  for i in reverse 1 .. 3 loop n := n - i; end loop;
  while n < 100 loop n := n * 2 + 1; exit when n > 50; end loop;
  <<outer>> loop n := n - 1; loop exit outer when n < 0; n := n - 10; end loop; end loop outer;
  dbms_output.put_line(n);
end;
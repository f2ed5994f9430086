declare
  total number := 0;
  function sq(x number, y number default 2) return number is begin return x * y; end;
  procedure add(v in out number, by number) is begin v := v + by; end;
  function big(n number) return boolean is begin return n > 10; end;
begin
  for i in 1 .. 5 loop add(total, sq(i)); add(v => total, by => sq(y => 3, x => i)); end loop;
  if big(total) then dbms_output.put_line(total); end if;
  dbms_output.put_line(mod(total, 7) || '-' || (total / 5));
end;

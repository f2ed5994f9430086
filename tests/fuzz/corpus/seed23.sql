create or replace trigger t before update of sal or insert on emp referencing old as o new as n for each row when (n.sal > 0)
begin
  :n.sal := 1;
end;
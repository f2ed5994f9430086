declare
  e exception;
  pragma exception_init(e, -20001);
  f exception;
begin
  begin raise_application_error(-20001, 'boom'); exception when e then dbms_output.put_line(sqlerrm); end;
  begin raise f; exception when f then null; end;
  begin raise zero_divide; exception when others then begin raise; exception when zero_divide then null; end; end;
  declare x number; begin x := 1 / 0; end;
exception when others then dbms_output.put_line(sqlcode);
end;
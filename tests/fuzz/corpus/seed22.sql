create or replace procedure p(a in number, b out varchar2) is
begin
  b := to_char(a);
end p;
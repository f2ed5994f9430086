select * from table(sys.dbms_xplan.display)

select plan_table_output from table(dbms_xplan.display('PLAN_TABLE', 'q1', 'TYPICAL -BYTES'))

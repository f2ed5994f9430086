REM ===================================================================
REM  hr_app_schema.sql - a small personnel application: tables,
REM  sequences, packages, procedures and triggers (sequence-filling,
REM  audit and history), then a few business transactions.
REM ===================================================================
SET ECHO OFF
SET FEEDBACK ON
SET SERVEROUTPUT ON SIZE 1000000
WHENEVER SQLERROR EXIT SQL.SQLCODE

PROMPT Creating tables...
CREATE SEQUENCE app_dept_seq START WITH 10 INCREMENT BY 10;
CREATE SEQUENCE app_emp_seq START WITH 100;
CREATE SEQUENCE app_audit_seq;

CREATE TABLE app_depts (
  dept_id    NUMBER(6) PRIMARY KEY,
  dept_name  VARCHAR2(30) NOT NULL,
  budget     NUMBER(12,2) DEFAULT 0 NOT NULL
);

CREATE TABLE app_emps (
  emp_id     NUMBER(6) PRIMARY KEY,
  full_name  VARCHAR2(60) NOT NULL,
  dept_id    NUMBER(6) REFERENCES app_depts,
  salary     NUMBER(9,2) NOT NULL,
  hired_on   DATE,
  updated_by VARCHAR2(30)
);

CREATE TABLE app_salary_history (
  emp_id     NUMBER(6),
  old_salary NUMBER(9,2),
  new_salary NUMBER(9,2),
  changed_on DATE
);

CREATE TABLE app_audit (
  audit_id   NUMBER PRIMARY KEY,
  table_name VARCHAR2(30),
  action     VARCHAR2(6),
  row_key    NUMBER,
  done_by    VARCHAR2(30)
);

PROMPT Creating stored code...
CREATE OR REPLACE PACKAGE app_rules AS
  c_max_raise CONSTANT NUMBER := 0.25;
  g_changes   NUMBER := 0;
  e_too_much  EXCEPTION;
  PRAGMA EXCEPTION_INIT(e_too_much, -20100);
  FUNCTION dept_total (p_dept_id IN app_depts.dept_id%TYPE) RETURN NUMBER;
  PROCEDURE give_raise (p_emp_id IN NUMBER, p_pct IN NUMBER);
  PROCEDURE note_change;
END app_rules;
/

CREATE OR REPLACE PACKAGE BODY app_rules AS
  FUNCTION dept_total (p_dept_id IN app_depts.dept_id%TYPE) RETURN NUMBER IS
    v_total NUMBER;
  BEGIN
    SELECT NVL(SUM(salary), 0) INTO v_total FROM app_emps WHERE dept_id = p_dept_id;
    RETURN v_total;
  END dept_total;

  PROCEDURE give_raise (p_emp_id IN NUMBER, p_pct IN NUMBER) IS
  BEGIN
    IF p_pct > c_max_raise THEN
      RAISE_APPLICATION_ERROR(-20100, 'Raise of ' || p_pct * 100 || '% is too much');
    END IF;
    UPDATE app_emps SET salary = salary * (1 + p_pct) WHERE emp_id = p_emp_id;
    IF SQL%ROWCOUNT = 0 THEN
      RAISE NO_DATA_FOUND;
    END IF;
  END give_raise;

  PROCEDURE note_change IS
  BEGIN
    g_changes := g_changes + 1;
  END note_change;
END app_rules;
/

CREATE OR REPLACE PROCEDURE app_hire (
  p_name    IN  VARCHAR2,
  p_dept_id IN  NUMBER,
  p_salary  IN  NUMBER DEFAULT 1000,
  p_emp_id  OUT NUMBER
) AS
BEGIN
  INSERT INTO app_emps (full_name, dept_id, salary, hired_on)
  VALUES (p_name, p_dept_id, p_salary, DATE '2006-01-02');
  SELECT MAX(emp_id) INTO p_emp_id FROM app_emps;
END app_hire;
/

CREATE OR REPLACE TRIGGER app_depts_bi
  BEFORE INSERT ON app_depts
  FOR EACH ROW
  WHEN (new.dept_id IS NULL)
BEGIN
  SELECT app_dept_seq.NEXTVAL INTO :new.dept_id FROM dual;
END;
/

CREATE OR REPLACE TRIGGER app_emps_biu
  BEFORE INSERT OR UPDATE ON app_emps
  FOR EACH ROW
BEGIN
  IF INSERTING AND :new.emp_id IS NULL THEN
    :new.emp_id := app_emp_seq.NEXTVAL;
  END IF;
  :new.full_name := INITCAP(:new.full_name);
  :new.updated_by := USER;
END;
/

CREATE OR REPLACE TRIGGER app_emps_salary_hist
  AFTER UPDATE OF salary ON app_emps
  FOR EACH ROW
  WHEN (new.salary <> old.salary)
BEGIN
  INSERT INTO app_salary_history VALUES (:old.emp_id, :old.salary, :new.salary, DATE '2006-06-30');
  app_rules.note_change;
END;
/

CREATE OR REPLACE TRIGGER app_emps_audit
  AFTER INSERT OR UPDATE OR DELETE ON app_emps
  FOR EACH ROW
DECLARE
  v_action VARCHAR2(6);
BEGIN
  IF INSERTING THEN
    v_action := 'INSERT';
  ELSIF UPDATING THEN
    v_action := 'UPDATE';
  ELSE
    v_action := 'DELETE';
  END IF;
  INSERT INTO app_audit VALUES (app_audit_seq.NEXTVAL, 'APP_EMPS', v_action,
                                NVL(:new.emp_id, :old.emp_id), USER);
END;
/

PROMPT Loading data...
INSERT INTO app_depts (dept_name, budget) VALUES ('Research', 50000);
INSERT INTO app_depts (dept_name, budget) VALUES ('Sales', 30000);

DECLARE
  v_id NUMBER;
BEGIN
  app_hire('ada lovelace', 10, 3000, v_id);
  app_hire(p_name => 'charles babbage', p_dept_id => 10, p_emp_id => v_id);
  app_hire('grace hopper', 20, 2500, v_id);
  DBMS_OUTPUT.PUT_LINE('Last hired ' || v_id);
  app_rules.give_raise(100, 0.1);
  app_rules.give_raise(102, 0.2);
  BEGIN
    app_rules.give_raise(101, 0.5);
  EXCEPTION
    WHEN app_rules.e_too_much THEN
      DBMS_OUTPUT.PUT_LINE('Refused: ' || SQLERRM);
  END;
  DBMS_OUTPUT.PUT_LINE('Research pays ' || app_rules.dept_total(10));
  DBMS_OUTPUT.PUT_LINE('Changes noted ' || app_rules.g_changes);
END;
/

DELETE FROM app_emps WHERE emp_id = 101;
COMMIT;

SELECT dept_name, app_rules.dept_total(dept_id) AS total FROM app_depts ORDER BY dept_id;

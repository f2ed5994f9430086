REM ===================================================================
REM  library_schema.sql - lending library sample schema
REM  Run as the schema owner. Re-running fails on the first CREATE.
REM ===================================================================
SET ECHO OFF
SET DEFINE ON
SET VERIFY OFF
SET FEEDBACK ON
SET SERVEROUTPUT ON
SET LINESIZE 160
WHENEVER SQLERROR EXIT SQL.SQLCODE

DEFINE loan_days = 21
DEFINE first_member = 100

PROMPT Creating sequences...
CREATE SEQUENCE lib_book_seq START WITH 1 NOCACHE;
CREATE SEQUENCE lib_member_seq START WITH &first_member INCREMENT BY 1 NOCACHE NOCYCLE;
CREATE SEQUENCE lib_loan_seq;

PROMPT Creating tables...
CREATE TABLE lib_authors (
  author_id    NUMBER(6)     CONSTRAINT lib_authors_pk PRIMARY KEY,
  author_name  VARCHAR2(80)  NOT NULL
);

CREATE TABLE lib_books (
  book_id      NUMBER(8)     NOT NULL,
  isbn         VARCHAR2(13)  NOT NULL,
  title        VARCHAR2(100) NOT NULL,
  author_id    NUMBER(6)     REFERENCES lib_authors,
  published    DATE,
  copies       NUMBER(3)     DEFAULT 1 NOT NULL,
  CONSTRAINT lib_books_pk PRIMARY KEY (book_id),
  CONSTRAINT lib_books_isbn_uk UNIQUE (isbn),
  CONSTRAINT lib_books_copies_ck CHECK (copies >= 0)
);

CREATE TABLE lib_members (
  member_id    NUMBER(8)     PRIMARY KEY,
  full_name    VARCHAR2(60)  NOT NULL,
  email        VARCHAR2(120) CONSTRAINT lib_members_email_uk UNIQUE,
  status       CHAR(1)       DEFAULT 'A' NOT NULL
               CONSTRAINT lib_members_status_ck CHECK (status IN ('A', 'S')),
  joined_on    DATE          DEFAULT SYSDATE
);

CREATE TABLE lib_loans (
  loan_id      NUMBER(10)    CONSTRAINT lib_loans_pk PRIMARY KEY,
  book_id      NUMBER(8)     NOT NULL CONSTRAINT lib_loans_book_fk REFERENCES lib_books (book_id),
  member_id    NUMBER(8)     NOT NULL,
  loaned_on    DATE          NOT NULL,
  due_on       DATE          NOT NULL,
  returned_on  DATE,
  CONSTRAINT lib_loans_member_fk FOREIGN KEY (member_id)
    REFERENCES lib_members (member_id) ON DELETE CASCADE,
  CONSTRAINT lib_loans_dates_ck CHECK (due_on >= loaned_on)
);

CREATE TABLE lib_notices (
  notice_id    NUMBER(4)     PRIMARY KEY,
  body         VARCHAR2(400)
);

CREATE INDEX lib_loans_member_ix ON lib_loans (member_id, loaned_on);
CREATE INDEX lib_books_title_ix ON lib_books (UPPER(title));

COMMENT ON TABLE lib_loans IS 'One row per book lent; open while RETURNED_ON is null';
COMMENT ON COLUMN lib_loans.due_on IS 'Loan date plus the loan period';

PROMPT Creating views...
CREATE OR REPLACE VIEW lib_active_members AS
SELECT member_id, full_name, email, status
  FROM lib_members
 WHERE status = 'A'
WITH CHECK OPTION CONSTRAINT lib_active_members_ck;

CREATE OR REPLACE VIEW lib_open_loans (loan_id, title, member, due_on) AS
SELECT l.loan_id, b.title, m.full_name, l.due_on
  FROM lib_loans l, lib_books b, lib_members m
 WHERE l.book_id = b.book_id
   AND l.member_id = m.member_id
   AND l.returned_on IS NULL
WITH READ ONLY;

PROMPT Creating stored code...
CREATE OR REPLACE FUNCTION lib_fine (p_due IN DATE, p_returned IN DATE DEFAULT SYSDATE)
  RETURN NUMBER
IS
BEGIN
  -- a quarter per day late; nothing when on time
  RETURN GREATEST(TRUNC(p_returned) - TRUNC(p_due), 0) * 0.25;
END lib_fine;
/

CREATE OR REPLACE PROCEDURE lib_return_book (p_loan_id IN NUMBER) AS
BEGIN
  UPDATE lib_loans SET returned_on = SYSDATE WHERE loan_id = p_loan_id;
  IF SQL%ROWCOUNT = 0 THEN
    RAISE_APPLICATION_ERROR(-20010, 'No such loan: ' || p_loan_id);
  END IF;
END lib_return_book;
/

CREATE OR REPLACE TRIGGER lib_loans_bi
  BEFORE INSERT ON lib_loans
  FOR EACH ROW
  WHEN (new.loan_id IS NULL)
BEGIN
  SELECT lib_loan_seq.NEXTVAL INTO :new.loan_id FROM dual;
END;
/

PROMPT Loading data...
DECLARE
  TYPE_MARK CONSTANT VARCHAR2(1) := 'A';
  v_member  lib_members.member_id%TYPE;
BEGIN
  INSERT INTO lib_authors VALUES (1, 'Ursula K. Le Guin');
  INSERT INTO lib_authors VALUES (2, 'Frank Herbert');
  INSERT INTO lib_authors VALUES (3, 'Jane Austen');

  INSERT INTO lib_books (book_id, isbn, title, author_id, published, copies)
  VALUES (lib_book_seq.NEXTVAL, '9780441013593', 'Dune', 2, TO_DATE('01-AUG-1965', 'DD-MON-YYYY'), 2);
  INSERT INTO lib_books (book_id, isbn, title, author_id, published)
  VALUES (lib_book_seq.NEXTVAL, '9780547773742', 'A Wizard of Earthsea', 1,
          TO_DATE('1968-11-01', 'YYYY-MM-DD'));
  INSERT INTO lib_books (book_id, isbn, title, author_id, published, copies)
  VALUES (lib_book_seq.NEXTVAL, '9780141439518', 'Pride and Prejudice', 3,
          TO_DATE('28/01/1813', 'DD/MM/YYYY'), 3);
  INSERT INTO lib_books (book_id, isbn, title, author_id, published)
  VALUES (lib_book_seq.NEXTVAL, '9780441478125', 'The Left Hand of Darkness', 1,
          TO_DATE('1969-03', 'YYYY-MM'));

  FOR i IN 1 .. 3 LOOP
    v_member := lib_member_seq.NEXTVAL;
    INSERT INTO lib_members (member_id, full_name, email, status, joined_on)
    VALUES (v_member,
            CASE i WHEN 1 THEN 'Ada Byron' WHEN 2 THEN 'Alan Turing' ELSE 'Grace Hopper' END,
            'm' || v_member || '@example.org',
            CASE WHEN i < 3 THEN TYPE_MARK ELSE 'S' END,
            TO_DATE('2006-0' || i || '-1' || i, 'YYYY-MM-DD'));
  END LOOP;
  COMMIT;
  DBMS_OUTPUT.PUT_LINE('Members up to ' || v_member);
END;
/

BEGIN
  INSERT INTO lib_loans VALUES (lib_loan_seq.NEXTVAL, 1, &first_member,
    TO_DATE('2006-04-01', 'YYYY-MM-DD'), TO_DATE('2006-04-01', 'YYYY-MM-DD') + &loan_days,
    TO_DATE('2006-04-15', 'YYYY-MM-DD'));
  INSERT INTO lib_loans VALUES (lib_loan_seq.NEXTVAL, 2, &first_member,
    TO_DATE('2006-04-03', 'YYYY-MM-DD'), TO_DATE('2006-04-03', 'YYYY-MM-DD') + &loan_days, NULL);
  INSERT INTO lib_loans VALUES (lib_loan_seq.NEXTVAL, 3, &first_member + 1,
    TO_DATE('2006-04-05', 'YYYY-MM-DD'), TO_DATE('2006-04-05', 'YYYY-MM-DD') + &loan_days, NULL);
  INSERT INTO lib_loans VALUES (lib_loan_seq.NEXTVAL, 1, &first_member + 1,
    TO_DATE('2006-05-01', 'YYYY-MM-DD'), TO_DATE('2006-05-01', 'YYYY-MM-DD') + &loan_days, NULL);
  INSERT INTO lib_loans VALUES (lib_loan_seq.NEXTVAL, 4, &first_member,
    TO_DATE('2006-05-02', 'YYYY-MM-DD'), TO_DATE('2006-05-02', 'YYYY-MM-DD') + &loan_days, NULL);
  COMMIT;
END;
/

PROMPT Notices with quotes of every kind...
INSERT INTO lib_notices VALUES (1, q'[Closed on 25/12; open again on 27/12]');
INSERT INTO lib_notices VALUES (2, q'<Rule: one;two;three / four>');
BEGIN
  INSERT INTO lib_notices (notice_id, body) VALUES (3, q'{Don't forget: late means after 9/17;
fines apply}');
  DBMS_OUTPUT.PUT_LINE(q'!Notices loaded; it's done!');
END;
/

PROMPT New members through the view...
INSERT INTO lib_active_members (member_id, full_name, email, status)
VALUES (lib_member_seq.NEXTVAL, 'Edsger Dijkstra', 'ewd@example.org', 'A');

WHENEVER SQLERROR CONTINUE
REM suspending through the view of active members is refused by its check option
UPDATE lib_active_members SET status = 'S' WHERE full_name = 'Alan Turing';
WHENEVER SQLERROR EXIT SQL.SQLCODE

PROMPT Delivery...
MERGE INTO lib_books b
USING (SELECT '9780441013593' AS isbn, 'Dune' AS title, 2 AS author_id, 3 AS copies FROM dual
       UNION ALL
       SELECT '9780156027328', 'Life of Pi', NULL, 1 FROM dual) d
ON (b.isbn = d.isbn)
WHEN MATCHED THEN
  UPDATE SET b.copies = b.copies + d.copies
WHEN NOT MATCHED THEN
  INSERT (book_id, isbn, title, author_id, copies)
  VALUES (lib_book_seq.NEXTVAL, d.isbn, d.title, d.author_id, d.copies);

COMMIT;

SET FEEDBACK OFF
PROMPT Checking...
SELECT member, COUNT(*) open_loans FROM lib_open_loans GROUP BY member ORDER BY member;
EXIT

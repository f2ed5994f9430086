-- An install script written the SQL*Plus way: answers come from standard input, a helper
-- script is called with arguments, a query feeds a variable, the output is spooled.
SET VERIFY OFF
SET FEEDBACK OFF
WHENEVER SQLERROR EXIT SQL.SQLCODE
WHENEVER OSERROR EXIT 5
SPOOL install_log

ACCEPT prefix CHAR PROMPT 'Table prefix [inv]: ' DEFAULT 'inv'
ACCEPT first_no NUMBER PROMPT 'First item number: '
ACCEPT secret PROMPT 'Password: ' HIDE

PROMPT Creating the tables of &prefix -
from number &first_no

CREATE TABLE &prefix._items (
  item_no   NUMBER(6) PRIMARY KEY,
  label     VARCHAR2(30) NOT NULL
);

@@parts/fill &prefix &first_no 3

COLUMN top NEW_VALUE last_no NOPRINT
COLUMN label HEADING 'Item label'
SET HEADING ON
SELECT label, item_no top FROM &prefix._items ORDER BY item_no;
PROMPT Last number is &last_no

REM "." ends the input of a statement without running it; "/" runs it
UPDATE &prefix._items SET label = UPPER(label)
 WHERE item_no = &last_no
.
PROMPT Update not run yet
/

SET SQLBLANKLINES ON
INSERT INTO &prefix._items (item_no, label)

VALUES (99, 'after a blank line');
SET SQLBLANKLINES OFF

frobnicate the items
SELECT COUNT(*) AS item_count FROM &prefix._items;

SET TERMOUT OFF
PROMPT Only in the spool file
SET TERMOUT ON
DEFINE
SPOOL OFF
PROMPT Not in the spool file
COMMIT;
EXIT 3

-- Fills a table: &1 is the table prefix, &2 the first number, &3 how many rows.
BEGIN
  FOR i IN 0 .. &3 - 1 LOOP
    INSERT INTO &1._items (item_no, label) VALUES (&2 + i, 'item ' || (&2 + i));
  END LOOP;
END;
/
PROMPT Filled &3 rows from &2

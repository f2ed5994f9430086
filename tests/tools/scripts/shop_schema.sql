REM ===================================================================
REM  shop_schema.sql - order-entry sample schema
REM  Run as the schema owner.
REM ===================================================================
SET ECHO OFF
SET FEEDBACK ON
SET VERIFY OFF
SET LINESIZE 200
SET PAGESIZE 50
SET SERVEROUTPUT ON SIZE 1000000
SPOOL shop_schema.log
WHENEVER SQLERROR EXIT SQL.SQLCODE

DEFINE data_ts = USERS
DEFINE start_id = 1000

PROMPT Creating sequences...
CREATE SEQUENCE shop_customer_seq START WITH &start_id INCREMENT BY 1 NOCACHE NOCYCLE;
CREATE SEQUENCE shop_order_seq
  START WITH 1
  INCREMENT BY 1
  MAXVALUE 999999999
  NOCYCLE;

PROMPT Creating tables...
CREATE TABLE shop_customers (
  customer_id    NUMBER(10)      NOT NULL,
  cust_name      VARCHAR2(60)    NOT NULL,
  email          VARCHAR2(120),
  country_code   CHAR(2)         DEFAULT 'US' NOT NULL,
  credit_limit   NUMBER(9,2)     DEFAULT 1000,
  created_on     DATE            DEFAULT SYSDATE NOT NULL,
  CONSTRAINT shop_customers_pk PRIMARY KEY (customer_id),
  CONSTRAINT shop_customers_email_uk UNIQUE (email),
  CONSTRAINT shop_customers_credit_ck CHECK (credit_limit >= 0)
)
PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255
STORAGE (INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS UNLIMITED PCTINCREASE 0)
TABLESPACE &data_ts
LOGGING;

CREATE TABLE shop_products
( product_id     NUMBER(8) CONSTRAINT shop_products_pk PRIMARY KEY
, product_name   VARCHAR2(80) NOT NULL
, list_price     NUMBER(8,2)
, status         VARCHAR2(10) DEFAULT 'ACTIVE'
                 CONSTRAINT shop_products_status_ck
                 CHECK (status IN ('ACTIVE', 'RETIRED'))
) TABLESPACE &data_ts;

CREATE TABLE shop_orders (
  order_id       NUMBER(12) PRIMARY KEY,
  customer_id    NUMBER(10) NOT NULL
                 CONSTRAINT shop_orders_customer_fk REFERENCES shop_customers (customer_id),
  order_date     DATE NOT NULL,
  order_status   VARCHAR2(1) DEFAULT 'N',
  order_total    NUMBER(12,2)
);

CREATE TABLE shop_order_lines (
  order_id       NUMBER(12)  NOT NULL,
  line_no        NUMBER(4)   NOT NULL,
  product_id     NUMBER(8)   NOT NULL,
  quantity       NUMBER(6)   DEFAULT 1,
  unit_price     NUMBER(8,2),
  CONSTRAINT shop_order_lines_pk PRIMARY KEY (order_id, line_no),
  CONSTRAINT shop_order_lines_order_fk FOREIGN KEY (order_id)
    REFERENCES shop_orders (order_id) ON DELETE CASCADE,
  CONSTRAINT shop_order_lines_product_fk FOREIGN KEY (product_id)
    REFERENCES shop_products (product_id)
);

PROMPT Creating indexes...
CREATE INDEX shop_orders_customer_ix ON shop_orders (customer_id) TABLESPACE &data_ts;
CREATE INDEX shop_orders_date_ix ON shop_orders (order_date DESC);
CREATE UNIQUE INDEX shop_products_name_uk ON shop_products (product_name);

PROMPT Creating views...
CREATE OR REPLACE VIEW shop_order_summary AS
SELECT o.order_id,
       c.cust_name,
       o.order_date,
       NVL(SUM(l.quantity * l.unit_price), 0) AS lines_total
  FROM shop_orders o, shop_customers c, shop_order_lines l
 WHERE o.customer_id = c.customer_id
   AND l.order_id(+) = o.order_id
 GROUP BY o.order_id, c.cust_name, o.order_date;

COMMENT ON TABLE shop_customers IS 'People and companies that place orders';
COMMENT ON COLUMN shop_customers.credit_limit IS 'Largest open balance allowed';
COMMENT ON TABLE shop_orders IS 'Order headers';

PROMPT Creating stored code...
CREATE OR REPLACE FUNCTION shop_order_value (p_order_id IN NUMBER)
  RETURN NUMBER
IS
  v_total NUMBER;
BEGIN
  SELECT NVL(SUM(quantity * unit_price), 0)
    INTO v_total
    FROM shop_order_lines
   WHERE order_id = p_order_id;
  RETURN v_total;
END shop_order_value;
/

CREATE OR REPLACE PROCEDURE shop_close_order (p_order_id IN NUMBER) AS
BEGIN
  UPDATE shop_orders
     SET order_status = 'C',
         order_total = shop_order_value(p_order_id)
   WHERE order_id = p_order_id;
END;
/

CREATE OR REPLACE PACKAGE shop_api AS
  c_default_country CONSTANT CHAR(2) := 'US';
  FUNCTION customer_count RETURN NUMBER;
END shop_api;
/

CREATE OR REPLACE PACKAGE BODY shop_api AS
  FUNCTION customer_count RETURN NUMBER IS
    n NUMBER;
  BEGIN
    SELECT COUNT(*) INTO n FROM shop_customers;
    RETURN n;
  END customer_count;
END shop_api;
/

CREATE OR REPLACE TRIGGER shop_orders_bi
  BEFORE INSERT ON shop_orders
  FOR EACH ROW
  WHEN (new.order_id IS NULL)
BEGIN
  SELECT shop_order_seq.NEXTVAL INTO :new.order_id FROM dual;
END;
/

PROMPT Loading data...
DECLARE
  v_customer shop_customers.customer_id%TYPE;
  v_order    NUMBER;
BEGIN
  INSERT INTO shop_products (product_id, product_name, list_price)
  VALUES (1, 'Widget', 2.50);
  INSERT INTO shop_products (product_id, product_name, list_price)
  VALUES (2, 'Gadget', 10);
  INSERT INTO shop_products (product_id, product_name, list_price, status)
  VALUES (3, 'Gizmo', 99.99, 'RETIRED');

  FOR i IN 1 .. 3 LOOP
    v_customer := shop_customer_seq.NEXTVAL;
    INSERT INTO shop_customers (customer_id, cust_name, email, created_on)
    VALUES (v_customer, 'Customer ' || i, 'c' || i || '@example.com',
            TO_DATE('2005-0' || i || '-15 09:30:00', 'YYYY-MM-DD HH24:MI:SS'));
  END LOOP;

  INSERT INTO shop_orders (order_id, customer_id, order_date)
  VALUES (shop_order_seq.NEXTVAL, &start_id, TO_DATE('01-FEB-2005', 'DD-MON-YYYY'));
  v_order := shop_order_seq.CURRVAL;
  INSERT INTO shop_order_lines VALUES (v_order, 1, 1, 4, 2.50);
  INSERT INTO shop_order_lines VALUES (v_order, 2, 2, 1, 10);
  COMMIT;
  DBMS_OUTPUT.PUT_LINE('Loaded order ' || v_order);
EXCEPTION
  WHEN DUP_VAL_ON_INDEX THEN
    ROLLBACK;
    RAISE_APPLICATION_ERROR(-20001, 'Sample data already loaded');
END;
/

BEGIN
  INSERT INTO shop_orders (order_id, customer_id, order_date)
  VALUES (shop_order_seq.NEXTVAL, &start_id + 1, TO_DATE('2005-03-01', 'YYYY-MM-DD'));
END;
/

INSERT INTO shop_order_lines (order_id, line_no, product_id, quantity, unit_price)
SELECT MAX(order_id), 1, 3, 2, list_price FROM shop_orders, shop_products
 WHERE product_id = 3 GROUP BY list_price;

COMMIT;

SPOOL OFF
SET FEEDBACK OFF
PROMPT Checking...
SELECT order_id, cust_name, TO_CHAR(order_date, 'YYYY-MM-DD') order_day, lines_total
  FROM shop_order_summary
 ORDER BY order_id;
SELECT COUNT(*) objects FROM user_objects WHERE object_name LIKE 'SHOP%';
EXIT

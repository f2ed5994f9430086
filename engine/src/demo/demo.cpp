#include "demo/demo.h"

#include "catalog/writer.h"
#include "orv/engine/engine.h"

#include <openssl/rand.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orv::engine {

namespace {

void run(Session& s, const std::string& sql, const std::vector<Value>& binds = {}) {
    auto st = s.prepare(sql);
    for (size_t i = 0; i < binds.size(); ++i)
        st->bind(int(i) + 1, binds[i]);
    st->execute();
}

// Sample accounts are created locked and with no usable password: an administrator sets one.
void sampleUser(Session& s, sqlite3* db, const std::string& name) {
    unsigned char r[24];
    RAND_bytes(r, sizeof r);
    std::string pw = "X";
    for (unsigned char c : r)
        pw += "0123456789ABCDEF"[c & 15];
    run(s, "CREATE USER " + name + " IDENTIFIED BY \"" + pw +
               "\" DEFAULT TABLESPACE USERS "
               "TEMPORARY TABLESPACE TEMP ACCOUNT LOCK");
    run(s, "GRANT CONNECT, RESOURCE TO " + name);
    CatalogWriter(db).disableLogon(name);
}

const char* kFirst[] = {"Steven",  "Neena", "Lex",    "Alexander", "Bruce", "David",
                        "Valli",   "Diana", "Nancy",  "Daniel",    "John",  "Ismael",
                        "Luis",    "Den",   "Shelli", "Sigal",     "Guy",   "Karen",
                        "Matthew", "Adam",  "Payam",  "Shanta",    "Kevin", "Julia",
                        "Irene",   "James", "Jason",  "Laura",     "Mozhe", "Trenna"};
const char* kLast[] = {"King",        "Kochhar",  "De Haan",   "Hunold",  "Ernst",    "Austin",
                       "Pataballa",   "Lorentz",  "Greenberg", "Faviet",  "Chen",     "Sciarra",
                       "Popp",        "Raphaely", "Baida",     "Tobias",  "Himuro",   "Colmenares",
                       "Weiss",       "Fripp",    "Kaufling",  "Vollman", "Mourgos",  "Nayer",
                       "Mikkilineni", "Landry",   "Mallin",    "Bissot",  "Atkinson", "Rajs"};

// HR: regions, countries, locations, departments, jobs, employees
void hrTables(Session& s) {
    run(s, "CREATE TABLE hr.regions (region_id NUMBER CONSTRAINT reg_id_pk PRIMARY KEY, "
           "region_name VARCHAR2(25)) TABLESPACE users");
    run(s, "CREATE TABLE hr.countries (country_id CHAR(2) CONSTRAINT country_c_id_pk PRIMARY KEY, "
           "country_name VARCHAR2(40), region_id NUMBER CONSTRAINT countr_reg_fk REFERENCES "
           "hr.regions(region_id))");
    run(s, "CREATE TABLE hr.locations (location_id NUMBER(4) CONSTRAINT loc_id_pk PRIMARY KEY, "
           "street_address VARCHAR2(40), postal_code VARCHAR2(12), city VARCHAR2(30) CONSTRAINT "
           "loc_city_nn NOT NULL, state_province VARCHAR2(25), country_id CHAR(2) CONSTRAINT "
           "loc_c_id_fk REFERENCES hr.countries(country_id))");
    run(s,
        "CREATE TABLE hr.departments (department_id NUMBER(4) CONSTRAINT dept_id_pk PRIMARY KEY, "
        "department_name VARCHAR2(30) CONSTRAINT dept_name_nn NOT NULL, manager_id NUMBER(6), "
        "location_id NUMBER(4) CONSTRAINT dept_loc_fk REFERENCES hr.locations(location_id))");
    run(s, "CREATE TABLE hr.jobs (job_id VARCHAR2(10) CONSTRAINT job_id_pk PRIMARY KEY, "
           "job_title VARCHAR2(35) CONSTRAINT job_title_nn NOT NULL, min_salary NUMBER(6), "
           "max_salary NUMBER(6))");
    run(s, "CREATE TABLE hr.employees (employee_id NUMBER(6) CONSTRAINT emp_emp_id_pk PRIMARY KEY, "
           "first_name VARCHAR2(20), last_name VARCHAR2(25) CONSTRAINT emp_last_name_nn NOT NULL, "
           "email VARCHAR2(25) CONSTRAINT emp_email_nn NOT NULL CONSTRAINT emp_email_uk UNIQUE, "
           "phone_number VARCHAR2(20), hire_date DATE DEFAULT SYSDATE CONSTRAINT emp_hire_date_nn "
           "NOT NULL, "
           "job_id VARCHAR2(10) CONSTRAINT emp_job_fk REFERENCES hr.jobs(job_id), "
           "salary NUMBER(8,2) CONSTRAINT emp_salary_min CHECK (salary > 0), "
           "commission_pct NUMBER(2,2), manager_id NUMBER(6) CONSTRAINT emp_manager_fk REFERENCES "
           "hr.employees(employee_id), department_id NUMBER(4) CONSTRAINT emp_dept_fk REFERENCES "
           "hr.departments(department_id))");
}

// HR rows: regions, countries, locations, jobs, departments and 160 employees
void hrRows(Session& s) {
    const char* regions[] = {"Europe", "Americas", "Asia", "Middle East and Africa"};
    for (int i = 0; i < 4; ++i)
        run(s, "INSERT INTO hr.regions VALUES (:1, :2)", {i + 1, regions[i]});
    struct C {
        const char *id, *name;
        int region;
    } countries[] = {{"UK", "United Kingdom", 1},
                     {"DE", "Germany", 1},
                     {"FR", "France", 1},
                     {"IT", "Italy", 1},
                     {"US", "United States of America", 2},
                     {"CA", "Canada", 2},
                     {"BR", "Brazil", 2},
                     {"JP", "Japan", 3},
                     {"CN", "China", 3},
                     {"IN", "India", 3},
                     {"AU", "Australia", 3},
                     {"EG", "Egypt", 4},
                     {"IL", "Israel", 4},
                     {"ZA", "South Africa", 4}};
    for (const auto& c : countries)
        run(s, "INSERT INTO hr.countries VALUES (:1, :2, :3)", {c.id, c.name, c.region});
    struct L {
        int id;
        const char *street, *postal, *city, *state, *country;
    } locs[] = {
        {1400, "2014 Jabberwocky Rd", "26192", "Southlake", "Texas", "US"},
        {1500, "2011 Interiors Blvd", "99236", "South San Francisco", "California", "US"},
        {1700, "2004 Charade Rd", "98199", "Seattle", "Washington", "US"},
        {1800, "147 Spadina Ave", "M5V 2L7", "Toronto", "Ontario", "CA"},
        {2400, "8204 Arthur St", nullptr, "London", nullptr, "UK"},
        {2500, "Magdalen Centre, The Oxford Science Park", "OX9 9ZB", "Oxford", "Oxford", "UK"},
        {2700, "Schwanthalerstr. 7031", "80925", "Munich", "Bavaria", "DE"},
        {1200, "2017 Shinjuku-ku", "1689", "Tokyo", "Tokyo Prefecture", "JP"}};
    for (const auto& l : locs)
        run(s, "INSERT INTO hr.locations VALUES (:1, :2, :3, :4, :5, :6)",
            {l.id, l.street, l.postal ? Value(l.postal) : Value(), l.city,
             l.state ? Value(l.state) : Value(), l.country});
    struct J {
        const char *id, *title;
        int lo, hi;
    } jobs[] = {{"AD_PRES", "President", 20000, 40000},
                {"AD_VP", "Administration Vice President", 15000, 30000},
                {"AD_ASST", "Administration Assistant", 3000, 6000},
                {"FI_MGR", "Finance Manager", 8200, 16000},
                {"FI_ACCOUNT", "Accountant", 4200, 9000},
                {"SA_MAN", "Sales Manager", 10000, 20000},
                {"SA_REP", "Sales Representative", 6000, 12000},
                {"PU_CLERK", "Purchasing Clerk", 2500, 5500},
                {"IT_PROG", "Programmer", 4000, 10000},
                {"ST_CLERK", "Stock Clerk", 2000, 5000},
                {"HR_REP", "Human Resources Representative", 4000, 9000},
                {"MK_MAN", "Marketing Manager", 9000, 15000}};
    for (const auto& j : jobs)
        run(s, "INSERT INTO hr.jobs VALUES (:1, :2, :3, :4)", {j.id, j.title, j.lo, j.hi});
    struct D {
        int id;
        const char* name;
        int loc;
    } depts[] = {
        {10, "Administration", 1700},   {20, "Marketing", 1800},   {30, "Purchasing", 1700},
        {40, "Human Resources", 2400},  {50, "Shipping", 1500},    {60, "IT", 1400},
        {70, "Public Relations", 2700}, {80, "Sales", 2500},       {90, "Executive", 1700},
        {100, "Finance", 1700},         {110, "Accounting", 1700}, {120, "Treasury", 1200}};
    for (const auto& d : depts)
        run(s,
            "INSERT INTO hr.departments (department_id, department_name, location_id) VALUES (:1, "
            ":2, :3)",
            {d.id, d.name, d.loc});
    const char* deptJob[] = {"AD_ASST",  "MK_MAN",     "PU_CLERK",   "HR_REP",
                             "ST_CLERK", "IT_PROG",    "HR_REP",     "SA_REP",
                             "AD_VP",    "FI_ACCOUNT", "FI_ACCOUNT", "FI_ACCOUNT"};
    auto ins = s.prepare("INSERT INTO hr.employees VALUES (:id, :fn, :ln, :email, :phone, :hired, "
                         ":job, :sal, :comm, :mgr, :dept)");
    for (int i = 0; i < 160; ++i) {
        int id = 100 + i;
        int d = i == 0 ? 8 : i % 12;
        std::string fn = kFirst[i % 30], ln = kLast[(i * 7) % 30];
        std::string email = (fn.substr(0, 1) + ln + std::to_string(id));
        for (auto& ch : email)
            ch = ch == ' ' ? '_' : char(std::toupper(static_cast<unsigned char>(ch)));
        char phone[32];
        std::snprintf(phone, sizeof phone, "515.123.%04d", 4000 + i * 13 % 6000);
        DateTime hired{1995 + i % 12, 1 + i % 12, 1 + i % 28, 0, 0, 0, 0};
        std::string job = i == 0 ? "AD_PRES" : deptJob[d];
        int sal = 2500 + (i * 379) % 9000 + (i == 0 ? 21000 : 0);
        ins->bind("id", id);
        ins->bind("fn", fn);
        ins->bind("ln", ln);
        ins->bind("email", email);
        ins->bind("phone", std::string(phone));
        ins->bind("hired", hired);
        ins->bind("job", job);
        ins->bind("sal", sal);
        ins->bind("comm", job == "SA_REP" ? Value(0.1 + (i % 3) * 0.05) : Value());
        ins->bind("mgr", i == 0 ? Value() : Value(100 + (i < 12 ? 0 : 1 + i % 11)));
        ins->bind("dept", depts[d].id);
        ins->execute();
    }
}

// HR comments, sequences, indexes and a read-only view
void hrObjects(Session& s) {
    run(s, "UPDATE hr.departments SET manager_id = 100 + mod(department_id, 11)");
    run(s, "COMMENT ON TABLE hr.employees IS 'Employees of the company, with their job, salary "
           "and manager'");
    run(s, "COMMENT ON COLUMN hr.employees.commission_pct IS 'Commission percentage; only for "
           "sales representatives'");
    run(s, "COMMENT ON TABLE hr.departments IS 'Departments and where they are'");
    run(s, "CREATE SEQUENCE hr.employees_seq START WITH 260 INCREMENT BY 1 NOCACHE");
    run(s,
        "CREATE SEQUENCE hr.departments_seq START WITH 280 INCREMENT BY 10 MAXVALUE 9990 NOCACHE");
    run(s,
        "CREATE SEQUENCE hr.locations_seq START WITH 3300 INCREMENT BY 100 MAXVALUE 9900 NOCACHE");
    run(s, "CREATE INDEX hr.emp_department_ix ON hr.employees (department_id)");
    run(s, "CREATE INDEX hr.emp_name_ix ON hr.employees (last_name, first_name)");
    run(s, "CREATE INDEX hr.dept_location_ix ON hr.departments (location_id)");
    run(s, "CREATE VIEW hr.emp_details_view AS SELECT e.employee_id, e.job_id, e.manager_id, "
           "e.department_id, d.location_id, l.country_id, e.first_name, e.last_name, e.salary, "
           "e.commission_pct, d.department_name, j.job_title, l.city, l.state_province, "
           "c.country_name, r.region_name FROM hr.employees e, hr.departments d, hr.jobs j, "
           "hr.locations l, hr.countries c, hr.regions r WHERE e.department_id = d.department_id "
           "AND d.location_id = l.location_id AND l.country_id = c.country_id AND c.region_id = "
           "r.region_id AND j.job_id = e.job_id WITH READ ONLY");
}

// OE: customers, products, orders, order items
void oeTables(Session& s) {
    run(s, "CREATE TABLE oe.customers (customer_id NUMBER(6) CONSTRAINT customers_pk PRIMARY KEY, "
           "cust_first_name VARCHAR2(20) CONSTRAINT cust_fname_nn NOT NULL, cust_last_name "
           "VARCHAR2(20) "
           "CONSTRAINT cust_lname_nn NOT NULL, cust_email VARCHAR2(40), credit_limit NUMBER(9,2) "
           "CONSTRAINT cust_credit_limit_max CHECK (credit_limit <= 5000), nls_territory "
           "VARCHAR2(30))");
    run(s, "CREATE TABLE oe.product_information (product_id NUMBER(6) CONSTRAINT "
           "product_information_pk "
           "PRIMARY KEY, product_name VARCHAR2(50), product_description VARCHAR2(2000), "
           "category_id NUMBER(2), "
           "list_price NUMBER(8,2), min_price NUMBER(8,2), product_status VARCHAR2(20) CONSTRAINT "
           "product_status_lov CHECK (product_status IN ('orderable', 'planned', 'under "
           "development', 'obsolete')))");
    run(s,
        "CREATE TABLE oe.orders (order_id NUMBER(12) CONSTRAINT order_pk PRIMARY KEY, order_date "
        "DATE "
        "CONSTRAINT order_date_nn NOT NULL, order_mode VARCHAR2(8) CONSTRAINT order_mode_lov CHECK "
        "(order_mode IN ('direct', 'online')), customer_id NUMBER(6) CONSTRAINT "
        "order_customer_id_nn NOT NULL "
        "CONSTRAINT orders_customer_id_fk REFERENCES oe.customers(customer_id), order_status "
        "NUMBER(2), "
        "order_total NUMBER(8,2), sales_rep_id NUMBER(6))");
    run(s, "CREATE TABLE oe.order_items (order_id NUMBER(12) CONSTRAINT order_items_order_id_fk "
           "REFERENCES "
           "oe.orders(order_id), line_item_id NUMBER(3) NOT NULL, product_id NUMBER(6) NOT NULL "
           "CONSTRAINT "
           "order_items_product_id_fk REFERENCES oe.product_information(product_id), unit_price "
           "NUMBER(8,2), "
           "quantity NUMBER(8), CONSTRAINT order_items_pk PRIMARY KEY (order_id, line_item_id))");
    run(s, "GRANT SELECT ON oe.customers TO hr");
    run(s, "GRANT SELECT, REFERENCES ON hr.employees TO oe");
}

// OE rows: customers, products, orders with their items
void oeRows(Session& s) {
    const char* territories[] = {"AMERICA", "GERMANY", "ITALY", "CHINA", "JAPAN", "INDIA"};
    auto cust = s.prepare("INSERT INTO oe.customers VALUES (:1, :2, :3, :4, :5, :6)");
    for (int i = 0; i < 120; ++i) {
        std::string fn = kFirst[(i * 11) % 30], ln = kLast[(i * 13) % 30];
        cust->bind(1, 101 + i);
        cust->bind(2, fn);
        cust->bind(3, ln);
        cust->bind(4, fn + "." + ln.substr(0, ln.find(' ')) + "@example.com");
        cust->bind(5, 100 * (1 + i % 50));
        cust->bind(6, territories[i % 6]);
        cust->execute();
    }
    const char* products[] = {
        "Monitor 17/HR",  "Monitor 19/SD",    "Keyboard",       "Mouse +WP", "Laser Printer",
        "Inkjet Printer", "Hard Drive 500GB", "Memory 4GB",     "Cable Set", "Docking Station",
        "Laptop 15",      "Desktop Tower",    "Scanner",        "Webcam HD", "Speaker Pair",
        "Headset",        "USB Hub",          "Network Switch", "Router",    "Tablet 10"};
    const char* statuses[] = {"orderable", "orderable", "planned", "under development", "obsolete"};
    auto prod = s.prepare("INSERT INTO oe.product_information VALUES (:1, :2, :3, :4, :5, :6, :7)");
    for (int i = 0; i < 20; ++i) {
        int price = 15 + (i * 97) % 900;
        prod->bind(1, 3000 + i);
        prod->bind(2, products[i]);
        prod->bind(3, std::string("A ") + products[i] + " for the office.");
        prod->bind(4, 10 + i % 5);
        prod->bind(5, price);
        prod->bind(6, price * 8 / 10);
        prod->bind(7, statuses[i % 5]);
        prod->execute();
    }
    auto ord = s.prepare("INSERT INTO oe.orders VALUES (:1, :2, :3, :4, :5, :6, :7)");
    auto item = s.prepare("INSERT INTO oe.order_items VALUES (:1, :2, :3, :4, :5)");
    for (int i = 0; i < 150; ++i) {
        int id = 2400 + i;
        int lines = 1 + i % 4;
        double total = 0;
        for (int l = 1; l <= lines; ++l) {
            int pid = 3000 + (i * 3 + l * 7) % 20;
            int price = 15 + ((pid - 3000) * 97) % 900;
            int qty = 1 + (i + l) % 9;
            total += double(price) * qty;
        }
        ord->bind(1, id);
        ord->bind(
            2, DateTime{2004 + i % 4, 1 + i % 12, 1 + (i * 5) % 28, 9 + i % 9, (i * 7) % 60, 0, 0});
        ord->bind(3, i % 3 ? "online" : "direct");
        ord->bind(4, 101 + (i * 7) % 120);
        ord->bind(5, i % 10);
        ord->bind(6, total);
        ord->bind(7, i % 3 ? Value() : Value(150 + i % 20));
        ord->execute();
        for (int l = 1; l <= lines; ++l) {
            int pid = 3000 + (i * 3 + l * 7) % 20;
            item->bind(1, id);
            item->bind(2, l);
            item->bind(3, pid);
            item->bind(4, 15 + ((pid - 3000) * 97) % 900);
            item->bind(5, 1 + (i + l) % 9);
            item->execute();
        }
    }
}

// OE sequences, indexes and views, and one object of each kind the object managers show:
// a view whose table is gone, index kinds, partitioned tables, stored code, synonyms
void objectKinds(Session& s) {
    run(s, "CREATE SEQUENCE oe.orders_seq START WITH 2550 NOCACHE");
    run(s, "CREATE INDEX oe.ord_customer_ix ON oe.orders (customer_id)");
    run(s, "CREATE INDEX oe.item_product_ix ON oe.order_items (product_id)");
    run(s, "CREATE VIEW oe.customer_totals AS SELECT c.customer_id, c.cust_last_name, "
           "COUNT(o.order_id) orders, NVL(SUM(o.order_total), 0) total FROM oe.customers c, "
           "oe.orders o WHERE o.customer_id(+) = c.customer_id GROUP BY c.customer_id, "
           "c.cust_last_name");
    // a view whose table is gone, as schemas in use have
    run(s, "CREATE FORCE VIEW oe.old_promotions AS SELECT promo_id, promo_name FROM oe.promotions");
    // index kinds and segment attributes
    run(s, "CREATE BITMAP INDEX oe.ord_mode_ix ON oe.orders (order_mode) NOLOGGING");
    run(s, "CREATE UNIQUE INDEX oe.prod_name_uk ON oe.product_information (product_name) "
           "PCTFREE 5 STORAGE (INITIAL 128K) TABLESPACE USERS");
    run(s, "CREATE INDEX hr.emp_hired_ix ON hr.employees (hire_date DESC)");
    run(s, "CREATE INDEX hr.emp_upper_name_ix ON hr.employees (UPPER(last_name))");
    run(s, "ALTER TABLE oe.orders ADD CONSTRAINT order_total_min CHECK (order_total >= 0) "
           "DISABLE");
    // a range- and a hash-partitioned table
    run(s, "CREATE TABLE oe.order_history (order_id NUMBER(12), order_date DATE, customer_id "
           "NUMBER(6), order_total NUMBER(8,2)) PCTFREE 5 STORAGE (INITIAL 256K NEXT 256K) "
           "PARTITION BY RANGE (order_date) ("
           "PARTITION oh_2005 VALUES LESS THAN (TO_DATE('2006-01-01', 'YYYY-MM-DD')) "
           "TABLESPACE USERS, "
           "PARTITION oh_2006 VALUES LESS THAN (TO_DATE('2007-01-01', 'YYYY-MM-DD')) "
           "TABLESPACE USERS, "
           "PARTITION oh_rest VALUES LESS THAN (MAXVALUE) TABLESPACE SYSAUX NOLOGGING)");
    run(s, "INSERT INTO oe.order_history SELECT order_id, order_date, customer_id, order_total "
           "FROM oe.orders");
    run(s, "CREATE TABLE hr.emp_audit (audit_id NUMBER CONSTRAINT emp_audit_pk PRIMARY KEY, "
           "employee_id NUMBER(6), changed DATE, note VARCHAR2(100)) "
           "PARTITION BY HASH (audit_id) PARTITIONS 4 STORE IN (USERS, SYSAUX)");
    run(s, "INSERT INTO hr.emp_audit SELECT employee_id * 10, employee_id, hire_date, 'hired as ' "
           "|| job_id FROM hr.employees");
    run(s, "ANALYZE TABLE oe.order_history COMPUTE STATISTICS");
    // stored code of each kind: a package with its body, one without, a body whose package is
    // missing (INVALID), triggers of several kinds (one disabled), synonyms
    run(s, "CREATE OR REPLACE PROCEDURE hr.raise_salary(p_employee_id IN NUMBER, p_pct IN NUMBER "
           "DEFAULT 5) IS\nBEGIN\n  UPDATE hr.employees SET salary = salary * (1 + p_pct / 100)"
           "\n   WHERE employee_id = p_employee_id;\nEND raise_salary;");
    run(s, "CREATE OR REPLACE FUNCTION hr.annual_salary(p_employee_id IN NUMBER) RETURN NUMBER "
           "IS\n  v_sal NUMBER;\nBEGIN\n  SELECT salary * 12 INTO v_sal FROM hr.employees\n"
           "   WHERE employee_id = p_employee_id;\n  RETURN v_sal;\nEND annual_salary;");
    run(s, "CREATE OR REPLACE PACKAGE hr.emp_admin AS\n  PROCEDURE hire(p_last_name VARCHAR2, "
           "p_job_id VARCHAR2, p_department_id NUMBER);\n  PROCEDURE fire(p_employee_id "
           "NUMBER);\n  FUNCTION headcount(p_department_id NUMBER) RETURN PLS_INTEGER;\n"
           "  FUNCTION headcount RETURN PLS_INTEGER;\nEND emp_admin;");
    run(s, "CREATE OR REPLACE PACKAGE BODY hr.emp_admin AS\n  PROCEDURE hire(p_last_name "
           "VARCHAR2, p_job_id VARCHAR2, p_department_id NUMBER) IS\n  BEGIN\n    NULL;\n  "
           "END;\n  PROCEDURE fire(p_employee_id NUMBER) IS\n  BEGIN\n    DELETE FROM "
           "hr.employees WHERE employee_id = p_employee_id;\n  END;\n  FUNCTION "
           "headcount(p_department_id NUMBER) RETURN PLS_INTEGER IS\n  BEGIN\n    RETURN 0;"
           "\n  END;\n  FUNCTION headcount RETURN PLS_INTEGER IS\n  BEGIN\n    RETURN 0;\n"
           "  END;\nEND emp_admin;");
    run(s, "CREATE OR REPLACE PACKAGE oe.order_consts AS\n  c_status_new CONSTANT NUMBER := 0;"
           "\n  c_status_shipped CONSTANT NUMBER := 4;\n  c_max_lines CONSTANT PLS_INTEGER := "
           "99;\nEND order_consts;");
    run(s, "CREATE OR REPLACE PACKAGE BODY oe.order_tools AS\n  PROCEDURE recalc IS\n  BEGIN"
           "\n    NULL;\n  END;\nEND order_tools;");
    run(s, "CREATE OR REPLACE TRIGGER hr.employees_bi BEFORE INSERT ON hr.employees FOR EACH "
           "ROW\nBEGIN\n  IF :new.hire_date IS NULL THEN\n    :new.hire_date := SYSDATE;\n"
           "  END IF;\nEND;");
    run(s, "CREATE OR REPLACE TRIGGER hr.salary_au AFTER UPDATE OF salary ON hr.employees "
           "REFERENCING OLD AS o NEW AS n FOR EACH ROW WHEN (n.salary > o.salary * 2)\nBEGIN\n"
           "  INSERT INTO hr.emp_audit (audit_id, employee_id, changed, note)\n  VALUES "
           "(:n.employee_id * 1000, :n.employee_id, SYSDATE, 'big raise');\nEND;");
    run(s, "CREATE OR REPLACE TRIGGER oe.orders_biud BEFORE INSERT OR UPDATE OR DELETE ON "
           "oe.orders\nBEGIN\n  NULL;\nEND;");
    run(s, "ALTER TRIGGER oe.orders_biud DISABLE");
    run(s, "CREATE SYNONYM oe.employees FOR hr.employees");
    run(s, "CREATE PUBLIC SYNONYM regions FOR hr.regions");
}

// A second user tablespace of two files, one autoextensible, holding an archive table and its
// index (kept by SYSTEM, so that the sample schemas stay as they are), and a temporary
// tablespace in a group of its own.
void storageKinds(Session& s) {
    run(s, "CREATE TABLESPACE EXAMPLE DATAFILE 'example01.dbf' SIZE 20M AUTOEXTEND ON NEXT 5M "
           "MAXSIZE 200M, 'example02.dbf' SIZE 10M EXTENT MANAGEMENT LOCAL AUTOALLOCATE");
    run(s, "CREATE TEMPORARY TABLESPACE TEMP_OE TEMPFILE 'temp_oe01.dbf' SIZE 10M "
           "TABLESPACE GROUP TEMP_GRP");
    run(s, "CREATE TABLE system.order_archive (order_id NUMBER(12), order_date DATE, "
           "order_total NUMBER(8,2)) TABLESPACE EXAMPLE");
    run(s, "INSERT INTO system.order_archive SELECT order_id, order_date, order_total FROM "
           "oe.orders");
    run(s, "CREATE INDEX system.order_archive_date_ix ON system.order_archive (order_date) "
           "TABLESPACE EXAMPLE");
}

} // namespace

void fillDemo(Session& s, sqlite3* db) {
    sampleUser(s, db, "HR");
    sampleUser(s, db, "OE");
    hrTables(s);
    hrRows(s);
    hrObjects(s);
    oeTables(s);
    oeRows(s);
    objectKinds(s);
    storageKinds(s);
    s.commit();
}

} // namespace orv::engine

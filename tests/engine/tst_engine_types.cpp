// Object and collection types: CREATE / DROP TYPE, the TYPES views, and PL/SQL variables of
// the schema's types with their constructors and collection methods.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

// Runs one statement or anonymous block on the session and returns its DBMS_OUTPUT lines joined by
// "|". If an OraError is raised, it returns "ORA-" followed by the code from std::to_string and
// the error text, so error 6550 reads "ORA-6550" with no zero padding. Callers therefore match
// that unpadded prefix. A block that prints nothing returns the empty string.
std::string output(Session& s, const std::string& text) {
    try {
        auto st = s.prepare(text);
        st->execute();
        std::string out;
        // The separator is added only when output already exists: lines "a" and "b" become "a|b",
        // and a single line gets no "|".
        for (const auto& line : st->takeOutput())
            out += (out.empty() ? "" : "|") + line;
        return out;
    } catch (const OraError& e) {
        return "ORA-" + std::to_string(e.code()) + ": " + e.text();
    }
}

} // namespace

// Qt Test runs the private slots in declaration order on one shared database. Later slots depend
// on earlier ones: assignFromFunction calls evens and points, which tableOfCollection creates.
// dropAndReplace removes point_t and point_list, so it must stay last.
class TstEngineTypes : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Holds the opened database; its dev session is the one used by every slot.
    DevDatabase db_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // A fresh database file in the temporary directory, whose dev user has only these three
        // privileges.
        db_ = openDevDatabase(dir_.filePath("types.db"), "create session, create type, create procedure");
        // The order matters because point_list is a table of point_t, so point_t must exist before
        // it. A nonzero failure code stops initTestCase with the statement and its error text.
        for (const char* sql : {
                 "create type point_t as object (x number, y number, label varchar2(20))",
                 "create or replace type num_list as table of number",
                 "create type name_array as varray(3) of varchar2(30)",
                 "create type point_list as table of point_t",
             })
            QVERIFY2(failure(*db_.dev, sql).code == 0,
                     qPrintable(QString::fromStdString(sql + (": " + failure(*db_.dev, sql).text))));
    }

    // Expected rows come back as lines joined by "\n", with columns joined by "|" and NULL shown
    // as "<null>". Only the object type counts attributes (POINT_T has 3). Only the varray has an
    // upper bound, only the VARCHAR2 element has a length, and only the user-defined element type
    // POINT_T has an owner (DEV).
    void dictionary() {
        Session& dev = *db_.dev;
        QCOMPARE(QString::fromStdString(query(
                     dev, "select type_name, typecode, attributes from user_types order by 1")),
                 QString("NAME_ARRAY|COLLECTION|0\nNUM_LIST|COLLECTION|0\nPOINT_LIST|COLLECTION|0\n"
                         "POINT_T|OBJECT|3"));
        QCOMPARE(QString::fromStdString(query(
                     dev, "select type_name, coll_type, upper_bound, elem_type_owner, "
                          "elem_type_name, length from user_coll_types order by 1")),
                 QString("NAME_ARRAY|VARYING ARRAY|3|<null>|VARCHAR2|30\n"
                         "NUM_LIST|TABLE|<null>|<null>|NUMBER|<null>\n"
                         "POINT_LIST|TABLE|<null>|DEV|POINT_T|<null>"));
        QCOMPARE(QString::fromStdString(query(
                     dev, "select attr_no, attr_name, attr_type_name, length from "
                          "user_type_attrs where type_name = 'POINT_T' order by attr_no")),
                 QString("1|X|NUMBER|<null>\n2|Y|NUMBER|<null>\n3|LABEL|VARCHAR2|20"));
        QCOMPARE(QString::fromStdString(query(
                     dev, "select object_type, status from user_objects where object_name = "
                          "'NUM_LIST'")),
                 QString("TYPE|VALID"));
        // The stored source starts at "type", without the CREATE prefix, and ends with a newline.
        QCOMPARE(QString::fromStdString(query(
                     dev, "select text from user_source where name = 'NUM_LIST'")),
                 QString("type num_list as table of number\n"));
    }

    // Trace: l starts as 10, 20, 30. extend adds a fourth empty slot, which l(4) fills with 40, so
    // count is 4, the total is 100, first is 1 and last is 4. a.extend(2) makes two elements with
    // only a(1) set, giving "2:x". p.x becomes 1 + 5 = 6, which gives "4:100:1-4|2:x|6,2 origin".
    void plsqlVariables() {
        QCOMPARE(QString::fromStdString(output(*db_.dev, R"(
declare
  l num_list := num_list(10, 20, 30);
  a name_array := name_array();
  p point_t := point_t(1, 2, 'origin');
  total number := 0;
begin
  l.extend;
  l(4) := 40;
  for i in 1 .. l.count loop
    total := total + l(i);
  end loop;
  a.extend(2);
  a(1) := 'x';
  p.x := p.x + 5;
  dbms_output.put_line(l.count || ':' || total || ':' || l.first || '-' || l.last);
  dbms_output.put_line(a.count || ':' || a(1));
  dbms_output.put_line(p.x || ',' || p.y || ' ' || p.label);
end;)")),
                 QString("4:100:1-4|2:x|6,2 origin"));
        // a constructor takes one value for each attribute
        QVERIFY(output(*db_.dev, "declare p point_t := point_t(1); begin null; end;")
                    .rfind("ORA-6550", 0) == 0);
    }

    // TABLE (collection) in FROM: a function's result in SQL, a variable or parameter in
    // PL/SQL; COLUMN_VALUE for scalar elements, the attributes for object elements.
    void tableOfCollection() {
        // The functions cover several result shapes: a scalar collection filled with extend
        // (evens), an object collection filled by BULK COLLECT (points), exact decimals
        // (fractions), and a scalar function (one). largest reads a collection parameter through
        // TABLE. evens and points stay in the schema for assignFromFunction.
        Session& dev = *db_.dev;
        for (const char* sql : {
                 "create function evens(n number) return num_list is\n  l num_list := "
                 "num_list();\nbegin\n  for i in 1 .. n loop\n    l.extend;\n    l(l.count) := "
                 "i * 2;\n  end loop;\n  return l;\nend;",
                 "create function points return point_list is\n  l point_list;\nbegin\n  "
                 "select level x, level * 10 y, 'p' || level label bulk collect into l from "
                 "dual connect by level <= 3;\n  return l;\nend;",
                 "create function fractions return num_list is\n  l num_list := num_list(0.1, "
                 "1/3, 12345678901234567890.5);\nbegin\n  return l;\nend;",
                 "create function one return number is begin return 1; end;",
                 "create procedure largest(l num_list) is\n  n number;\nbegin\n  select "
                 "max(column_value) into n from table(l);\n  dbms_output.put_line(n);\nend;",
             })
            QVERIFY2(failure(dev, sql).code == 0, sql);
        // Each case pairs a statement with either the rows it should return or an expected ORA
        // code. evens(0) yields no rows, so the expected text is empty. A scalar literal, a scalar
        // function, or a NULL cast to an object type all give ORA-22905. An unknown type gives
        // ORA-00902 and an unknown function gives ORA-00904.
        const DialectCase cases[] = {
            {"select column_value from table(evens(3))", "2\n4\n6"},
            {"select sum(column_value), count(*) from table(evens(4))", "20|4"},
            {"select e.column_value * 10 from table(evens(2)) e order by 1 desc", "40\n20"},
            {"select * from table(evens(0))", ""},
            {"select x, y, label from table(points) order by x desc", "3|30|p3\n2|20|p2\n1|10|p1"},
            {"select p.label from table(points()) p, table(evens(2)) e where p.x * 2 = "
             "e.column_value order by 1",
             "p1\np2"},
            // numbers stay exact on the way through
            {"select column_value from table(fractions)",
             "0.1\n.3333333333333333333333333333333333333333\n12345678901234567890.5"},
            {"select * from table(1)", "ORA-22905"},
            {"select * from table(upper('a'))", "ORA-22905"},
            {"select * from table(one)", "ORA-22905"},
            {"select * from table(cast(null as point_t))", "ORA-22905"},
            {"select * from table(cast(null as no_such_type))", "ORA-00902"},
            {"select * from table(no_such_function(1))", "ORA-00904"},
            {"select cast(1 as num_list) from dual", "ORA-00932"},
        };
        checkCases(dev, std::begin(cases), std::end(cases));
        // Trace: the ordered loop builds "1,3,5,". Then l.delete(2) removes the element at index 2
        // (the value 1), so TABLE(l) counts 2 rows. Of 'EVENS' and 'NOPE', only EVENS names an
        // object, so n is 1. Finally largest prints the maximum of 5 and 3, which is 5.
        QCOMPARE(QString::fromStdString(output(dev, R"(
declare
  l num_list := num_list(5, 1, 3);
  a name_array := name_array('EVENS', 'NOPE');
  s varchar2(100);
  n number;
begin
  for r in (select column_value v from table(l) order by 1) loop
    s := s || r.v || ',';
  end loop;
  l.delete(2);
  select count(*) into n from table(l);
  s := s || n;
  select count(*) into n from user_objects where object_name in (select column_value from table(a));
  dbms_output.put_line(s || ':' || n);
  largest(l);
end;)")),
                 QString("1,3,5,2:1|5"));
    }

    // a := f(...) for a collection of a schema type, and a function that fills its result by
    // BULK COLLECT read back through TABLE (...)
    void assignFromFunction() {
        // The package declares broken so that its raise_application_error can be checked through
        // an assignment.
        Session& dev = *db_.dev;
        for (const char* sql : {
                 "create package lists as\n  function squares(n number) return num_list;\n  "
                 "function broken return num_list;\nend;",
                 "create package body lists as\n  function squares(n number) return num_list is\n"
                 "    l num_list;\n  begin\n    select level * level bulk collect into l from "
                 "dual connect by level <= n;\n    return l;\n  end;\n  function broken return "
                 "num_list is\n  begin\n    raise_application_error(-20001, 'no list');\n  "
                 "end;\nend;",
             })
            QVERIFY2(failure(dev, sql).code == 0, sql);
        // MULTISET keeps the subquery's ORDER BY, so "2|p2" comes before "1|p1". The error cases
        // have distinct codes. A character column into a NUMBER collection gives ORA-00932. Two
        // columns into a scalar collection give ORA-00913. One column into three-attribute objects
        // gives ORA-00947. Casting to an object type rather than a collection gives ORA-00932.
        const DialectCase cases[] = {
            {"select column_value from table(lists.squares(3))", "1\n4\n9"},
            // CAST (MULTISET (subquery) AS type): the subquery's rows, in their order
            {"select column_value from table(cast(multiset(select level * 3 from dual connect "
             "by level <= 3) as num_list))",
             "3\n6\n9"},
            {"select x, label from table(cast(multiset(select level, level * 10, 'p' || level "
             "from dual connect by level <= 2 order by 1 desc) as point_list))",
             "2|p2\n1|p1"},
            {"select count(*) from table(cast(multiset(select 1 from dual where 1 = 0) as "
             "num_list))",
             "0"},
            {"select * from table(cast(multiset(select 'a' from dual) as num_list))", "ORA-00932"},
            {"select * from table(cast(multiset(select 1, 2 from dual) as num_list))", "ORA-00913"},
            {"select * from table(cast(multiset(select 1 from dual) as point_list))", "ORA-00947"},
            {"select * from table(cast(multiset(select 1 from dual) as point_t))", "ORA-00932"},
            {"select * from table(cast(multiset(select 1 from dual) as no_such_type))",
             "ORA-00902"},
        };
        checkCases(dev, std::begin(cases), std::end(cases));
        // Trace: evens(3) is 2, 4, 6, giving "3:2,6". squares(2) is 1, 4, giving "2:4". evens(0)
        // gives count 0. points() gives label p2 and y 30 for the third element. Doubling evens(3)
        // gives 4, 8, 12, so l(3) is 12.
        QCOMPARE(QString::fromStdString(output(dev, R"(
declare
  l num_list := num_list(7, 8, 9, 10);
  p point_list;
  k number := 3;
begin
  l := evens(k);
  dbms_output.put_line(l.count || ':' || l(1) || ',' || l(3));
  l := lists.squares(2);
  dbms_output.put_line(l.count || ':' || l(2));
  l := evens(0);
  dbms_output.put_line(l.count);
  p := points();
  dbms_output.put_line(p.count || ':' || p(2).label || ',' || p(3).y);
  l := cast(multiset(select column_value * 2 from table(evens(k))) as num_list);
  dbms_output.put_line(l.count || ':' || l(3));
end;)")),
                 QString("3:2,6|2:4|0|3:p2,30|3:12"));
        // the function's error comes through; a scalar is no collection
        QVERIFY(output(dev, "declare l num_list; begin l := lists.broken(); end;")
                    .rfind("ORA-20001: no list", 0) == 0);
        // The PLS-00382 text is searched for anywhere, since it appears inside the block's compile
        // error message rather than at its start.
        QVERIFY(output(dev, "declare l num_list; k number := 1; begin l := k; end;")
                    .find("PLS-00382") != std::string::npos);
    }

    // The cases run in order, and each one relies on the state left by the ones before it.
    void dropAndReplace() {
        Session& dev = *db_.dev;
        // Each case pairs a statement with the error code failure should report, where 0 means the
        // statement succeeded.
        struct Case {
            const char* sql;
            int code;
        } cases[] = {
            // POINT_LIST's elements are POINT_Ts
            {"drop type point_t", 2303},
            {"create or replace type point_t as object (x number)", 2303},
            {"create type num_list as table of varchar2(10)", 955},
            {"create type bad_list as table of no_such_type", 24344},
            {"create type body point_t as member function f return number is begin return 1; "
             "end; end;",
             3001},
            {"drop type no_such_type", 4043},
            {"drop type point_t force", 0},
            {"drop type point_list", 0},
        };
        // Point_t can be neither dropped nor replaced while point_list uses it (2303), and reusing
        // the name num_list gives 955. bad_list fails with 24344 but is still created, which is
        // why its status is checked next. Only FORCE drops point_t while point_list still refers
        // to it.
        for (const auto& c : cases)
            QVERIFY2(failure(dev, c.sql).code == c.code, c.sql);
        QCOMPARE(QString::fromStdString(query(
                     dev, "select status from user_objects where object_name = 'BAD_LIST'")),
                 QString("INVALID"));
        // Both point_t and point_list are gone by now, so no type name starts with POINT.
        QCOMPARE(QString::fromStdString(query(
                     dev, "select count(*) from user_types where type_name like 'POINT%'")),
                 QString("0"));
    }
};

// The .moc include is required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstEngineTypes)
#include "tst_engine_types.moc"

#include "template_runner.h"

#include <algorithm>
#include <sstream>

namespace orv::engine::test::templates {

namespace {

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::string::size_type from = 0;
    for (;;) {
        auto nl = text.find('\n', from);
        out.push_back(text.substr(from, nl == std::string::npos ? nl : nl - from));
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    return out;
}

std::string join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v)
        out += (out.empty() ? "" : "\n") + s;
    return out;
}

std::string substitute(std::string sql, Conn c) {
    for (auto p = sql.find("{P}"); p != std::string::npos; p = sql.find("{P}"))
        sql.replace(p, 3, Fixture::prefix(c));
    return sql;
}

Result run(Session& s, const Row& row) {
    Result r;
    try {
        for (const auto& st : row.setup)
            exec(s, st);
        auto st = s.prepare(substitute(row.sql, row.conn));
        for (const auto& [name, value] : row.binds)
            st->bind(name, value);
        st->execute();
        for (const auto& c : st->columns())
            r.names.push_back(c.name);
        while (st->fetch()) {
            std::vector<Value> line;
            for (size_t c = 0; c < st->columns().size(); ++c)
                line.push_back(st->value(int(c)));
            r.values.push_back(std::move(line));
        }
    } catch (const OraError& e) {
        r.error = {e.code(), e.offset(), e.what()};
    }
    return r;
}

std::string mismatch(const std::string& want, const std::string& got) {
    return "expected:\n" + want + "\ngot:\n" + got;
}

std::string evaluate(const Check& c, const Result& r) {
    if (c.kind == Check::Error) {
        if (r.error.code == c.code) return {};
        return "expected ORA-" + std::to_string(c.code) + ", got " +
               (r.error.code ? r.error.text : std::to_string(r.values.size()) + " rows");
    }
    if (r.error.code) return "failed: " + r.error.text;
    switch (c.kind) {
    case Check::Rows:
    case Check::Set: {
        std::vector<std::string> got;
        const auto all = r.lines(c.cols);
        for (size_t i = 0; i < r.values.size(); ++i)
            if (c.keys.empty() || c.keys.count(r.cell(i, 0))) got.push_back(all[i]);
        auto want = split(c.text);
        if (c.kind == Check::Set) {
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
        }
        return got == want ? std::string() : mismatch(join(want), join(got));
    }
    case Check::Contains: {
        const auto got = r.lines(c.cols);
        for (const auto& w : split(c.text))
            if (std::find(got.begin(), got.end(), w) == got.end())
                return "missing row: " + w + "\ngot:\n" + join(got);
        return {};
    }
    case Check::Columns: {
        std::string got;
        for (const auto& n : r.names)
            got += (got.empty() ? "" : "|") + n;
        return got == c.text ? std::string() : mismatch(c.text, got);
    }
    case Check::Lines: {
        std::string got;
        for (size_t i = 0; i < r.values.size(); ++i) {
            const auto line = r.cell(i, 0);
            if (line.empty() || line.back() != '\n')
                return "line " + std::to_string(i + 1) + " does not end with a line feed";
            got += line;
        }
        return got == c.text ? std::string() : mismatch(c.text, got);
    }
    case Check::Custom:
        return c.fn(r);
    case Check::Error:
        break;
    }
    return {};
}

} // namespace

std::vector<std::string> Result::lines(const std::vector<int>& cols) const {
    std::vector<std::string> out;
    for (size_t r = 0; r < values.size(); ++r) {
        std::string line;
        if (cols.empty()) {
            for (size_t c = 0; c < values[r].size(); ++c)
                line += (c ? "|" : "") + render(values[r][c]);
        } else {
            for (size_t i = 0; i < cols.size(); ++i)
                line += (i ? "|" : "") + cell(r, cols[i]);
        }
        out.push_back(line);
    }
    return out;
}

Check rows(const std::string& text, std::vector<int> cols) {
    Check c;
    c.kind = Check::Rows;
    c.text = text;
    c.cols = std::move(cols);
    return c;
}

Check rowsOf(std::set<std::string> keys, const std::string& text, std::vector<int> cols) {
    Check c = rows(text, std::move(cols));
    c.keys = std::move(keys);
    return c;
}

Check set(const std::string& text, std::vector<int> cols) {
    Check c = rows(text, std::move(cols));
    c.kind = Check::Set;
    return c;
}

Check contains(const std::string& text, std::vector<int> cols) {
    Check c = rows(text, std::move(cols));
    c.kind = Check::Contains;
    return c;
}

Check error(int code) {
    Check c;
    c.kind = Check::Error;
    c.code = code;
    return c;
}

Check columns(const std::string& names) {
    Check c;
    c.kind = Check::Columns;
    c.text = names;
    return c;
}

Check lines(const std::string& text) {
    Check c;
    c.kind = Check::Lines;
    c.text = text;
    return c;
}

Check custom(std::function<std::string(const Result&)> fn) {
    Check c;
    c.kind = Check::Custom;
    c.fn = std::move(fn);
    return c;
}

bool Fixture::open() {
    if (!dir_.isValid()) return false;
    const QString path = dir_.filePath("demo.db");
    auto system = openDb(path, "system", "Demo_pw1", ConnectMode::Normal, true, true);
    exec(*system, "alter user hr identified by Hr_pw1 account unlock");
    exec(*system, "create user auditor identified by Aud_pw1");
    exec(*system, "grant create session, select any dictionary to auditor");
    // a two-column foreign key, which the demo does not have
    exec(*system, "create user shop identified by Shop_pw1 default tablespace users");
    exec(*system, "create table shop.grades (job_id varchar2(10), grade number(2), "
                  "constraint grades_pk primary key (job_id, grade))");
    exec(*system, "create table shop.assignments (employee_id number(6) not null, job_id "
                  "varchar2(10), grade number(2), constraint assign_grade_fk foreign key "
                  "(job_id, grade) references shop.grades (job_id, grade))");
    // one column of each type the program formats
    exec(*system, "create table shop.kinds (i integer, s smallint, v varchar(10), c char(3), "
                  "f float, r raw(16), d date, l long, cl clob, b blob, n number(5,2), z number(*,0), "
                  "p number(6))");
    system.reset();
    sys_ = openDb(path, "sys", "Demo_pw1", ConnectMode::SysDba);
    hr_ = openDb(path, "hr", "Hr_pw1");
    auditor_ = openDb(path, "auditor", "Aud_pw1");
    for (auto* s : {sys_.get(), hr_.get(), auditor_.get()})
        s->setAutoCommit(true);
    return true;
}

Session& Fixture::session(Conn c) {
    return c == Sys ? *sys_ : c == Hr ? *hr_ : *auditor_;
}

void addRows(const std::vector<Row>& table) {
    QTest::addColumn<int>("row");
    std::set<std::string> seen;
    for (size_t i = 0; i < table.size(); ++i) {
        std::string tag = table[i].name;
        tag += table[i].conn == Sys ? " (dba)" : table[i].conn == Hr ? " (user)" : " (dictionary)";
        QVERIFY2(seen.insert(tag).second, tag.c_str());
        QTest::newRow(tag.c_str()) << int(i);
    }
}

void runRow(Fixture& f, const std::vector<Row>& table, int index) {
    const Row& row = table[size_t(index)];
    const Result r = run(f.session(row.conn), row);
    const std::string msg = evaluate(row.check, r);
    if (row.xfail) QEXPECT_FAIL("", row.xfail, Abort);
    QVERIFY2(msg.empty(), msg.c_str());
}

} // namespace orv::engine::test::templates

#include "common/enginetest.h"

#include <QtTest>

#include <cstdio>

namespace orv::engine::test {

std::string render(const Value& v) {
    switch (v.v.index()) {
    case 0:
        return "<null>";
    case 1:
        return std::to_string(std::get<1>(v.v));
    case 2: {
        char b[64];
        std::snprintf(b, sizeof b, "%.15g", std::get<2>(v.v));
        return b;
    }
    case 3:
        return std::get<3>(v.v);
    case 4: {
        const auto& d = std::get<4>(v.v);
        char b[64];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                      d.minute, d.second);
        return b;
    }
    default:
        return "<bytes:" + std::to_string(std::get<5>(v.v).size()) + ">";
    }
}

std::string query(Session& s, const std::string& sql, const std::vector<Value>& binds) {
    auto st = s.prepare(sql);
    for (size_t i = 0; i < binds.size(); ++i)
        st->bind(int(i) + 1, binds[i]);
    st->execute();
    std::string out;
    while (st->fetch()) {
        if (!out.empty()) out += "\n";
        for (size_t c = 0; c < st->columns().size(); ++c)
            out += (c ? "|" : "") + render(st->value(int(c)));
    }
    return out;
}

std::string rowsOrError(Session& s, const std::string& sql, const std::vector<Value>& binds) {
    try {
        return query(s, sql, binds);
    } catch (const OraError& e) {
        return e.what();
    }
}

std::int64_t exec(Session& s, const std::string& sql, const std::vector<Value>& binds) {
    auto st = s.prepare(sql);
    for (size_t i = 0; i < binds.size(); ++i)
        st->bind(int(i) + 1, binds[i]);
    st->execute();
    return st->rowsAffected();
}

Failure failure(Session& s, const std::string& sql) {
    try {
        auto st = s.prepare(sql);
        st->execute();
        while (st->fetch()) {
        }
    } catch (const OraError& e) {
        return {e.code(), e.offset(), e.what()};
    }
    return {};
}

std::unique_ptr<Session> openDb(const QString& path, const std::string& user,
                                const std::string& password, ConnectMode mode, bool create,
                                bool demo) {
    OpenOptions o;
    o.path = path.toStdString();
    o.createIfMissing = create;
    o.withDemo = demo;
    return Session::open(o, user, password, mode);
}

DevDatabase openDevDatabase(const QString& path, const std::string& grants) {
    DevDatabase d;
    d.sys = openDb(path, "sys", "Change_me1", ConnectMode::SysDba, true);
    exec(*d.sys, "create user dev identified by Dev_pw1");
    exec(*d.sys, "grant " + grants + " to dev");
    exec(*d.sys, "create user other identified by Other_pw1");
    exec(*d.sys, "grant create session to other");
    d.dev = openDb(path, "dev", "Dev_pw1");
    return d;
}

void checkCases(Session& s, const DialectCase* begin, const DialectCase* end) {
    for (const DialectCase* c = begin; c != end; ++c) {
        const std::string expected = c->result;
        const std::string sql = c->sql;
        if (expected.rfind("ORA-", 0) == 0) {
            const Failure f = failure(s, sql);
            QVERIFY2(f.code == std::stoi(expected.substr(4, 5)),
                     qPrintable(QString("%1: got %2 %3")
                                    .arg(c->sql)
                                    .arg(f.code)
                                    .arg(QString::fromStdString(f.text))));
            if (expected.size() > 9 && expected[9] == ':') {
                QVERIFY2(f.text.find(expected.substr(10)) != std::string::npos,
                         qPrintable(QString::fromStdString(sql + ": " + f.text)));
            } else if (expected.size() > 9 && expected[9] == '@') {
                const std::string at = expected.substr(10);
                QVERIFY2(f.offset == int(sql.size() - at.size()),
                         qPrintable(QString("%1: offset %2").arg(c->sql).arg(f.offset)));
            }
            continue;
        }
        if (expected.rfind("#", 0) == 0) {
            std::int64_t n = -1;
            try {
                n = exec(s, sql);
            } catch (const OraError& e) {
                QFAIL(qPrintable(QString::fromStdString(sql + ": " + e.what())));
            }
            QVERIFY2(n == std::stoll(expected.substr(1)),
                     qPrintable(QString("%1: %2 rows").arg(c->sql).arg(n)));
            continue;
        }
        QCOMPARE(QString::fromStdString(rowsOrError(s, sql)), QString::fromStdString(expected));
    }
}

} // namespace orv::engine::test

#include "common/enginetest.h"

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

} // namespace orv::engine::test

// The five-column table the fetch benchmarks read: FETCH5 (NUMBER(10) key, VARCHAR2(40),
// NUMBER(12,2), DATE, VARCHAR2(20) NULL every third row), filled through the engine in one
// transaction. Header-only, for benchmarks.
#pragma once

#include "orv/engine/engine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orv::bench {

// Creates FETCH5 with that many rows in the file, as SYSTEM/Bench_pw1 (created with the file).
// Throws orv::engine::OraError. Returns the session, still open.
inline std::unique_ptr<orv::engine::Session> fillFetch5(const std::string& path, long rows) {
    orv::engine::OpenOptions o;
    o.path = path;
    o.createIfMissing = true;
    auto s = orv::engine::Session::open(o, "system", "Bench_pw1", orv::engine::ConnectMode::Normal);
    s->prepare("create table fetch5 (id number(10) primary key, name varchar2(40), "
               "amount number(12,2), created date, note varchar2(20))")
        ->execute();
    auto ins = s->prepare("insert into fetch5 values (:1, :2, :3, :4, :5)");
    for (long i = 0; i < rows; ++i) {
        ins->bind(1, orv::engine::Value(std::int64_t(i)));
        ins->bind(2, orv::engine::Value("name number " + std::to_string(i)));
        ins->bind(3, orv::engine::Value(double(i % 1000) + 0.25));
        ins->bind(4, orv::engine::Value(orv::engine::DateTime{
                         2000 + int(i % 20), 1 + int(i % 12), 1 + int(i % 28), 12, 0, 0, 0}));
        ins->bind(5, i % 3 ? orv::engine::Value("note") : orv::engine::Value());
        ins->execute();
    }
    s->commit();
    return s;
}

} // namespace orv::bench

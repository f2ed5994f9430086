// libFuzzer entry point for the whole front end of a session: parse, resolve, generate and let
// SQLite prepare the generated statement. Any text gives a prepared statement or an OraError;
// ORA-00600 (the generated SQL was refused) counts as a fault.
#include "orv/engine/engine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The scratch folder goes when the process ends (constructed first, so destroyed last).
struct ScratchDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("orv-fuzz-" + std::to_string(::getpid()));
    ScratchDir() {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

orv::engine::Session& session() {
    static ScratchDir scratch;
    static std::unique_ptr<orv::engine::Session> s = [] {
        const auto& dir = scratch.path;
        orv::engine::OpenOptions o;
        o.path = (dir / "fuzz.db").string();
        o.createIfMissing = true;
        auto s = orv::engine::Session::open(o, "sys", "Fuzz_pw1", orv::engine::ConnectMode::SysDba);
        for (const char* sql :
             {"create table dept (deptno number(2) primary key, dname varchar2(14), loc char(8))",
              "create table emp (empno number(4) primary key, ename varchar2(10), sal number(7,2), "
              "deptno number(2) references dept(deptno), hiredate date, note clob, pic blob)",
              "create index emp_dept_ix on emp (deptno)",
              "create view v_emp as select e.ename, d.dname from emp e, dept d where e.deptno = "
              "d.deptno(+)",
              "create sequence s1",
              "create view v_rich as select empno, ename, sal from emp where sal > 1000 with "
              "check option",
              "create public synonym s1_syn for s1"})
            s->prepare(sql)->execute();
        return s;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto st = session().prepare(text);
        (void)st->columns();
    } catch (const orv::engine::OraError& e) {
        if (e.code() == 600) __builtin_trap();
        if (e.offset() < -1 || e.offset() > int(text.size())) __builtin_trap();
    }
    return 0;
}

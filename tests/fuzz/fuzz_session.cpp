#include "fuzz_session.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace orv::engine::fuzz {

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

} // namespace

Session& scratchSession() {
    static ScratchDir scratch;
    static std::unique_ptr<Session> s = [] {
        OpenOptions o;
        o.path = (scratch.path / "fuzz.db").string();
        o.createIfMissing = true;
        auto s = Session::open(o, "sys", "Fuzz_pw1", ConnectMode::SysDba);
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
              "create public synonym s1_syn for s1",
              "insert into dept values (10, 'ACCOUNTING', 'NEW YORK')",
              "insert into emp values (7839, 'KING', 5000, 10, sysdate, 'x', null)"})
            s->prepare(sql)->execute();
        s->commit();
        return s;
    }();
    return *s;
}

} // namespace orv::engine::fuzz

create table fkc (id number primary key, pid number references fkp on delete cascade, qid number, constraint fkc_q foreign key (qid) references fkq (id) on delete set null)

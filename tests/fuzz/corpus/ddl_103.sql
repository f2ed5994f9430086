create table h (id number) partition by hash (id) partitions 4 store in (users, sysaux)

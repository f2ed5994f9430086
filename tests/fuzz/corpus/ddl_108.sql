alter table t allocate extent (size 1M datafile 'x.dbf' instance 1)

create index tx on t3 (id) indextype is ctxsys.context

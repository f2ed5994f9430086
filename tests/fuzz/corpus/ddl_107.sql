alter table t move tablespace users pctfree 10 storage (next 2M)

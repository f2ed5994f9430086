create index i on t (a desc, b) pctfree 5 initrans 4 storage (initial 256K) nologging compress 1 reverse tablespace users compute statistics online

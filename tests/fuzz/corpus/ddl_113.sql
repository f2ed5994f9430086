alter table c add (constraint c_uq unique (a, b) using index tablespace users disable novalidate)

alter table c disable validate constraint c_pk cascade keep index

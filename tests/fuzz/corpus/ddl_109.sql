alter table t deallocate unused keep 64K

truncate table t reuse storage

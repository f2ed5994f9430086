analyze table t estimate statistics sample 10 percent

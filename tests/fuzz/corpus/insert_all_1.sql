insert all into t1 values (id, name) into t2 (id, sal) values (id, sal * 2) select id, name, sal from src

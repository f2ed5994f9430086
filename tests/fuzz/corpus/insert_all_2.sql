insert first when sal > 250 then into t3 values (id) when sal > 150 then into t3 values (-id) else into t3 values (0) select * from src

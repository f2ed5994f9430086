select x, label from table(points()) p, table(evens(2)) e where p.x = e.column_value

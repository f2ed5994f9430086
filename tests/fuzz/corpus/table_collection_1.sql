select column_value from table(cast(:c as num_list)) t where t.column_value > 1

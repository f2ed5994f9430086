select column_name, num_distinct, rawtohex(low_value), density from user_tab_col_statistics where table_name = 'T'

select max(n) keep (dense_rank last order by n), min(n), to_char(sqrt(2)), ln(2), exp(1), log(10, 2), power(2, 0.5) from nums group by rollup (tag) order by 1

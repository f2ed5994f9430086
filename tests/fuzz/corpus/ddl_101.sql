create global temporary table g (a number) on commit preserve rows

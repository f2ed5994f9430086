alter index i rebuild tablespace users pctfree 5 online compute statistics

alter index i allocate extent (size 64K)

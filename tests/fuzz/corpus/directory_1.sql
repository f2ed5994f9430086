create or replace directory data_dir as '/srv/orv/data'

create table iot (a number primary key) organization index pcthreshold 20

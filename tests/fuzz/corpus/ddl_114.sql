alter table c modify (a not null, b null)

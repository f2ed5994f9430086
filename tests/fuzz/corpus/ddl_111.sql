alter table c enable novalidate constraint c_pk exceptions into exceptions

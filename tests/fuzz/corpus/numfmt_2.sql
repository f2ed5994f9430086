select to_char(12.3456, '99V99'), to_char(0, 'B90.99'), to_char(1234.5, 'TME'), to_char(1, 'S9999999999999999999999999999999999999999999'), to_number('FF', 'xx') from dual

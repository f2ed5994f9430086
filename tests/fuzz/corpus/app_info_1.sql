begin dbms_application_info.set_module('batch', 'load'); dbms_application_info.set_client_info('node 7'); end;

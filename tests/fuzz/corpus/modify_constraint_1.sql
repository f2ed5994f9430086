alter table mc modify constraint mc_ck enable novalidate rely

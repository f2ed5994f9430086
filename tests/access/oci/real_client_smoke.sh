#!/bin/sh
# Smoke test against a real Oracle server through the installed client: the SQL editor, the
# dictionary loads of the object tree and a DDL round trip, each step reported.
#   ORV_ORACLE_CONNECT='scott/tiger@dbhost:1521/ORCL' tests/access/oci/real_client_smoke.sh [build]
# Exits 77 (skipped) when the variable is not set or no client library is found.
build="${1:-build}"
program="$build/tests/access/oci/tst_oci_real_smoke"
if [ ! -x "$program" ]; then
    echo "build $program first: cmake --build $build --target tst_oci_real_smoke" >&2
    exit 2
fi
if [ -z "$ORV_ORACLE_CONNECT" ]; then
    echo "SKIP: ORV_ORACLE_CONNECT is not set (user/password@server)"
    exit 77
fi
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$program" -v1
status=$?
case $status in
    0) echo "smoke test: every step passed" ;;
    77) echo "smoke test: skipped" ;;
    *) echo "smoke test: $status step(s) failed" ;;
esac
exit $status

// The plan table every user shares: SYS.PLAN_TABLE$, a global temporary table (each session
// sees only its own plans, kept until it ends), granted to PUBLIC and named PLAN_TABLE by a
// public synonym. A user's own PLAN_TABLE still comes first.
#include "exec/explain.h"

#include "orv/engine/engine.h"

namespace orv::engine {

void createPlanTable(Session& sys) {
    const char* const statements[] = {
        "CREATE GLOBAL TEMPORARY TABLE SYS.PLAN_TABLE$ (STATEMENT_ID VARCHAR2(30), "
        "PLAN_ID NUMBER, \"TIMESTAMP\" DATE, REMARKS VARCHAR2(4000), OPERATION VARCHAR2(30), "
        "OPTIONS VARCHAR2(255), OBJECT_NODE VARCHAR2(128), OBJECT_OWNER VARCHAR2(30), "
        "OBJECT_NAME VARCHAR2(30), OBJECT_ALIAS VARCHAR2(65), OBJECT_INSTANCE NUMBER(38), "
        "OBJECT_TYPE VARCHAR2(30), OPTIMIZER VARCHAR2(255), SEARCH_COLUMNS NUMBER, "
        "ID NUMBER(38), PARENT_ID NUMBER(38), DEPTH NUMBER(38), POSITION NUMBER(38), "
        "COST NUMBER(38), CARDINALITY NUMBER(38), BYTES NUMBER(38), OTHER_TAG VARCHAR2(255), "
        "PARTITION_START VARCHAR2(255), PARTITION_STOP VARCHAR2(255), PARTITION_ID NUMBER(38), "
        "OTHER LONG, DISTRIBUTION VARCHAR2(30), CPU_COST NUMBER(38), IO_COST NUMBER(38), "
        "TEMP_SPACE NUMBER(38), ACCESS_PREDICATES VARCHAR2(4000), "
        "FILTER_PREDICATES VARCHAR2(4000), PROJECTION VARCHAR2(4000), \"TIME\" NUMBER(38), "
        "QBLOCK_NAME VARCHAR2(30), OTHER_XML CLOB) ON COMMIT PRESERVE ROWS",
        "CREATE PUBLIC SYNONYM PLAN_TABLE FOR SYS.PLAN_TABLE$",
        "GRANT SELECT, INSERT, UPDATE, DELETE ON SYS.PLAN_TABLE$ TO PUBLIC",
    };
    for (const char* sql : statements)
        sys.prepare(sql)->execute();
}

} // namespace orv::engine

/*
 * Registers the windows of each object kind (index, view, code, trigger, table and extract) with
 * one call, each kind through its own registration function.
 */
#include "objects/objects.h"

#include "objects/code/code.h"
#include "objects/extract/extract.h"
#include "objects/indexes/indexform.h"
#include "objects/triggers/triggers.h"
#include "objects/tables/tableform.h"
#include "objects/views/viewform.h"

// Each kind's window adds its registration call here.
void RegisterObjectWindows() {
    RegisterIndexWindows();
    RegisterViewWindows();
    RegisterCodeWindows();
    RegisterTriggerWindows();
    RegisterTableWindows();
    RegisterExtractWindows();
}

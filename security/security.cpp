/*
 * Maps five navigator node kinds to window factories. A schema node opens the manage-user window
 * for its name, and the schemas folder opens the create-user window. The privileges, roles and
 * profiles nodes open their forms; roles and profiles share one security form, told apart by its
 * boolean.
 */
#include "security/security.h"

#include "security/grants/privilegesform.h"
#include "security/roles/securityform.h"
#include "security/users/userform.h"
#include "workspace/dispatcher.h"
#include "workspace/nodekinds.h"

void RegisterSecurityWindows() {
    RegisterWindowFactory(NodeKind::Schema, [](const TWindowRequest& r) {
        return CreateUserWindow(r.database, false, r.name, r.caption);
    });
    RegisterWindowFactory(NodeKind::SchemasFolder, [](const TWindowRequest& r) {
        return CreateUserWindow(r.database, true, QString(), r.caption);
    });
    RegisterWindowFactory(NodeKind::Privileges, [](const TWindowRequest& r) {
        return CreatePrivilegesWindow(r.database, r.caption);
    });
    RegisterWindowFactory(NodeKind::Roles, [](const TWindowRequest& r) {
        return CreateSecurityWindow(r.database, false, r.caption);
    });
    RegisterWindowFactory(NodeKind::Profiles, [](const TWindowRequest& r) {
        return CreateSecurityWindow(r.database, true, r.caption);
    });
}

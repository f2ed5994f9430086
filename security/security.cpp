#include "security/security.h"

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
}

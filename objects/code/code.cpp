/*
 * Maps each stored-code node kind to a factory that opens the procedure, function or package
 * window. Folder kinds open it for a new object, and object kinds, valid or invalid, open it for
 * an existing one. Each factory captures its code kind and create flag by value.
 */
#include "objects/code/code.h"

#include "objects/code/procfuncform.h"
#include "workspace/dispatcher.h"
#include "workspace/nodekinds.h"

#include <memory>

namespace {

QWidget* openCodeWindow(const TWindowRequest& request, TCodeKind kind, bool create) {
    // The unique_ptr deletes the form if ShowObject throws; release hands ownership to the caller.
    auto form = std::make_unique<TProcFuncForm>(request.database, kind, request.main);
    form->setWindowTitle(request.caption);
    form->ShowObject(create, request.owner, request.name);
    return form.release();
}

void registerKinds(std::initializer_list<int> kinds, TCodeKind kind, bool create) {
    for (int k : kinds)
        RegisterWindowFactory(k, [kind, create](const TWindowRequest& request) {
            return openCodeWindow(request, kind, create);
        });
}

} // namespace

void RegisterCodeWindows() {
    using namespace NodeKind;
    registerKinds({ProceduresFolder}, TCodeKind::Procedure, true);
    registerKinds({Procedure, InvalidProcedure}, TCodeKind::Procedure, false);
    registerKinds({FunctionsFolder}, TCodeKind::Function, true);
    registerKinds({Function, InvalidFunction}, TCodeKind::Function, false);
    registerKinds({PackagesFolder}, TCodeKind::Package, true);
    registerKinds({Package, InvalidPackage}, TCodeKind::Package, false);
}

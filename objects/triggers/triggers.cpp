/*
 * Registers trigger windows: Trigger and InvalidTrigger nodes share one factory that opens an
 * existing trigger, and a triggers folder opens the form in create mode for the request's owner
 * and parent object.
 */
#include "objects/triggers/triggers.h"

#include "objects/triggers/triggerform.h"
#include "workspace/dispatcher.h"
#include "workspace/nodekinds.h"

#include <memory>

void RegisterTriggerWindows() {
    auto manage = [](const TWindowRequest& request) -> QWidget* {
        // The unique_ptr frees the form if a later call throws; release hands ownership to the
        // caller.
        auto form = std::make_unique<TTriggerForm>(request.database, request.main);
        form->setWindowTitle(request.caption);
        form->ShowTrigger(request.owner, request.name);
        return form.release();
    };
    RegisterWindowFactory(NodeKind::Trigger, manage);
    RegisterWindowFactory(NodeKind::InvalidTrigger, manage);
    RegisterWindowFactory(NodeKind::TriggersFolder, [](const TWindowRequest& request) -> QWidget* {
        auto form = std::make_unique<TTriggerForm>(request.database, request.main);
        form->setWindowTitle(request.caption);
        form->ShowCreate(request.owner, request.parentName);
        return form.release();
    });
}

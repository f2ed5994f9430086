/*
 * Binds each object window to its database through a guarded pointer and, at creation, records the
 * database's list position and window property and applies the installed settings. When destroyed,
 * the window removes its own tab from the main window.
 */
#include "workspace/baseform.h"

#include "core/databaselist.h"
#include "workspace/mainform.h"

TBaseForm::TBaseForm(TOrabase* database, QWidget* parent) : QWidget(parent), database_(database) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (DatabaseList* list = DatabaseList::instance()) tag_ = list->indexOf(database);
    setProperty(TMainForm::kWindowDatabaseProperty, QVariant::fromValue<QObject*>(database));
    ApplySettingsTo(this);
}

TBaseForm::~TBaseForm() {
    if (TMainForm* main = TMainForm::instance()) main->RemoveWindowTab(this);
}

std::function<void(QWidget*)>& TBaseForm::settingsApplier() {
    static std::function<void(QWidget*)> applier;
    return applier;
}

void TBaseForm::ApplySettingsTo(QWidget* window) {
    if (window && settingsApplier()) settingsApplier()(window);
}

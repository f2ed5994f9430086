/*
 * Free helpers that connect object windows to the main window. The helpers that need it,
 * RefreshSelectedNode and OpenEditorWith, get it from TMainForm::instance() and do nothing without
 * it. ReloadOwnersOnDropDown attaches a private event filter that refills an owner combo box each
 * time it is pressed.
 */
#include "objects/common/objectwindow.h"

#include "core/orabase.h"
#include "editor/editframe.h"
#include "editor/editorform.h"
#include "workspace/mainform.h"

#include <Qsci/qsciscintilla.h>
#include <QCheckBox>

#include <QComboBox>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>

void CloseObjectWindow(QWidget* window) {
    if (!window) return;
    // An object window shown in the MDI area has a QMdiSubWindow as its parent widget; closing
    // that sub-window removes the frame around the form as well.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

void RefreshSelectedNode(const QString& owner, const QString& name) {
    TMainForm* main = TMainForm::instance();
    if (!main) return;
    main->RefreshImmediate(main->tvObjects->currentItem(), owner, name);
}

namespace {
class OwnerReloader : public QObject {
public:
    // The combo box is the filter's parent, so the filter is deleted along with the box.
    OwnerReloader(QComboBox* box, TOrabase* database) : QObject(box), box_(box), database_(database) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The list is refilled on the mouse press, before the popup opens; returning false lets
        // the press go on and open the list.
        if (watched == box_ && event->type() == QEvent::MouseButtonPress && database_) {
            const QString text = box_->currentText();
            QStringList users;
            database_->Users()->LoadUsers(&users);
            box_->clear();
            box_->addItems(users);
            // The text the user had typed is put back after clear() and addItems.
            box_->setEditText(text);
        }
        return false;
    }

private:
    QComboBox* box_;
    // QPointer goes null if the database object is deleted, and the check above then skips the
    // reload.
    QPointer<TOrabase> database_;
};
} // namespace

void ReloadOwnersOnDropDown(QComboBox* box, TOrabase* database) {
    if (box) box->installEventFilter(new OwnerReloader(box, database));
}

TEditorForm* OpenEditorWith(TOrabase* database, const QString& text, bool asScript) {
    TMainForm* main = TMainForm::instance();
    if (!main) return nullptr;
    TEditorForm* form = ShowNewSQLEditor(main->MDIArea);
    if (!form) return nullptr;
    // The database is stored as a property on the form, where the main window can find which
    // database the window belongs to.
    form->setProperty(TMainForm::kWindowDatabaseProperty, QVariant::fromValue<QObject*>(database));
    form->EditorFrame->setScriptDatabase(database);
    form->EditorFrame->cbAsscript->setChecked(asScript);
    form->EditorFrame->reQuerySQL->setText(text);
    main->AddWindowTab(form->windowTitle(), form);
    // Settings are applied after the window is added, so the new editor picks them up too.
    main->ApplySettingsToAllWindows();
    form->EditorFrame->reQuerySQL->setFocus();
    return form;
}

/*
 * Builds the SQL editor window around one editor frame, keeps a file-wide count of open editor
 * windows and ties the frame to the main tool bar. The constructor takes the database current at
 * that moment, hands it to the frame as its script database and applies the settings and history.
 * ShowNewSQLEditor puts the window in an MDI area or shows it alone, then binds the tool bar.
 * Activation changes rebind it and closing unbinds it.
 */
#include "editor/editorform.h"

#include "core/appsettings.h"
#include "core/databaselist.h"
#include "editor/editframe.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {
// Rises in every constructor and falls in every destructor, and the title takes its value at
// creation: with windows 1 and 2 open, closing 1 and opening another titles it "SQL Editor 2".
int openEditors = 0;
}

TEditorForm::TEditorForm(QWidget* parent) : QWidget(parent) {
    ++openEditors;
    setObjectName(QStringLiteral("EditorForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    DatabaseList* list = DatabaseList::instance();
    database_ = list ? list->current() : nullptr;
    // -1 without a database list.
    tag_ = list ? list->CurrentDatabase() : -1;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EditorFrame = new TEditFrameF(this);
    EditorFrame->setObjectName(QStringLiteral("EditorFrame"));
    EditorFrame->setTag(0);
    layout->addWidget(EditorFrame);

    const TAppSettings& s = AppSettings();
    EditorFrame->ApplySettings();
    if (s.KeepHistory) EditorFrame->LoadHistory();
    EditorFrame->setScriptDatabase(database_);
    EditorFrame->DBNavigator->hide();
    // With transactions on, Commit and Rollback are enabled and the navigator's delete button is
    // hidden.
    EditorFrame->btCommit->setEnabled(s.UseTransactions);
    EditorFrame->btRollback->setEnabled(s.UseTransactions);
    if (auto* del = EditorFrame->DBNavigator->findChild<QToolButton*>(QStringLiteral("nbDelete")))
        del->setVisible(!s.UseTransactions);
    setWindowTitle(QStringLiteral("SQL Editor ") + QString::number(openEditors));
    // The window starts with the editor alone and the result grid hidden.
    EditorFrame->ArrangeResults(true);
    resize(800, 600);
}

TEditorForm::~TEditorForm() {
    --openEditors;
}

int TEditorForm::openCount() {
    return openEditors;
}

void TEditorForm::closeEvent(QCloseEvent* event) {
    // Unbound before closing, so the main tool bar stops acting on this frame.
    EditorFrame->BindMainToolbar(false);
    QWidget::closeEvent(event);
}

void TEditorForm::changeEvent(QEvent* event) {
    // A window of its own binds on activation; inside an area the area's activation does it.
    if (event->type() == QEvent::ActivationChange && isWindow())
        EditorFrame->BindMainToolbar(isActiveWindow());
    QWidget::changeEvent(event);
}

TEditorForm* ShowNewSQLEditor(QMdiArea* area) {
    auto* form = new TEditorForm;
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(form->windowTitle());
        // Inside the area the sub-window's activation, not the top window's, binds the tool bar.
        QObject::connect(area, &QMdiArea::subWindowActivated, form,
                         [form, sub](QMdiSubWindow* active) {
                             form->EditorFrame->BindMainToolbar(active == sub);
                         });
        sub->showMaximized();
    } else {
        form->show();
    }
    form->EditorFrame->reQuerySQL->setFocus();
    // Binds at once; inside an area the subWindowActivated connection keeps it in step afterwards.
    form->EditorFrame->BindMainToolbar(true);
    return form;
}

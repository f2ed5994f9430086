// The SQL editor window: an MDI child of the main window hosting one editor frame.
#pragma once

#include "core/orabase.h"

#include <QPointer>
#include <QWidget>

class QMdiArea;
class QMdiSubWindow;
class TEditFrameF;

class TEditorForm : public QWidget {
    Q_OBJECT
public:
    explicit TEditorForm(QWidget* parent = nullptr);
    ~TEditorForm() override;

    TEditFrameF* EditorFrame;
    // The database current when the window was opened (its scripts run on that session).
    TOrabase* database() const { return database_; }
    int tag() const { return tag_; }

    // Editor windows open now.
    static int openCount();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<TOrabase> database_;
    int tag_ = -1;
};

// "Show New SQL Editor": a new editor window in the area (maximised), editor only, focused and
// bound to the main tool bar. Without an area the window is shown on its own.
TEditorForm* ShowNewSQLEditor(QMdiArea* area = nullptr);

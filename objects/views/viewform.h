// The view window: a view's rows, columns and status, editing and compiling or recreating its
// query, dropping it and its dependencies; in create mode the wizard composing CREATE OR REPLACE
// VIEW.
#pragma once

#include "core/managers/views.h"
#include "objects/views/viewsql.h"
#include "workspace/baseform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class TDDLFrame;
class TDependencyFrame;
class TEditFrameF;
class TOutputLog;

class TViewForm : public TBaseForm {
    Q_OBJECT
public:
    // Create mode when create is set (owner: the schema to start with); otherwise the window shows
    // the view owner.name.
    TViewForm(TOrabase* database, bool create, const QString& owner, const QString& name,
              QWidget* parent = nullptr);

    bool createMode() const { return create_; }
    const TOView& view() const { return FView; }

    QTabWidget* Pages;
    QWidget* ViewErrPad;
    TOutputLog* reViewErrors;

    QWidget* tsData;
    TEditFrameF* ViewDataFrame;

    QWidget* tsViewInfo;
    QLineEdit* ledView;
    QLineEdit* ledViewStatus;
    QTreeWidget* lvViewColumns;
    QPushButton* spbnDropView;

    QWidget* tsAlterView;
    QLabel* lDefinition;
    QPlainTextEdit* reColumns;
    QLabel* lAs;
    TDDLFrame* ViewDDL;
    QPushButton* spbnCompile;
    QPushButton* spbnRecreate;
    QPushButton* spbnViewDDL;

    QWidget* tsCreateView;
    QComboBox* cbOwner;
    QLineEdit* edView;
    QPlainTextEdit* reCreateColumns;
    TDDLFrame* CrViewDDL;
    QRadioButton* cbDefView;
    QRadioButton* cbReadOnly;
    QRadioButton* cbCheck;
    QPushButton* spbnCreateView;

    QWidget* tsDeps;
    TDependencyFrame* DepFr;

    // Reads the view again from the cache and the dictionary and shows it on every page.
    void ShowView(const QString& owner, const QString& name);
    // Runs the data page's query.
    void RunData();

    void spbnCompileClick();
    void spbnRecreateClick();
    void spbnViewDDLClick();
    void spbnDropViewClick();
    void spbnCreateViewClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildInfoPage();
    void buildAlterPage();
    void buildCreatePage();
    void PagesChange(int index);
    // Runs the alter page's CREATE OR REPLACE; true when it went through.
    bool replaceFromEditors();
    void showStatus();

    bool create_;
    QString owner_, name_;
    TOView FView;
};

// The factories of the view window for the views folder (create) and a view (show).
void RegisterViewWindows();

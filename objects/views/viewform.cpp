/*
 * Builds the window for one view or, in create mode, the create-view wizard, and runs their
 * statements through the Views manager. For an existing view, the constructor makes sure the
 * cached record is loaded. ShowView then fills the info, alter and data pages from it, and RunData
 * runs the data query. Compile, recreate, drop and create each execute a statement with
 * reViewErrors passed for its messages. After a success they reload the view cache and refresh the
 * object tree. RegisterViewWindows attaches one factory to the views folder and both view node
 * kinds.
 */
#include "objects/views/viewform.h"

#include "core/appsettings.h"
#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "editor/editframe.h"
#include "editor/textframes.h"
#include "objects/common/objectwindow.h"
#include "objects/dependencies/dependencyframe.h"
#include "objects/views/viewreads.h"
#include "orv/access/query.h"
#include "workspace/assistant.h"
#include "workspace/dispatcher.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Caps the height at 70 pixels so the column lists stay small beside the DDL editors.
QPlainTextEdit* smallEditor(const char* name) {
    auto* edit = named(new QPlainTextEdit, name);
    edit->setMaximumHeight(70);
    return edit;
}

} // namespace

TViewForm::TViewForm(TOrabase* database, bool create, const QString& owner, const QString& name,
                     QWidget* parent)
    : TBaseForm(database, parent), create_(create), owner_(owner), name_(name) {
    setObjectName(QStringLiteral("ViewForm"));
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    Pages = named(new QTabWidget(split), "Pages");
    ViewErrPad = named(new QWidget(split), "ViewErrPad");
    reViewErrors = named(new TOutputLog(ViewErrPad), "reViewErrors");
    auto* padLayout = new QVBoxLayout(ViewErrPad);
    padLayout->setContentsMargins(0, 0, 0, 0);
    padLayout->addWidget(reViewErrors);
    // The page area and the error log share the splitter four to one.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    layout->addWidget(split);

    tsData = named(new QWidget, "tsData");
    auto* dataLayout = new QVBoxLayout(tsData);
    dataLayout->addWidget(heading(QStringLiteral("View Data"), tsData));
    ViewDataFrame = named(new TEditFrameF(tsData), "ViewDataFrame");
    ViewDataFrame->setScriptDatabase(database);
    ViewDataFrame->DBNavigator->hide();
    dataLayout->addWidget(ViewDataFrame, 1);
    Pages->addTab(tsData, QStringLiteral("Data"));
    // Stored query history is loaded only when the setting keeps it.
    if (AppSettings().KeepHistory) ViewDataFrame->LoadHistory();

    buildInfoPage();
    buildAlterPage();
    buildCreatePage();
    tsDeps = named(new QWidget, "tsDeps");
    DepFr = new TDependencyFrame(tsDeps);
    DepFr->setDatabase(database);
    (new QVBoxLayout(tsDeps))->addWidget(DepFr);
    Pages->addTab(tsDeps, QStringLiteral("Dependencies"));

    // Create mode shows only the Create View page; a view window shows every page but that one.
    for (QWidget* page : {tsData, tsViewInfo, tsAlterView, tsDeps})
        Pages->setTabVisible(Pages->indexOf(page), !create_);
    Pages->setTabVisible(Pages->indexOf(tsCreateView), create_);
    connect(Pages, &QTabWidget::currentChanged, this, &TViewForm::PagesChange);

    if (create_) {
        QString start = owner;
        // With no owner given, the connection's schema in upper case is proposed.
        if (start.isEmpty() && database) start = database->schema().toUpper();
        cbOwner->setEditText(start);
        Pages->setCurrentWidget(tsCreateView);
        ViewErrPad->setVisible(true);
    } else {
        // A view missing from the cache causes a reload of all views before ShowView reads it.
        if (database && !database->Views()->FindView(owner, name).Found)
            database->Views()->LoadViews();
        ShowView(owner, name);
        Pages->setCurrentWidget(tsData);
        // The pad is set here instead of being left to PagesChange, because setCurrentWidget emits
        // no currentChanged when the page is already current.
        ViewErrPad->setVisible(false);
    }
}

void TViewForm::buildInfoPage() {
    tsViewInfo = named(new QWidget, "tsViewInfo");
    auto* form = new QFormLayout;
    ledView = named(new QLineEdit, "ledView");
    ledView->setReadOnly(true);
    ledViewStatus = named(new QLineEdit, "ledViewStatus");
    ledViewStatus->setReadOnly(true);
    form->addRow(QStringLiteral("View Name     "), ledView);
    form->addRow(QStringLiteral("View Status     "), ledViewStatus);
    lvViewColumns = named(new QTreeWidget, "lvViewColumns");
    lvViewColumns->setRootIsDecorated(false);
    lvViewColumns->setHeaderLabels(
        {QStringLiteral("COLUMN NAME"), QStringLiteral("COLUMN TYPE"), QStringLiteral("COLUMN LENGTH")});
    lvViewColumns->setToolTip(QStringLiteral("Ctr + F to find"));
    InstallListFind(lvViewColumns);
    spbnDropView = named(new QPushButton(QStringLiteral("Drop View")), "spbnDropView");
    auto* page = new QVBoxLayout(tsViewInfo);
    page->addLayout(form);
    page->addWidget(lvViewColumns, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(spbnDropView);
    buttons->addStretch();
    page->addLayout(buttons);
    Pages->addTab(tsViewInfo, QStringLiteral("View Information"));
    connect(spbnDropView, &QPushButton::clicked, this, &TViewForm::spbnDropViewClick);
}

void TViewForm::buildAlterPage() {
    tsAlterView = named(new QWidget, "tsAlterView");
    auto* page = new QVBoxLayout(tsAlterView);
    page->addWidget(heading(QStringLiteral("Alter View Options"), tsAlterView));
    lDefinition = named(new QLabel, "lDefinition");
    reColumns = smallEditor("reColumns");
    // lAs sits between the column list and the query editor, in the order the statement is
    // written.
    lAs = named(new QLabel(ViewSql::kAs), "lAs");
    ViewDDL = named(new TDDLFrame(tsAlterView), "ViewDDL");
    page->addWidget(lDefinition);
    page->addWidget(reColumns);
    page->addWidget(lAs);
    page->addWidget(ViewDDL, 1);
    auto* buttons = new QHBoxLayout;
    spbnCompile = named(new QPushButton(QStringLiteral("Compile")), "spbnCompile");
    spbnRecreate = named(new QPushButton(QStringLiteral("Recreate")), "spbnRecreate");
    spbnViewDDL = named(new QPushButton(QStringLiteral("Get DDL")), "spbnViewDDL");
    for (QPushButton* b : {spbnCompile, spbnRecreate, spbnViewDDL})
        buttons->addWidget(b);
    buttons->addStretch();
    page->addLayout(buttons);
    Pages->addTab(tsAlterView, QStringLiteral("Alter View"));
    connect(spbnCompile, &QPushButton::clicked, this, &TViewForm::spbnCompileClick);
    connect(spbnRecreate, &QPushButton::clicked, this, &TViewForm::spbnRecreateClick);
    connect(spbnViewDDL, &QPushButton::clicked, this, &TViewForm::spbnViewDDLClick);
}

void TViewForm::buildCreatePage() {
    tsCreateView = named(new QWidget, "tsCreateView");
    auto* page = new QVBoxLayout(tsCreateView);
    page->addWidget(heading(QStringLiteral("Create View Wizard"), tsCreateView));
    auto* form = new QFormLayout;
    cbOwner = named(new QComboBox, "cbOwner");
    cbOwner->setEditable(true);
    // The owner list reloads from the database each time it drops down.
    ReloadOwnersOnDropDown(cbOwner, database());
    edView = named(new QLineEdit, "edView");
    reCreateColumns = smallEditor("reCreateColumns");
    form->addRow(QStringLiteral("Owner"), cbOwner);
    form->addRow(QStringLiteral("View Name     "), edView);
    form->addRow(QStringLiteral("Columns (Comma List)"), reCreateColumns);
    page->addLayout(form);
    CrViewDDL = named(new TDDLFrame(tsCreateView), "CrViewDDL");
    page->addWidget(CrViewDDL, 1);
    auto* options = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    cbDefView = named(new QRadioButton(QStringLiteral("Default")), "cbDefView");
    cbReadOnly = named(new QRadioButton(QStringLiteral("Read Only")), "cbReadOnly");
    cbCheck = named(new QRadioButton(QStringLiteral("With Check")), "cbCheck");
    for (QRadioButton* b : {cbDefView, cbReadOnly, cbCheck}) {
        group->addButton(b);
        options->addWidget(b);
    }
    // The button group makes the three options exclusive; Default is the starting choice.
    cbDefView->setChecked(true);
    spbnCreateView = named(new QPushButton(QStringLiteral("Create View")), "spbnCreateView");
    options->addStretch();
    options->addWidget(spbnCreateView);
    page->addLayout(options);
    Pages->addTab(tsCreateView, QStringLiteral("Create View"));
    connect(spbnCreateView, &QPushButton::clicked, this, &TViewForm::spbnCreateViewClick);
}

void TViewForm::ShowView(const QString& owner, const QString& name) {
    // A blank owner or name, or no database, leaves every field as it was.
    if (owner.trimmed().isEmpty() || name.trimmed().isEmpty()) return;
    TOrabase* db = database();
    if (!db) return;
    // FView keeps the cached record; spbnViewDDLClick later restores the DDL editor from it.
    FView = db->Views()->FindView(owner, name);
    ledView->setText(owner + QLatin1Char('.') + name);
    ledViewStatus->setText(ObjectStatus(db, owner, name, QStringLiteral("VIEW")));

    lvViewColumns->clear();
    orv::access::Query q(db);
    q.setFetchAll(true);
    q.setSql(TabColSql());
    q.setParam(QStringLiteral("powner"), owner);
    q.setParam(QStringLiteral("ptable"), name);
    // A database error is shown in a dialog, and rows read before it stay in the list.
    try {
        for (q.open(); !q.eof(); q.next()) {
            auto* item = new QTreeWidgetItem(
                lvViewColumns, QStringList{q.asString(0), q.asString(1), q.asString(2)});
            SetItemImage(item, 9);
        }
    } catch (const orv::access::DatabaseError& e) {
        dialogs().showError(e.message());
    }

    lDefinition->setText(ViewSql::DefinitionHead(owner, name));
    reColumns->setPlainText(ViewColumnList(db, owner, name));
    ViewDDL->reDDL->setText(FView.Text);

    // The rows come from the frame's own run (its editor session), not from a table view.
    ViewDataFrame->setTag(0);
    {
        // The blocker stops the frame's handlers from reacting while the box is forced on; the box
        // is then hidden, so the data page always runs as a query.
        const QSignalBlocker block(ViewDataFrame->cbViewAsQuery);
        ViewDataFrame->cbViewAsQuery->setChecked(true);
    }
    ViewDataFrame->cbViewAsQuery->setVisible(false);
    ViewDataFrame->FOwnerName = owner;
    ViewDataFrame->FObjectName = name;
    // Owner and name are quoted as given, so they are matched with their exact case.
    ViewDataFrame->reQuerySQL->setText("SELECT * FROM \"" + owner + "\".\"" + name + "\"");
}

// Switches to the data page first, then runs the frame's query.
void TViewForm::RunData() {
    Pages->setCurrentWidget(tsData);
    ViewDataFrame->tbRunQueryClick();
}

// Replaces the view from the Alter page's column list and query text; returns false without a
// database or when the statement fails.
bool TViewForm::replaceFromEditors() {
    if (!database()) return false;
    // CREATE OR REPLACE keeps the view (and its grants) as it was when the new text fails.
    return ExecStatement(database()->Views(),
                         ViewSql::ReplaceView(owner_, name_, reColumns->toPlainText(),
                                              ViewDDL->reDDL->text()),
                         reViewErrors);
}

// Reloads the view cache so the status and text shown are fresh, then refreshes the tree node.
void TViewForm::showStatus() {
    if (!database()) return;
    database()->Views()->LoadViews();
    ShowView(owner_, name_);
    RefreshSelectedNode(owner_, name_);
}

// On a failed replace only the status field is refreshed, and the cache and tree stay as they
// were. After a successful replace the compile runs, and the status is reloaded whatever the
// compile's result.
void TViewForm::spbnCompileClick() {
    if (!replaceFromEditors()) {
        ledViewStatus->setText(ObjectStatus(database(), owner_, name_, QStringLiteral("VIEW")));
        return;
    }
    ExecStatement(database()->Views(), ViewSql::CompileView(owner_, name_), reViewErrors);
    showStatus();
}

// Works like Compile but without the separate compile statement.
void TViewForm::spbnRecreateClick() {
    if (!replaceFromEditors()) {
        ledViewStatus->setText(ObjectStatus(database(), owner_, name_, QStringLiteral("VIEW")));
        return;
    }
    showStatus();
}

// Puts back the text cached at the last ShowView, discarding unsaved edits, and refills the column
// list through ViewColumnList.
void TViewForm::spbnViewDDLClick() {
    ViewDDL->reDDL->setText(FView.Text);
    reColumns->setPlainText(ViewColumnList(database(), owner_, name_));
}

void TViewForm::spbnDropViewClick() {
    // The confirmation comes before the database check, so the question is asked even with no
    // connection.
    if (!dialogs().askYesNo("Really drop view " + name_ + "?", QStringLiteral("Warning"),
                            Dialogs::Icon::Warning))
        return;
    if (!database()) return;
    // The window stays while the view is still there.
    if (!ExecStatement(database()->Views(), ViewSql::DropView(owner_, name_), reViewErrors))
        return;
    database()->Views()->LoadViews();
    if (TMainForm* main = TMainForm::instance()) {
        QTreeWidgetItem* node = main->tvObjects->currentItem();
        // The tree is refreshed from the current node's parent, or from the node itself when it
        // has no parent.
        main->RefreshImmediate(node && node->parent() ? node->parent() : node, owner_, QString());
    }
    // The window closes only after the drop succeeded and the tree was refreshed.
    CloseObjectWindow(this);
}

void TViewForm::spbnCreateViewClick() {
    // The radios are exclusive, so at most one of these tests holds; Default leaves None.
    ViewSql::CheckOption option = ViewSql::CheckOption::None;
    if (cbReadOnly->isChecked()) option = ViewSql::CheckOption::ReadOnly;
    if (cbCheck->isChecked()) option = ViewSql::CheckOption::CheckOption;
    const QString owner = cbOwner->currentText(), name = edView->text();
    const QString query = CrViewDDL->reDDL->text();
    // Owner, name and query must all be non-blank; otherwise a red message is logged and nothing
    // runs.
    if (owner.trimmed().isEmpty() || name.trimmed().isEmpty() || query.trimmed().isEmpty()) {
        WriteLog(QStringLiteral("Not defined all CREATE VIEW conditions..."), reViewErrors, clRed);
        return;
    }
    if (!database()) return;
    if (!ExecStatement(database()->Views(),
                       ViewSql::CreateView(owner, name, reCreateColumns->toPlainText(), query,
                                           option),
                       reViewErrors))
        return;
    database()->Views()->LoadViews();
    // After success the owner's node is refreshed and the new view opens in its own window, while
    // this wizard stays open.
    RefreshSelectedNode(owner.trimmed(), QString());
    if (TMainForm* main = TMainForm::instance())
        main->OpenObject(owner.trimmed(), name.trimmed(), NodeKind::View, database());
}

void TViewForm::PagesChange(int index) {
    QWidget* page = Pages->widget(index);
    // The error log is hidden only on the data page.
    ViewErrPad->setVisible(page != tsData);
    // Dependencies are read again every time their page is entered.
    if (page == tsDeps && database())
        ViewDependencies(database()->Views(), owner_, name_, DepFr->tvDependency);
}

void TViewForm::closeEvent(QCloseEvent* event) {
    const TAppSettings& s = AppSettings();
    // The query is added to history on close only when history is kept and HistoryKind is 0.
    if (s.KeepHistory && s.HistoryKind == 0) ViewDataFrame->AddToHistory();
    ViewDataFrame->BindMainToolbar(false);
    TBaseForm::closeEvent(event);
}

void TViewForm::resizeEvent(QResizeEvent* event) {
    TBaseForm::resizeEvent(event);
    lvViewColumns->setColumnWidth(0, 200);
    lvViewColumns->setColumnWidth(1, 200);
    // The first two columns are fixed at 200 pixels, and the third gets the rest less 410 but at
    // least 50; a 700-pixel list gives it 290.
    lvViewColumns->setColumnWidth(2, std::max(50, lvViewColumns->width() - 410));
}

void RegisterViewWindows() {
    // For an existing view, RunData is queued, so the query runs from the event loop after the
    // factory has returned the window and not during construction.
    const auto factory = [](const TWindowRequest& r) -> QWidget* {
        // A views-folder request opens in create mode; the other two kinds open the named view.
        auto* form = new TViewForm(r.database, r.kind == NodeKind::ViewsFolder, r.owner, r.name);
        form->setWindowTitle(r.caption);
        // An existing view shows its rows at once.
        if (!form->createMode())
            QMetaObject::invokeMethod(form, [form] { form->RunData(); }, Qt::QueuedConnection);
        return form;
    };
    RegisterWindowFactory(NodeKind::ViewsFolder, factory);
    RegisterWindowFactory(NodeKind::View, factory);
    RegisterWindowFactory(NodeKind::InvalidView, factory);
}

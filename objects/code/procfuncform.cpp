/*
 * TProcFuncForm edits stored code of one kind in two tabs. MainProcFrame holds the procedure,
 * function or package header. SubProcFrame sits on a tab shown only for packages and holds the
 * package body. ShowObject fills FSource and FBodySource from the manager's cache, or from a
 * template when creating, and showSource puts them into the frames. Compile buttons go through
 * compileFrame, which sends the text to CompileReport, reloads the manager, reads the record again
 * and refreshes the tree; mainCreate_ and bodyCreate_ record whether each frame still names an
 * object not yet compiled. Drop buttons call DropCode and, on success, close the window or empty
 * the body tab.
 */
#include "objects/code/procfuncform.h"

#include "core/dialogs.h"
#include "core/outputlog.h"
#include "editor/textframes.h"
#include "objects/code/codeops.h"
#include "objects/code/objectwindow.h"
#include "objects/common/objectwindow.h"
#include "workspace/nodekinds.h"

#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

// "Procedure", "Function", "Package", "Package Body": the kind's words as tab captions.
QString kindName(TCodeKind kind) {
    // CodeTypeWord's text is lowered, then each character at the start or after a space is raised,
    // so "PACKAGE BODY" or "package body" both become "Package Body".
    QString name = CodeTypeWord(kind).toLower();
    for (qsizetype i = 0; i < name.size(); ++i)
        if (i == 0 || name[i - 1] == u' ') name[i] = name[i].toUpper();
    return name;
}

// Package and every other kind fall through to the packages folder.
int folderOf(TCodeKind kind) {
    switch (kind) {
    case TCodeKind::Procedure:
        return NodeKind::ProceduresFolder;
    case TCodeKind::Function:
        return NodeKind::FunctionsFolder;
    default:
        return NodeKind::PackagesFolder;
    }
}

TSourceFrame* newFrame(QWidget* page, const QString& name) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TSourceFrame(page);
    frame->setObjectName(name);
    layout->addWidget(frame);
    // Creating the status panel here also sets the compile and drop buttons' captions before the
    // frame is first shown.
    StatusPanelOf(frame);
    return frame;
}

} // namespace

TProcFuncForm::TProcFuncForm(TOrabase* database, TCodeKind kind, TMainForm* main, QWidget* parent)
    : TBaseForm(database, parent), FKind(kind), main_(main) {
    setObjectName(QStringLiteral("ProcFuncForm"));
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    tsMain = new QWidget;
    tsMain->setObjectName(QStringLiteral("tsMain"));
    tsSub = new QWidget;
    tsSub->setObjectName(QStringLiteral("tsSub"));
    MainProcFrame = newFrame(tsMain, QStringLiteral("MainProcFrame"));
    SubProcFrame = newFrame(tsSub, QStringLiteral("SubProcFrame"));
    Pages->addTab(tsMain, kindName(kind));
    // The body tab always exists at index 1, which ShowObject's setTabText(1, ...) relies on, but
    // only a Package window shows it.
    Pages->addTab(tsSub, kindName(TCodeKind::PackageBody));
    Pages->setTabVisible(1, kind == TCodeKind::Package);
    reProcFuncErrors = new TOutputLog(this);
    reProcFuncErrors->setObjectName(QStringLiteral("reProcFuncErrors"));
    reProcFuncErrors->setMaximumHeight(90);
    layout->addWidget(Pages, 1);
    layout->addWidget(reProcFuncErrors);

    connect(MainProcFrame->tbCompile, &QToolButton::clicked, this,
            &TProcFuncForm::MainCompileClick);
    connect(SubProcFrame->tbCompile, &QToolButton::clicked, this, &TProcFuncForm::SubCompileClick);
    connect(MainProcFrame->tbDrop, &QToolButton::clicked, this, &TProcFuncForm::MainDropClick);
    connect(SubProcFrame->tbDrop, &QToolButton::clicked, this, &TProcFuncForm::SubDropClick);
}

// The manager follows FKind, not the tab: in a package window the body is looked up and compiled
// through Packages() too. Without a database the result is null.
TOSourceManager* TProcFuncForm::manager() const {
    TOrabase* db = database();
    if (!db) return nullptr;
    switch (FKind) {
    case TCodeKind::Procedure:
        return db->Procedures();
    case TCodeKind::Function:
        return db->Functions();
    default:
        return db->Packages();
    }
}

TOSource TProcFuncForm::find(TCodeKind kind, const QString& owner, const QString& name) const {
    TOSourceManager* m = manager();
    if (!m) return TOSource{};
    auto lookUp = [&] {
        if (kind == TCodeKind::PackageBody)
            return static_cast<TOPackages*>(m)->FindPackageBody(owner, name);
        return m->find(owner, name);
    };
    TOSource found = lookUp();
    // The cache is loaded again only when a miss meets an empty cache; a miss in a loaded cache is
    // taken as the object not existing, with no reload.
    if (!found.Found && m->count() == 0) {
        m->Load();
        found = lookUp();
    }
    return found;
}

void TProcFuncForm::ShowObject(bool create, const QString& owner, const QString& name) {
    mainCreate_ = create;
    // Both frames start in the same mode; they part ways once one of them compiles.
    bodyCreate_ = create;
    const QString prefix = create ? QStringLiteral("Create ") : QString();
    Pages->setTabText(0, prefix + kindName(FKind));
    Pages->setTabText(1, prefix + kindName(TCodeKind::PackageBody));
    if (create) {
        FSource = TOSource{};
        FSource.Owner = owner;
        FSource.Name = name;
        // The body starts with the header's owner and typed name, so compiling it in create mode
        // uses the same name.
        FBodySource = FSource;
    } else {
        FSource = find(FKind, owner, name);
        if (FKind == TCodeKind::Package) FBodySource = find(TCodeKind::PackageBody, owner, name);
    }
    showSource(MainProcFrame, FKind, create, FSource);
    if (FKind == TCodeKind::Package)
        showSource(SubProcFrame, TCodeKind::PackageBody, create, FBodySource);
    Pages->setCurrentIndex(0);
    if (FKind != TCodeKind::Package) MainProcFrame->reSource->setFocus();
}

void TProcFuncForm::showSource(TSourceFrame* frame, TCodeKind kind, bool create,
                               const TOSource& source) {
    if (create) {
        // In create mode the frame gets the kind's template built from the owner and typed name,
        // and no status.
        frame->reSource->setText(CodeTemplate(kind, source.Owner, source.Name));
        ShowStatus(frame, QString());
        return;
    }
    if (source.Name.isEmpty() && source.Owner.isEmpty()) {
        // A package without a body.
        frame->reSource->clear();
        ShowStatus(frame, QString());
        return;
    }
    // The text is fetched from the dictionary each time rather than from the cached record, and
    // the lines are joined with '\n'.
    const QStringList lines = GetCodeSource(manager(), kind, source.Owner, source.Name);
    frame->reSource->setText(lines.join(QLatin1Char('\n')));
    ShowStatus(frame, source.Status);
}

bool TProcFuncForm::compileFrame(TSourceFrame* frame, TCodeKind kind, TOSource& source,
                                 bool focus) {
    // Each frame has its own create flag, chosen by the kind being compiled.
    const bool create = kind == TCodeKind::PackageBody ? bodyCreate_ : mainCreate_;
    // A new object's typed name becomes the dictionary's; a shown object's is that already.
    const QString owner = source.Owner;
    const QString name = create ? DictionaryName(source.Name) : source.Name;
    // The normalised text is written back into the editor before it is read, so the compiled text
    // and the error position below refer to the same lines the user sees.
    SetSourceText(frame, NormaliseLineEnds(frame->reSource->text()));
    const QString text = frame->reSource->text();
    const TErrorPosition pos = CompileReport(manager(), kind, owner, name, text, reProcFuncErrors);
    // The cache is reloaded after every compile, success or not, so the find calls below see the
    // new or changed object.
    manager()->Load();
    if (pos.Success) {
        // source is FSource or FBodySource by reference, so the form's record is replaced here;
        // once compiled, the frame no longer counts as create mode.
        source = find(kind, owner, name);
        if (kind == TCodeKind::PackageBody)
            bodyCreate_ = false;
        else
            mainCreate_ = false;
        // A successful compile shows the stored text again, in place of the typed text.
        if (source.Found) showSource(frame, kind, false, source);
    } else if (const TOSource stored = find(kind, owner, name); stored.Found) {
        // Created with errors: the object now exists INVALID; the typed text stays as it is.
        ShowStatus(frame, stored.Status);
    }
    // The tree is refreshed whatever the result, selecting the object by its dictionary name.
    refreshTree(owner, name);
    if (focus) {
        // A line above 0 means the compiler reported a position; EditorSpotOfError turns it into
        // the 0-based editor spot for the caret.
        if (pos.Line > 0)
            PutCaret(frame, EditorSpotOfError(text, pos.Line, pos.Column));
        else
            frame->reSource->setFocus();
    }
    return pos.Success;
}

void TProcFuncForm::MainCompileClick() {
    // The log starts in black, so a red log after compileFrame comes from this compile.
    WriteLog(QString(), reProcFuncErrors, clBlack);
    compileFrame(MainProcFrame, FKind, FSource, true);
    // The body is compiled against the package header just compiled, unless that failed.
    if (FKind == TCodeKind::Package && reProcFuncErrors->colour() != clRed) SubCompileClick();
}

void TProcFuncForm::SubCompileClick() {
    // This method is also called from MainCompileClick, so the kind test guards both paths.
    if (FKind != TCodeKind::Package) return;
    // Nothing to compile for a package without a body.
    if (SubProcFrame->reSource->text().trimmed().isEmpty()) return;
    // An empty body record means a shown package had no body: the body then takes the header's
    // owner and name and follows the header's create state.
    if (FBodySource.Owner.isEmpty() && FBodySource.Name.isEmpty()) {
        FBodySource.Owner = FSource.Owner;
        FBodySource.Name = FSource.Name;
        bodyCreate_ = mainCreate_;
    }
    compileFrame(SubProcFrame, TCodeKind::PackageBody, FBodySource,
                 Pages->currentWidget() == tsSub);
}

void TProcFuncForm::MainDropClick() {
    if (!dialogs().askYesNo(QStringLiteral("Really drop?"), QStringLiteral("Confirm"))) return;
    const QString owner = FSource.Owner;
    // The name is worked out as compileFrame does, so a dropped new object is found under the same
    // name it was compiled with.
    const QString name = mainCreate_ ? DictionaryName(FSource.Name) : FSource.Name;
    const bool dropped = DropCode(manager(), FKind, owner, name, reProcFuncErrors);
    // The cache reload and the tree refresh run even when the drop failed.
    manager()->Load();
    refreshTree(owner, QString());
    if (!dropped) return;
    dialogs().inform(kindName(FKind) + QLatin1Char(' ') + owner + QLatin1Char('.') + name +
                     QStringLiteral(" dropped"));
    // On success the window is closed, since its object no longer exists.
    CloseObjectWindow(this);
}

void TProcFuncForm::SubDropClick() {
    if (!dialogs().askYesNo(QStringLiteral("Really drop?"), QStringLiteral("Confirm"))) return;
    if (FKind != TCodeKind::Package) return;
    // When the body record is empty, the header's owner and name are used.
    const QString owner = FBodySource.Owner.isEmpty() ? FSource.Owner : FBodySource.Owner;
    QString name = FBodySource.Name.isEmpty() ? FSource.Name : FBodySource.Name;
    if (bodyCreate_) name = DictionaryName(name);
    const bool dropped = DropCode(manager(), TCodeKind::PackageBody, owner, name, reProcFuncErrors);
    manager()->Load();
    refreshTree(owner, QString());
    if (!dropped) return;
    // After the drop the body tab is emptied and its record reset, so a later compile of the body
    // goes through SubCompileClick's empty-record branch.
    SubProcFrame->reSource->clear();
    FBodySource = TOSource{};
    ShowStatus(SubProcFrame, QString());
    dialogs().inform(QStringLiteral("Package body ") + FSource.Owner + QLatin1Char('.') +
                     FSource.Name + QStringLiteral(" dropped"));
}

void TProcFuncForm::refreshTree(const QString& owner, const QString& name) {
    // The folder refreshed is chosen by the window's kind, so a dropped package body refreshes the
    // packages folder.
    RefreshObjectFolder(main_, database(), folderOf(FKind), owner, name);
}

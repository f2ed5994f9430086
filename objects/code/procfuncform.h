// The stored-code window: a procedure, a function, or a package with its body, each in a source
// frame; compiles the edited text with the compile report, drops, and offers the templates for
// new objects.
#pragma once

#include "core/managers/code.h"
#include "objects/code/codetext.h"
#include "workspace/baseform.h"

class QTabWidget;
class TMainForm;
class TOutputLog;
class TSourceFrame;

class TProcFuncForm : public TBaseForm {
    Q_OBJECT
public:
    // kind: Procedure, Function or Package (whose body has the second tab). The main window is
    // told about changes (tree refresh) and may be null.
    TProcFuncForm(TOrabase* database, TCodeKind kind, TMainForm* main = nullptr,
                  QWidget* parent = nullptr);

    // Shows the object of that owner and name, or (create) the template for a new one named so.
    void ShowObject(bool create, const QString& owner, const QString& name);

    QTabWidget* Pages;
    QWidget* tsMain;
    QWidget* tsSub;
    TSourceFrame* MainProcFrame;
    TSourceFrame* SubProcFrame;
    TOutputLog* reProcFuncErrors;

    TOSource FSource;
    TOSource FBodySource;
    TCodeKind FKind;

    // The frames' buttons.
    void MainCompileClick();
    void SubCompileClick();
    void MainDropClick();
    void SubDropClick();

private:
    TOSourceManager* manager() const;
    // The cached record of an object of the kind (the cache loaded once when it is not there).
    TOSource find(TCodeKind kind, const QString& owner, const QString& name) const;
    // Fills a frame from the dictionary (or the template in create mode) with its status.
    void showSource(TSourceFrame* frame, TCodeKind kind, bool create, const TOSource& source);
    // Compiles one frame's text as the object of that kind; true when it compiled.
    bool compileFrame(TSourceFrame* frame, TCodeKind kind, TOSource& source, bool focus);
    void refreshTree(const QString& owner, const QString& name);

    TMainForm* main_;
    bool mainCreate_ = false;
    bool bodyCreate_ = false;
};

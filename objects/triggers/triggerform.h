// The trigger window: a trigger's dictionary description, its body to edit and recompile,
// enable/disable, drop, its DDL and its dependencies; in create mode the wizard.
#pragma once

#include "core/managers/triggers.h"
#include "workspace/baseform.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDDLFrame;
class TDependencyFrame;
class TMainForm;
class TOutputLog;
class TSourceFrame;
class TTriggerWizard;

class TTriggerForm : public TBaseForm {
    Q_OBJECT
public:
    TTriggerForm(TOrabase* database, TMainForm* main = nullptr, QWidget* parent = nullptr);

    // Shows an existing trigger: the information page in front, no create page.
    void ShowTrigger(const QString& owner, const QString& name);
    // The create wizard alone, for the owner and (when a table asks) its parent object.
    void ShowCreate(const QString& owner, const QString& parentName);

    // Fills the dependencies page: given the page, the database and the object (owner, name,
    // type). Set by the dependency views; while unset the page stays empty.
    using TDependencyFiller =
        std::function<void(QWidget* page, TOrabase* database, const QString& owner,
                           const QString& name, const QString& type)>;
    static TDependencyFiller& dependencyFiller();

    TOTrigger FTrigger;

    QTabWidget* pcTriggers;
    QWidget* tsTriggerInfo;
    QWidget* tsModifyDropTrigger;
    QWidget* tsCreateTrigger;
    QWidget* tsDDL;
    QWidget* tsDeps;
    QGroupBox* gbTriggerInfo;
    QLineEdit* ledTriggerOwner;
    QLineEdit* ledTriggerName;
    QLineEdit* ledTriggerType;
    QLineEdit* ledTriggeringEvent;
    QLineEdit* ledTableOwner;
    QLineEdit* ledBaseObjectType;
    QLineEdit* ledTableName;
    QLineEdit* ledRefNames;
    QLineEdit* ledWhenClause;
    QLineEdit* ledTriggerState;
    QLineEdit* ledTriggerStatus;
    QLineEdit* ledDescription;
    TSourceFrame* HTriggerBody;
    QPushButton* spbnDisableEnable;
    TTriggerWizard* Wizard;
    TDDLFrame* DDLFr;
    TDependencyFrame* DepFr;
    TOutputLog* reTriggerErrors;

    void TriggerBodytbCompileClick();
    void spbnDisableEnableClick();
    void TriggerBodytbDropClick();
    void HCreateTriggertbCompileClick();
    void PageChanged(int index);

private:
    void fillInfo(bool withBody);
    // The trigger read again from a reloaded cache and shown.
    void reload(bool withBody);
    void setPageVisible(QWidget* page, bool visible);
    void refreshTree(const QString& owner, const QString& name);

    TMainForm* main_;
};

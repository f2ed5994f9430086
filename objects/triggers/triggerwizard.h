// The create page of the trigger window: timing, owner and name, parent object, object or
// database events, the columns of an UPDATE OF, FOR EACH ROW with its WHEN condition, and the
// body. It composes the trigger's description; the window runs it.
#pragma once

#include "objects/triggers/triggertext.h"

#include <QComboBox>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class TOrabase;
class TSourceFrame;

// A combo box that refills its list each time it drops down.
class TDropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override;
};

class TTriggerWizard : public QWidget {
    Q_OBJECT
public:
    explicit TTriggerWizard(TOrabase* database, QWidget* parent = nullptr);

    // The owners (trigger and parent), the parent's name, and the body preset.
    void Prepare(const QString& owner, const QString& parentName);

    QGroupBox* rgTiming;
    QRadioButton* rbBefore;
    QRadioButton* rbAfter;
    QRadioButton* rbInsteadOf;
    QComboBox* cbTriggerOwner;
    QLineEdit* CrTriggerName;
    QComboBox* cbParentOwner;
    TDropDownCombo* cbParentName;
    QGroupBox* gbObjectEvents;
    QCheckBox* cbInsert;
    QCheckBox* cbDelete;
    QCheckBox* cbUpdate;
    QGroupBox* gbDatabaseEvents;
    QCheckBox* cbCreate;
    QCheckBox* cbAlter;
    QCheckBox* cbDrop;
    QCheckBox* cbServerError;
    QCheckBox* cbLogOn;
    QCheckBox* cbLogOff;
    QCheckBox* cbStartUp;
    QCheckBox* cbShutDown;
    QTabWidget* pcFireFor;
    QWidget* tsFor;
    QWidget* tsWhen;
    QGroupBox* rgFireFor;
    QRadioButton* rbForStatement;
    QRadioButton* rbForEachRow;
    QPlainTextEdit* meWhen;
    QWidget* ColPad;
    QTreeWidget* lvTriggerColumns;
    TSourceFrame* HCreateTrigger;

    static inline const QString kDatabaseParent = QStringLiteral("<DATABASE>");
    static inline const QString kBodyPreset =
        QStringLiteral("DECLARE \n variable_name datatype; \nBEGIN \n  statements; \nEND;");

    // The ticked events.
    unsigned Events() const;
    // "BEFORE", "AFTER" or "INSTEAD OF".
    QString Timing() const;
    bool RowLevel() const;
    bool WhenShown() const;
    // What the choices describe (owner and names in the dictionary's form).
    TTriggerSpec Spec() const;

    // The wizard's reactions, as the controls call them.
    void ParentOwnerChanged();
    void ParentNameChanged();
    void EventClicked();
    void FireForChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillParents();
    void fitColumns();
    QList<QCheckBox*> objectEvents() const;
    QList<QCheckBox*> databaseEvents() const;

    TOrabase* database_;
};

// The constraints page of the table window: the table's constraints with the details of the
// selected one, state changes (with an exceptions table), drop, and the creation of primary-key,
// unique, check and foreign-key constraints.
#pragma once

#include "core/managers/constraints.h"
#include "objects/tables/constraintsql.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class TIncludeList;
class TOrabase;
class TOutputLog;
class TRadioGroup;

class TConstraintsPage : public QWidget {
    Q_OBJECT
public:
    TConstraintsPage(TOrabase* database, TOutputLog* log, QWidget* parent = nullptr);

    QTreeWidget* lvConstraints;
    QLabel* lSubtitle;
    QTabWidget* pcConstraints;

    QWidget* tsConstraintsInfo;
    QGroupBox* gbConsInfo;
    QPlainTextEdit* mSearchCondition;
    QLineEdit *ledType, *ledConsStatus, *ledDefferable, *ledDeffered, *ledValidated,
        *ledGenerated, *ledLastChange, *ledIndexOwner, *ledIndexName, *ledRefOwner,
        *ledRefConstraint;
    QPushButton* bShowRef;
    QTreeWidget* lvConsCols; // COLUMN, TABLE

    QWidget* tsModifyConstraints;
    QRadioButton *rbDisCons, *rbEnaCons, *rbEnaEx, *rbDisval, *rbEnaNoval;
    QLineEdit* edEx;
    QCheckBox* cbCascade;
    QPushButton* spbnDisEnaCons;
    QPushButton* spbnDropCons;

    QWidget* tsAddConstraint;
    QLineEdit* ledConsName;
    TRadioGroup* rgConstype; // Primary key, Unique, Check, Foreign key
    QRadioButton *rbEnable, *rbDisable, *rbDeferrable, *rbNotDeferrable;
    TIncludeList* ConsColumns; // lvConsColumns, tbUp, tbDown
    QStackedWidget* pcKind;    // empty, check, foreign key
    QPlainTextEdit* mCondition;
    QTreeWidget* lvRefTable;
    TIncludeList* RefColumns; // lvRefColumns, tbRefUp, tbRefDown
    QPushButton* spbnCreateCons;

    // The table the page shows; reloads its constraints and prepares the add page.
    void setTable(const QString& owner, const QString& table);
    void LoadList();
    void ShowConstraintInfo();
    void PrepareAddCons();
    QString selectedConstraint() const;

    void bShowRefClick();
    void spbnDisEnaConsClick();
    // The exceptions table checked (created when missing), the constraint enabled into it and
    // its rows opened; false when it stopped before enabling.
    bool EnableConstraintInto(const QString& name, const QString& exceptionsText);
    void spbnDropConsClick();
    void spbnCreateConsClick();

signals:
    // A statement changed the table: the window reads it again.
    void changed();

private:
    QWidget* buildInfo();
    QWidget* buildModify();
    QWidget* buildAdd();
    void stateChoiceChanged();
    void subPageChanged();
    void refTableChanged();
    void nullInfo();

    QPointer<TOrabase> database_;
    TOutputLog* log_;
    QString owner_, table_;
};

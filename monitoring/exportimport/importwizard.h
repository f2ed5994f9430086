// "Oracle Import Wizard": composes the import utility's command (users mapped from one to
// another, tables, switches), shows it in the command viewer, may save it as a launcher script,
// runs it and shows the utility's log.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class TOrabase;

class TOraImport : public QDialog {
    Q_OBJECT
public:
    explicit TOraImport(TOrabase* database, QWidget* parent = nullptr);

    QTabWidget* ImportPages;
    QWidget* tsImportParams;
    QLineEdit* edUser;
    QLineEdit* edPassword;
    QLineEdit* edBase;
    QLineEdit* edFile;
    QPushButton* btFile;
    QCheckBox* checkSaveBat;
    QLineEdit* edSavebat;
    QPushButton* btSave;
    QCheckBox* checkLog;
    QLineEdit* edLog;
    QPushButton* btLog;
    QCheckBox* checkImpType;
    QGroupBox* rgImp;
    QWidget* tsImportOptions;
    QCheckBox* checkTables;
    QLineEdit* edTables;
    QCheckBox* checkBuffer;
    QLineEdit* edBuffer;
    QCheckBox* checkRecordLength;
    QLineEdit* edRecordLength;
    QTreeWidget* lvImportOptions;
    QWidget* tsFromuser;
    QCheckBox* checkFromTo;
    QTreeWidget* lbFrom;
    QTreeWidget* lbTo;
    QCheckBox* cbNotinlist;
    QLineEdit* ledFromUser;
    QWidget* tsResult;
    QTextEdit* reResult;
    QCheckBox* checkBatOnly;
    QCheckBox* cbShowImport;
    QPushButton* btImport;
    QPushButton* btCancel;

    void DefDef();
    void btImportClick();
    QString outputDir() const { return outputDir_; }

signals:
    // An import ran: the tree may show new objects.
    void imported();

private:
    void buildParamsPage();
    void buildOptionsPage();
    void buildUsersPage();
    void wire();
    void showResultPage(bool show);

    TOrabase* database_;
    QString outputDir_;
    QButtonGroup* impGroup_ = nullptr;
};

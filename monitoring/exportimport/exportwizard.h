// "Oracle Export Wizard": composes the export utility's command from its pages, shows it in the
// command viewer, may save it as a launcher script, runs it and shows the utility's log.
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

class TOraExport : public QDialog {
    Q_OBJECT
public:
    explicit TOraExport(TOrabase* database, QWidget* parent = nullptr);

    QTabWidget* ExportPages;
    QWidget* tsExportParams;
    QLineEdit* edUser;
    QLineEdit* edPassword;
    QLineEdit* edBase;
    QLineEdit* edFile;
    QPushButton* btFile;
    QCheckBox* checkLog;
    QLineEdit* edLog;
    QPushButton* btLog;
    QCheckBox* checkSaveBat;
    QLineEdit* edSavebat;
    QPushButton* btSave;
    QCheckBox* checkStatistics;
    QGroupBox* rgStatistics;
    QCheckBox* checkIncType;
    QGroupBox* rgInc;
    QWidget* tsExportOptions;
    QCheckBox* checkFeedback;
    QLineEdit* edFeedback;
    QCheckBox* checkRecordLength;
    QLineEdit* edRecordLength;
    QCheckBox* checkBuffer;
    QLineEdit* edBuffer;
    QTreeWidget* lvExportOptions;
    QWidget* tsOwnerTabs;
    QCheckBox* checkOwner;
    QTreeWidget* lbOwner;
    QCheckBox* checkTables;
    QTreeWidget* clbTables;
    QWidget* tsResult;
    QTextEdit* reResult;
    QCheckBox* checkBatOnly;
    QCheckBox* cbShowExport;
    QPushButton* btOkay;
    QPushButton* btCancel;

    // Fills the defaults from the database's session and the output folder.
    void DefDef();
    void btOkayClick();
    QString outputDir() const { return outputDir_; }

private:
    void buildParamsPage();
    void buildOptionsPage();
    void buildOwnerPage();
    void wire();
    void fillTables();
    int selectedIndex(QButtonGroup* group) const;
    void showResultPage(bool show);

    TOrabase* database_;
    QString outputDir_;
    QButtonGroup* statisticsGroup_ = nullptr;
    QButtonGroup* incGroup_ = nullptr;
};

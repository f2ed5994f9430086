// The Extract DDL wizard: a modal dialog that writes the DDL of a schema, or of objects picked
// from it, into a script file through the extraction core, showing its progress. Its result is
// the script's file name, which the main window opens in a new SQL editor run as a script.
#pragma once

#include "objects/extract/core/extraction.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QToolButton;
class TDropDownCombo;
class TOrabase;
class TRadioGroup;

class TExtractor : public QDialog, private orv::extract::TExtractProgress {
    Q_OBJECT
public:
    // schema: the one chosen first (the selected node's, else the connected user).
    TExtractor(TOrabase* database, const QString& schema, QWidget* parent = nullptr);

    // The script written by the last extraction; empty when none was finished.
    QString fileName() const { return fileName_; }
    bool running() const { return running_; }

    // The picture of an object row: its kind, or the kind's invalid picture.
    static int RowImage(orv::extract::TExtractKind kind, bool valid);

    TDropDownCombo* cbSchemas;
    TRadioGroup* rgExtract;
    QCheckBox* cbTableData;
    QLineEdit* edFilename;
    QToolButton* SpeedButton1;
    QCheckBox* cbConsNames;
    QCheckBox* cbWithStorage;
    QCheckBox* cbIndexes;
    QLabel* laObjTypes;
    QComboBox* cbObjTypes;
    QListWidget* lvAvailable;
    QListWidget* lvSelected;
    QToolButton* sbOneToRight;
    QToolButton* sbOneDelete;
    QToolButton* sbAllToRight;
    QToolButton* sbAllDelete;
    QProgressBar* pbGauge;
    QLabel* laStatus;
    QPushButton* btOkay;
    QPushButton* btStop;
    QPushButton* btCancel;

    void btOkayClick();
    void btCancelClick();
    void btStopClick();
    void rgExtractClick();
    void cbObjTypesChange();
    void cbSchemasChange();
    void sbOneToRightClick();
    void sbAllToRightClick();
    void sbOneDeleteClick();
    void sbAllDeleteClick();
    void SpeedButton1Click();

protected:
    void reject() override;

private:
    void fillSchemas();
    void setRunning(bool on);
    QListWidgetItem* copyRow(const QListWidgetItem* row) const;
    QList<orv::extract::TExtractObject> selectedObjects() const;

    // The progress of a run.
    void startKind(int objects) override;
    void status(const QString& text) override;
    void advance() override;
    bool stopRequested() override;

    TOrabase* database_;
    QString fileName_;
    bool running_ = false;
    bool stop_ = false;
    QList<QWidget*> lockedWhileRunning_;
};

// "Export Data to text": writes the rows of the result grid's dataset to a delimited text file or
// to a loader control file carrying the rows as inline data, then can open the file.
#pragma once

#include "datamove/exportsource.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QsciScintilla;

class TExportData : public QDialog {
    Q_OBJECT
public:
    // The source is what the dialog exports; an unopened one yields a file without rows.
    explicit TExportData(std::unique_ptr<orv::datamove::TExportSource> source,
                         QWidget* parent = nullptr);
    ~TExportData() override;

    QLineEdit* ledDestination;
    QPushButton* btFile;
    QGroupBox* rgKindExport;
    QRadioButton* rbTextFile;
    QRadioButton* rbLoaderFile;
    QCheckBox* cbRowid;
    QLineEdit* ledDelimiter;
    QStackedWidget* pcKind;
    QWidget* tsTextfile;
    QCheckBox* cbFirstAsCap;
    QLineEdit* ledQuote;
    QWidget* tsSQLLoader;
    QsciScintilla* SQLoad;
    QCheckBox* cbShowresult;
    QPushButton* spbnExportData;
    QPushButton* spbnExportClose;
    QLabel* lInfo;

    // 0 text file, 1 loader control file.
    int kindExport() const;
    void setKindExport(int kind);
    void BuildLoaderHeader();
    void spbnExportDataClick();
    void spbnExportCloseClick();
    void btFileClick();
    bool exporting() const { return exporting_; }
    bool stopRequested() const { return stopRequested_; }

    // Rows written between two looks at the user's input (tests use 1 to stop at an exact row).
    void setSliceRows(int rows) { sliceRows_ = rows > 0 ? rows : 1; }
    // Opens a finished file for reading; the system's viewer unless replaced (tests).
    static void setResultOpener(std::function<void(const QString& path)> opener);

signals:
    // Rows written so far, after each slice of an export.
    void rowsExported(int rows);

protected:
    void done(int result) override;

private:
    void kindChanged(int kind);
    bool ExportTextFile(const QString& path);
    bool ExportLoaderFile(const QString& path);
    // Streams the rows; header lines (already in file form) go first. False on a failure.
    bool writeFile(const QString& path, const QByteArray& head, bool loader);

    std::unique_ptr<orv::datamove::TExportSource> source_;
    bool exporting_ = false;
    bool stopRequested_ = false;
    int sliceRows_ = 2000;
};

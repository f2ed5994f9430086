#include "datamove/exportdata.h"

#include "core/appsettings.h"
#include "core/dialogs.h"
#include "datamove/exportformat.h"
#include "datamove/exportwriter.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace orv::datamove;

namespace {
std::function<void(const QString&)>& resultOpener() {
    static std::function<void(const QString&)> opener;
    return opener;
}

QLineEdit* labelledEdit(QWidget* parent, QGridLayout* grid, int row, const char* name,
                        const QString& caption) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    auto* label = new QLabel(caption, parent);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Replaces the first occurrence only, as a file name may hold the text elsewhere too.
QString replaceFirst(QString text, const QString& from, const QString& to) {
    const qsizetype at = text.indexOf(from);
    if (at >= 0) text.replace(at, from.size(), to);
    return text;
}
} // namespace

void TExportData::setResultOpener(std::function<void(const QString& path)> opener) {
    resultOpener() = std::move(opener);
}

TExportData::TExportData(std::unique_ptr<TExportSource> source, QWidget* parent)
    : QDialog(parent), source_(std::move(source)) {
    setObjectName(QStringLiteral("TExportData"));
    setWindowTitle(QStringLiteral("Export Data to text"));
    setModal(true);
    if (!source_) source_ = TExportSource::fromQuery(nullptr);

    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    ledDestination =
        labelledEdit(this, grid, 0, "ledDestination", QStringLiteral("Destination text filename"));
    btFile = new QPushButton(QStringLiteral("..."), this);
    btFile->setObjectName(QStringLiteral("btFile"));
    grid->addWidget(btFile, 0, 2);
    ledDelimiter =
        labelledEdit(this, grid, 1, "ledDelimiter", QStringLiteral("Columns delimiter    "));
    ledDelimiter->setMaxLength(1);

    auto* options = new QHBoxLayout;
    outer->addLayout(options);
    rgKindExport = new QGroupBox(QStringLiteral("Export as..."), this);
    rgKindExport->setObjectName(QStringLiteral("rgKindExport"));
    auto* kindLayout = new QVBoxLayout(rgKindExport);
    rbTextFile = new QRadioButton(QStringLiteral("Text file"), rgKindExport);
    rbTextFile->setObjectName(QStringLiteral("rbTextFile"));
    rbLoaderFile = new QRadioButton(QStringLiteral("SQL Loader control file"), rgKindExport);
    rbLoaderFile->setObjectName(QStringLiteral("rbLoaderFile"));
    kindLayout->addWidget(rbTextFile);
    kindLayout->addWidget(rbLoaderFile);
    auto* kindGroup = new QButtonGroup(rgKindExport);
    kindGroup->addButton(rbTextFile, 0);
    kindGroup->addButton(rbLoaderFile, 1);
    options->addWidget(rgKindExport);
    auto* checks = new QVBoxLayout;
    cbRowid = new QCheckBox(QStringLiteral("With ROWID"), this);
    cbRowid->setObjectName(QStringLiteral("cbRowid"));
    cbShowresult = new QCheckBox(QStringLiteral("Show results after export"), this);
    cbShowresult->setObjectName(QStringLiteral("cbShowresult"));
    checks->addWidget(cbRowid);
    checks->addWidget(cbShowresult);
    checks->addStretch(1);
    options->addLayout(checks, 1);

    pcKind = new QStackedWidget(this);
    pcKind->setObjectName(QStringLiteral("pcKind"));
    tsTextfile = new QWidget(pcKind);
    tsTextfile->setObjectName(QStringLiteral("tsTextfile"));
    auto* textGrid = new QGridLayout(tsTextfile);
    cbFirstAsCap = new QCheckBox(QStringLiteral("First row as column names"), tsTextfile);
    cbFirstAsCap->setObjectName(QStringLiteral("cbFirstAsCap"));
    textGrid->addWidget(cbFirstAsCap, 0, 0, 1, 2);
    ledQuote = labelledEdit(tsTextfile, textGrid, 1, "ledQuote", QStringLiteral("Quote     "));
    ledQuote->setMaxLength(1);
    textGrid->setRowStretch(2, 1);
    tsSQLLoader = new QWidget(pcKind);
    tsSQLLoader->setObjectName(QStringLiteral("tsSQLLoader"));
    auto* loaderLayout = new QVBoxLayout(tsSQLLoader);
    loaderLayout->addWidget(new QLabel(QStringLiteral("Control file header"), tsSQLLoader));
    SQLoad = new QsciScintilla(tsSQLLoader);
    SQLoad->setObjectName(QStringLiteral("SQLoad"));
    SQLoad->setUtf8(true);
    loaderLayout->addWidget(SQLoad, 1);
    pcKind->addWidget(tsTextfile);
    pcKind->addWidget(tsSQLLoader);
    outer->addWidget(pcKind, 1);

    lInfo = new QLabel(this);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    outer->addWidget(lInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    spbnExportData = new QPushButton(QStringLiteral("Export"), this);
    spbnExportData->setObjectName(QStringLiteral("spbnExportData"));
    spbnExportClose = new QPushButton(QStringLiteral("Close"), this);
    spbnExportClose->setObjectName(QStringLiteral("spbnExportClose"));
    spbnExportData->setAutoDefault(false);
    spbnExportClose->setAutoDefault(false);
    buttons->addWidget(spbnExportData);
    buttons->addWidget(spbnExportClose);
    outer->addLayout(buttons);

    // Defaults.
    // The output folder is made when missing (a fresh profile may have none yet).
    ledDestination->setText(QDir::toNativeSeparators(
        QDir(OutputFolder(AppSettings())).filePath(QStringLiteral("exportdata.txt"))));
    ledDelimiter->setText(QStringLiteral(";"));
    ledQuote->setText(QStringLiteral("\""));
    cbShowresult->setChecked(true);
    rbTextFile->setChecked(true);
    BuildLoaderHeader();

    connect(kindGroup, &QButtonGroup::idClicked, this, &TExportData::kindChanged);
    connect(cbRowid, &QCheckBox::toggled, this, &TExportData::BuildLoaderHeader);
    connect(ledDelimiter, &QLineEdit::textChanged, this, &TExportData::BuildLoaderHeader);
    connect(ledQuote, &QLineEdit::textChanged, this, &TExportData::BuildLoaderHeader);
    connect(btFile, &QPushButton::clicked, this, &TExportData::btFileClick);
    connect(spbnExportData, &QPushButton::clicked, this, &TExportData::spbnExportDataClick);
    connect(spbnExportClose, &QPushButton::clicked, this, &TExportData::spbnExportCloseClick);
}

TExportData::~TExportData() = default;

int TExportData::kindExport() const {
    return rbLoaderFile->isChecked() ? 1 : 0;
}

void TExportData::setKindExport(int kind) {
    (kind == 1 ? rbLoaderFile : rbTextFile)->setChecked(true);
    kindChanged(kind == 1 ? 1 : 0);
}

void TExportData::kindChanged(int kind) {
    pcKind->setCurrentWidget(kind == 1 ? tsSQLLoader : tsTextfile);
    if (kind == 1) {
        ledDestination->setText(
            replaceFirst(ledDestination->text(), QStringLiteral(".txt"), QStringLiteral(".ctl")));
        BuildLoaderHeader();
    } else {
        ledDestination->setText(
            replaceFirst(ledDestination->text(), QStringLiteral(".ctl"), QStringLiteral(".txt")));
    }
}

void TExportData::BuildLoaderHeader() {
    QStringList columns;
    if (source_->isOpen()) {
        const QStringList names = source_->fieldNames();
        for (int i : SelectedFields(names, cbRowid->isChecked()))
            columns << names[i];
    }
    SQLoad->setText(LoaderHeader(source_->tableName(), ledDelimiter->text(), columns).join(u'\n'));
}

void TExportData::btFileClick() {
    const bool loader = kindExport() == 1;
    const QString path =
        dialogs().pickSaveFile(QStringLiteral("Destination text filename"),
                               loader ? QStringLiteral("Control files (*.ctl);;All files (*)")
                                      : QStringLiteral("Text files (*.txt);;All files (*)"),
                               ledDestination->text());
    if (!path.isEmpty()) ledDestination->setText(path);
}

void TExportData::spbnExportDataClick() {
    if (exporting_) return;
    spbnExportClose->setText(QStringLiteral("Stop Export..."));
    stopRequested_ = false;
    const QString path = ledDestination->text().trimmed();
    if (path.isEmpty()) {
        dialogs().inform(QStringLiteral("Not defined filename"), windowTitle());
        return;
    }
    exporting_ = true;
    spbnExportData->setEnabled(false);
    const bool ok = kindExport() == 1 ? ExportLoaderFile(path) : ExportTextFile(path);
    exporting_ = false;
    spbnExportData->setEnabled(true);
    if (ok && cbShowresult->isChecked()) {
        if (QFile::exists(path)) {
            if (resultOpener())
                resultOpener()(path);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        } else {
            dialogs().inform(QStringLiteral("Export not terminated successfully, file not found."),
                             windowTitle());
            return;
        }
    }
    spbnExportClose->setText(QStringLiteral("Close"));
}

void TExportData::spbnExportCloseClick() {
    stopRequested_ = true;
    QCoreApplication::processEvents();
    close();
}

void TExportData::done(int result) {
    // Closing in any way (Escape, the title bar) stops a running export at the next row.
    stopRequested_ = true;
    QDialog::done(result);
}

bool TExportData::ExportTextFile(const QString& path) {
    QByteArray head;
    if (source_->isOpen() && cbFirstAsCap->isChecked()) {
        // The header shows the names the dataset reports; start() confirms them.
        const QStringList names = source_->fieldNames();
        QString line;
        for (int i : SelectedFields(names, cbRowid->isChecked()))
            AppendTextValue(line, names[i], ledQuote->text(), ledDelimiter->text());
        head = FileBytes(line) + kLineEnd;
    }
    return writeFile(path, head, false);
}

bool TExportData::ExportLoaderFile(const QString& path) {
    QByteArray head;
    for (QString line : SQLoad->text().split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        head += FileBytes(line) + kLineEnd;
    }
    // The editor's last line has no line break after it when it is empty.
    if (SQLoad->text().endsWith(u'\n')) head.chop(2);
    return writeFile(path, head, true);
}

bool TExportData::writeFile(const QString& path, const QByteArray& head, bool loader) {
    if (QFile::exists(path) && !QFile::remove(path)) {
        dialogs().showError(QStringLiteral("Cannot delete file ") + path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        dialogs().showError(QStringLiteral("Cannot create file ") + path + QStringLiteral(". ") +
                            file.errorString());
        return false;
    }
    auto writeFailed = [&] {
        dialogs().showError(QStringLiteral("Cannot write file ") + path + QStringLiteral(". ") +
                            file.errorString());
        lInfo->clear();
        return false;
    };
    if (file.write(head) != head.size()) return writeFailed();
    if (!source_->isOpen()) {
        file.close();
        return true;
    }

    TExportOptions options;
    options.loader = loader;
    options.delimiter = ledDelimiter->text();
    options.quote = ledQuote->text();
    options.withRowid = cbRowid->isChecked();
    options.sliceRows = sliceRows_;
    bool ok = true;
    try {
        TExportWriter writer(*source_, file, options);
        while (!stopRequested_) {
            const bool more = writer.writeSlice();
            if (writer.failed()) {
                source_->finish();
                return writeFailed();
            }
            lInfo->setText(QStringLiteral("  Exported ") + QString::number(writer.rows()) +
                           QStringLiteral(" rows..."));
            emit rowsExported(writer.rows());
            if (!more) break;
            QCoreApplication::processEvents();
        }
    } catch (const orv::access::DatabaseError& e) {
        dialogs().showError(e.message());
        ok = false;
    }
    source_->finish();
    if (!file.flush()) return writeFailed();
    file.close();
    lInfo->clear();
    return ok;
}

// The alter page of the tablespaces window: status options, coalesce, and the files of the
// selected tablespace with adding and resizing.
#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "objects/common/radiogroup.h"
#include "objects/common/widgetmakers.h"
#include "storage/datafiles/datafilesql.h"
#include "storage/tablespaces/datafiledialog.h"
#include "storage/tablespaces/storageform.h"
#include "storage/tablespaces/tablespacefiles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Image index given to SetItemImage for every row of the file list.
constexpr int kFileIcon = 25;
} // namespace

// Builds the alter page: four option groups, each above its own button, plus Coalesce. Below them
// come the current tablespace label and the file list, with the add and resize controls beside it.
QWidget* TStorageForm::buildAlterPage() {
    tsAlterTablespace = new QWidget(this);
    tsAlterTablespace->setObjectName(QStringLiteral("tsAlterTablespace"));
    QWidget* page = tsAlterTablespace;
    rgOnline = new TRadioGroup(QStringLiteral("rgOnline"), QString(),
                               {QStringLiteral("Online"), QStringLiteral("Offline normal (default)"),
                                QStringLiteral("Offline temporary"),
                                QStringLiteral("Offline immediate")},
                               0, page);
    spbnChangeStatus = MakeButton(page, "spbnChangeStatus", QStringLiteral("Change status"));
    rgReadWrite = new TRadioGroup(QStringLiteral("rgReadWrite"), QString(),
                                  {QStringLiteral("Read only"), QStringLiteral("Read write")}, 0,
                                  page);
    spbnReadWrite = MakeButton(page, "spbnReadWrite", QStringLiteral("Set ReadWrite/ReadOnly"));
    rgAlterPerma = new TRadioGroup(QStringLiteral("rgAlterPerma"), QString(),
                                   {QStringLiteral("Permanent"), QStringLiteral("Temporary")}, 0,
                                   page);
    spbnPermanent = MakeButton(page, "spbnPermanent", QStringLiteral("Set Permanent/Temporary"));
    rgLogging = new TRadioGroup(QStringLiteral("rgLogging"), QString(),
                                {QStringLiteral("Logging"), QStringLiteral("Nologging")}, 0, page);
    spbnAlterLogging = MakeButton(page, "spbnAlterLogging", QStringLiteral("Set Logging/Nologging"));
    spbnCoalesce = MakeButton(page, "spbnCoalesce", QStringLiteral("Coalesce"));
    auto* options = new QGridLayout;
    // The order of this array must match the one in alterClicked and the values of TAlterGroup.
    // The loop index i is passed to alterClicked and used for both, so index 2 means the permanent
    // or temporary choice in all three places.
    const std::pair<TRadioGroup*, QPushButton*> groups[] = {{rgOnline, spbnChangeStatus},
                                                            {rgReadWrite, spbnReadWrite},
                                                            {rgAlterPerma, spbnPermanent},
                                                            {rgLogging, spbnAlterLogging}};
    for (int i = 0; i < 4; ++i) {
        options->addWidget(groups[i].first, 0, i);
        options->addWidget(groups[i].second, 1, i);
        connect(groups[i].second, &QPushButton::clicked, this, [this, i] { alterClicked(i); });
    }
    // Coalesce has no options, so it sits in the button row in a fifth column with nothing above
    // it.
    options->addWidget(spbnCoalesce, 1, 4);
    connect(spbnCoalesce, &QPushButton::clicked, this, &TStorageForm::coalesceClicked);

    ledCurTablespace = new QLabel(QStringLiteral("Current tablespace:"), page);
    ledCurTablespace->setObjectName(QStringLiteral("ledCurTablespace"));
    lvAddFile = new QTreeWidget(page);
    lvAddFile->setObjectName(QStringLiteral("lvAddFile"));
    lvAddFile->setHeaderLabels({QStringLiteral("DATAFILE"), QStringLiteral("SIZE")});
    lvAddFile->setRootIsDecorated(false);
    InstallListFind(lvAddFile);
    rgAddfile = new TRadioGroup(QStringLiteral("rgAddfile"), QString(),
                                {QStringLiteral("Add datafile"), QStringLiteral("Add tempfile")}, 0,
                                page);
    spbnAddFile = MakeButton(page, "spbnAddFile", QStringLiteral("Add file"));
    seNewSize = new QSpinBox(page);
    seNewSize->setObjectName(QStringLiteral("seNewSize"));
    // The new size can never be below 1, and the unit defaults to M, the second item.
    seNewSize->setRange(1, 99999999);
    cbSizeKM = new QComboBox(page);
    cbSizeKM->setObjectName(QStringLiteral("cbSizeKM"));
    cbSizeKM->addItems({QStringLiteral("K"), QStringLiteral("M")});
    cbSizeKM->setCurrentIndex(1);
    spbnResize = MakeButton(page, "spbnResize", QStringLiteral("Resize selected file to"));
    auto* fileButtons = new QVBoxLayout;
    fileButtons->addWidget(rgAddfile);
    fileButtons->addWidget(spbnAddFile);
    auto* resize = new QHBoxLayout;
    resize->addWidget(spbnResize);
    resize->addWidget(seNewSize);
    resize->addWidget(cbSizeKM);
    fileButtons->addLayout(resize);
    fileButtons->addStretch(1);
    auto* files = new QHBoxLayout;
    files->addWidget(lvAddFile, 1);
    files->addLayout(fileButtons);

    auto* l = new QVBoxLayout(page);
    l->addLayout(options);
    l->addWidget(ledCurTablespace);
    l->addLayout(files, 1);
    connect(spbnAddFile, &QPushButton::clicked, this, &TStorageForm::addFileClicked);
    connect(spbnResize, &QPushButton::clicked, this, &TStorageForm::resizeClicked);
    return page;
}

// group is the column index from buildAlterPage. The statement is built from the selected
// tablespace, that option kind and the item chosen in its radio group. The tablespace cache is
// reloaded afterwards whatever the outcome, since the result of ExecStatement is not checked.
void TStorageForm::alterClicked(int group) {
    if (!requireTablespace()) return;
    const TRadioGroup* groups[] = {rgOnline, rgReadWrite, rgAlterPerma, rgLogging};
    ExecStatement(database()->Tablespaces(),
                  AlterTablespaceSql(selectedTablespace(), TAlterGroup(group),
                                     groups[group]->itemIndex()),
                  reStorageErrors);
    database()->Tablespaces()->LoadTablespaces();
}

void TStorageForm::coalesceClicked() {
    if (!requireTablespace()) return;
    ExecStatement(database()->Tablespaces(), CoalesceTablespaceSql(selectedTablespace()),
                  reStorageErrors);
    database()->Tablespaces()->LoadTablespaces();
}

// Without a database, or with an unknown name, the list is only cleared and the label keeps its
// previous text. For a tablespace whose contents map to temp files, the add choice is preset to
// tempfile so that a new file matches the tablespace.
void TStorageForm::showFiles(const QString& name) {
    const TOTablespace t = database() ? database()->Tablespaces()->FindTablespace(name)
                                      : TOTablespace{};
    lvAddFile->clear();
    if (!t.Found) return;
    rgAddfile->setItemIndex(FileKindOf(t.Contents) == TFileKind::Temp ? 1 : 0);
    // Rows are collected first and added in one call.
    QList<QTreeWidgetItem*> rows;
    for (const TFileSpace& f : LoadTablespaceFiles(database(), name)) {
        auto* item = new QTreeWidgetItem(QStringList{f.FileName, FileSizeText(f.AllMb)});
        SetItemImage(item, kFileIcon);
        rows.append(item);
    }
    lvAddFile->addTopLevelItems(rows);
    ledCurTablespace->setText(QStringLiteral("Current tablespace: ") + name);
}

// The file kind comes from rgAddfile as the user left it, after showFiles preset it. After the
// statement only the file list is refreshed, not the tablespace cache.
void TStorageForm::addFileClicked() {
    if (!requireTablespace()) return;
    const QString name = selectedTablespace();
    TDataFileInfo info;
    // A cancelled dialog ends here without running anything.
    if (!TAddDataFileForm::Run(this, info)) return;
    const TFileKind kind = rgAddfile->itemIndex() == 1 ? TFileKind::Temp : TFileKind::Data;
    ExecStatement(database()->Tablespaces(), AddFileSql(name, kind, info), reStorageErrors);
    showFiles(name);
}

// With no tablespace selected, resizing returns without any message and does not go through
// requireTablespace. The file kind is taken from the tablespace's contents, not from rgAddfile.
// The file must be the current item and still selected.
void TStorageForm::resizeClicked() {
    const QString name = selectedTablespace();
    if (name.isEmpty()) return;
    const TFileKind kind =
        FileKindOf(database()->Tablespaces()->FindTablespace(name).Contents);
    const QTreeWidgetItem* file = lvAddFile->currentItem();
    if (seNewSize->value() <= 0 || !file || !file->isSelected()) {
        reStorageErrors->write(QStringLiteral("Select necessary file and new file size "), clRed);
        return;
    }
    const QString unit = cbSizeKM->currentText();
    // The user confirms first. For example, the file users01.dbf with 200 and M is passed both to
    // the question and to ResizeFileSql, so the statement matches what was asked.
    if (!dialogs().askYesNo(ResizeQuestion(file->text(0), seNewSize->value(), unit),
                            windowTitle(), Dialogs::Icon::Information))
        return;
    ExecStatement(database()->Tablespaces(),
                  ResizeFileSql(kind, file->text(0), seNewSize->value(), unit), reStorageErrors);
    // Both the tablespace cache and the file list are reloaded after the resize.
    database()->Tablespaces()->LoadTablespaces();
    showFiles(name);
}

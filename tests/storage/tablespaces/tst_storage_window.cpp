// The tablespaces window driven as a user would, on an embedded database: creating a tablespace
// through the create page, its information page and chart, files added and resized, status
// changes and dropping.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/outputlog.h"
#include "core/testing/scripteddialogs.h"
#include "editor/textframes.h"
#include "objects/common/radiogroup.h"
#include "storage/tablespaces/datafiledialog.h"
#include "storage/tablespaces/storageform.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The next data-file dialog gets these values and OK.
void answerFileDialog(const QString& name, int size, const QString& unit, bool autoextend = false,
                      int next = 0) {
    // Each call replaces the one static hook, so each click that opens the data-file dialog needs
    // its own call just before it. The lambda captures by value, so the strings are still valid
    // when the dialog shows later. With autoextend the dialog gets NEXT in M. For example, (…, 10,
    // "M", true, 5) gives "SIZE 10M AUTOEXTEND ON NEXT 5M".
    TAddDataFileForm::showHook() = [=](TAddDataFileForm& d) {
        d.ledDataFileName->setText(name);
        d.seSize->setValue(size);
        d.cbSizeKM->setCurrentText(unit);
        if (autoextend) {
            d.rbAutoextendOn->setChecked(true);
            d.cbNext->setChecked(true);
            d.seNext->setValue(next);
            d.cbDatNext->setCurrentText(QStringLiteral("M"));
        }
        // Clicking OK inside the hook closes the dialog with these values, so the button click
        // that opened it returns without a person answering.
        d.spbnDataOK->click();
    };
}

// Compares column 0 exactly, top-level rows only. Returns the first match, or nullptr so callers
// can QVERIFY on it.
QTreeWidgetItem* rowNamed(QTreeWidget* list, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == text) return list->topLevelItem(i);
    return nullptr;
}

} // namespace

// QtTest runs private slots in the order they are declared, and the slots share one database.
// createThroughThePage makes DATA. The next three slots change it, and dropWithContents removes
// it, so reordering or running one slot alone changes their results.
class TstStorageWindow : public QObject {
    Q_OBJECT
    orv::test::TempDatabase db_;
    // SYSDBA connection shared by every window. Tests also use it directly to check what the
    // window did.
    std::unique_ptr<TOrabase> sys_;
    // Rebuilt for each test by init and checked in cleanup, so queued Yes/No answers never carry
    // over to another test.
    std::unique_ptr<ScriptedDialogs> dialogs_;

    // A new window per test, closed when the unique_ptr goes out of scope at the end of the test.
    // All windows use the one shared connection.
    std::unique_ptr<TStorageForm> open() { return std::make_unique<TStorageForm>(sys_.get()); }
    // Sets both the current item and the selection, so the form finds the row whichever of the two
    // it reads. If the row is missing, QVERIFY2 returns from this helper only, but the failure is
    // still recorded.
    void select(TStorageForm& w, const QString& name) {
        QTreeWidgetItem* item = rowNamed(w.lvTablespaces, name);
        QVERIFY2(item, qPrintable(name));
        w.lvTablespaces->setCurrentItem(item);
        item->setSelected(true);
    }

private slots:
    void initTestCase() {
        // The C locale gives '.' as the decimal point in texts such as "All space 10.5 M (100%)".
        QLocale::setDefault(QLocale::c());
        // An empty returned string means every statement ran. User dev owns the filler table
        // later. SCRATCH, a 3M temporary tablespace, is read by temporaryTablespaceFiles.
        QCOMPARE(db_.create({"create user dev identified by Dev_pw1",
                             "grant connect, resource to dev",
                             "create temporary tablespace scratch tempfile 'scratch01.dbf' size "
                             "3M"}),
                 QString());
        // Connects as sys in SYSDBA mode, which the tablespace DDL needs.
        sys_ = std::make_unique<TOrabase>(orv::test::connectParams(
            db_.server(), "sys", db_.sysPassword(), cmSysDBA));
        QVERIFY(sys_->SuccessCreated());
    }
    void init() { dialogs_ = std::make_unique<ScriptedDialogs>(); }
    void cleanup() {
        // Any dialog the script did not expect fails the test, and so does a queued answer the
        // code never asked for.
        QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join('\n')));
        QVERIFY(dialogs_->allAnswersUsed());
        dialogs_.reset();
        // Clears the data-file hook so a hook left from one test cannot answer a dialog in the
        // next.
        TAddDataFileForm::showHook() = nullptr;
    }
    void cleanupTestCase() { sys_.reset(); }

    void opensWithEveryTablespace() {
        auto w = open();
        QVERIFY(w->windowTitle().startsWith("Tablespaces on "));
        // The title ends with the server name in upper case.
        QVERIFY(w->windowTitle().endsWith(db_.server().toUpper()));
        // SCRATCH is listed along with the built-in tablespaces.
        for (const char* ts : {"SYSTEM", "UNDOTBS1", "SYSAUX", "TEMP", "USERS", "SCRATCH"})
            QVERIFY2(rowNamed(w->lvTablespaces, ts), ts);
        // nothing selected: drop and alter refuse
        w->spbnDropTablespace->click();
        // The message keeps its trailing space, and it is shown in red.
        QCOMPARE(w->reStorageErrors->text(), QStringLiteral("Select necessary tablespace "));
        QCOMPARE(w->reStorageErrors->colour(), clRed);
    }

    // Two files through the dialog, the SQL shown word for word, then created; its information
    // page shows both files as bars and the space texts.
    void createThroughThePage() {
        auto w = open();
        // Opens the create page. Show SQL is clicked first with no name, to check that a missing
        // name is reported before anything else.
        w->pcTablespace->setCurrentWidget(w->tsCreateTablespace);
        w->spbnShowTablespaceSQL->click();
        QCOMPARE(w->reStorageErrors->text(), QStringLiteral("Not defined tablespace name "));
        w->ledTablespaceName->setText(QStringLiteral("DATA"));
        // The first file autoextends with NEXT 5M, so column 3 of its row reads "AUTOEXTEND ON".
        // The second file, 512K, has no autoextend.
        answerFileDialog(QStringLiteral("/u01/data01.dbf"), 10, QStringLiteral("M"), true, 5);
        w->tbCrPlusfile->click();
        answerFileDialog(QStringLiteral("/u01/data02.dbf"), 512, QStringLiteral("K"));
        w->tbCrPlusfile->click();
        QCOMPARE(w->lvCrDatafiles->topLevelItemCount(), 2);
        QCOMPARE(w->lvCrDatafiles->topLevelItem(0)->text(3), QStringLiteral("AUTOEXTEND ON"));
        // Column 2 holds REUSE; without it the cell is a single space, not empty.
        QCOMPARE(w->lvCrDatafiles->topLevelItem(1)->text(2), QStringLiteral(" "));
        // editing a row starts from its values and rewrites it in place
        w->lvCrDatafiles->setCurrentItem(w->lvCrDatafiles->topLevelItem(1));
        // This hook checks that the dialog opens filled from the current row (512 K), then adds
        // REUSE. A failing QCOMPARE here leaves only the lambda.
        TAddDataFileForm::showHook() = [](TAddDataFileForm& d) {
            QCOMPARE(d.seSize->value(), 512);
            QCOMPARE(d.cbSizeKM->currentText(), QStringLiteral("K"));
            d.cbReuse->setChecked(true);
            d.spbnDataOK->click();
        };
        // ToolButton1 edits the current row in place, so the count stays 2.
        w->ToolButton1->click();
        QCOMPARE(w->lvCrDatafiles->topLevelItem(1)->text(2), QStringLiteral("REUSE"));
        // Index 1 of rgExtentManag and index 2 of rgLocal give LOCAL UNIFORM. The unit is K, which
        // yields "UNIFORM  SIZE 128K".
        w->cbOverrideExtent->setChecked(true);
        w->rgExtentManag->setItemIndex(1);
        w->rgLocal->setItemIndex(2);
        w->seUniformSize->setValue(128);
        w->spbnShowTablespaceSQL->click();
        // Show SQL switches the create pages to the SQL tab.
        QCOMPARE(w->pcCrTablespace->currentWidget(), w->tsTablespaceSQL);
        // The double spaces and the blank line before EXTENT are part of the composed text.
        QCOMPARE(w->TablespaceDDL->reDDL->text(),
                 QStringLiteral("CREATE  TABLESPACE \"DATA\" DATAFILE\n '/u01/data01.dbf' SIZE "
                                "10M AUTOEXTEND ON NEXT 5M,\n '/u01/data02.dbf' SIZE 512K "
                                "REUSE\n\n EXTENT MANAGEMENT LOCAL UNIFORM  SIZE 128K"));
        // leaving the SQL page hides it
        w->pcCrTablespace->setCurrentWidget(w->tsCrTablespaceGeneral);
        // The SQL tab is only visible while it is the current tab.
        QVERIFY(!w->pcCrTablespace->isTabVisible(w->pcCrTablespace->indexOf(w->tsTablespaceSQL)));
        // Green means the statement ran. The tablespace list is then read again, so DATA appears
        // in it.
        w->spbnCreateTablespace->click();
        QCOMPARE(w->reStorageErrors->colour(), clGreen);
        QVERIFY(rowNamed(w->lvTablespaces, "DATA"));

        // A table in DATA makes used space non-zero and gives the tables list a row.
        orv::test::exec(*sys_, "create table dev.filler (a varchar2(100)) tablespace data");
        w->pcTablespace->setCurrentWidget(w->tsTabspaceInformation);
        select(*w, "DATA");
        QCOMPARE(w->ledTabspaceName->text(), QStringLiteral("DATA"));
        QCOMPARE(w->ledTablespaceContent->text(), QStringLiteral("PERMANENT"));
        QCOMPARE(w->ledExtentManagement->text(), QStringLiteral("LOCAL"));
        QCOMPARE(w->ledIncludeBackup->text(), QStringLiteral("Y"));
        // isVisibleTo is relative to the window, which is never shown on screen.
        QVERIFY(w->laUsed->isVisibleTo(w.get()));
        // Bar sizes are in M: 10M gives 10.0 and 512K gives 0.5.
        const QList<TChartBar> bars = w->chartBars();
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0].FileName, QStringLiteral("/u01/data01.dbf"));
        QCOMPARE(bars[0].Size, 10.0);
        QCOMPARE(bars[1].FileName, QStringLiteral("/u01/data02.dbf"));
        QCOMPARE(bars[1].Size, 0.5);
        // the table's 128 K uniform extent and the header blocks are in use
        QCOMPARE(bars[1].Used, 0.06);
        QVERIFY(bars[0].Used > 0.06 && bars[0].Used < 1);
        // 10 + 0.5 = 10.5 M in total, always shown as 100%.
        QCOMPARE(w->laAll->text(), QStringLiteral("All space 10.5 M (100%)"));
        QVERIFY(w->laUsed->text().startsWith(QStringLiteral("Used space 0.")));
        // Filling the tables list is requested with this check box, so the list is read only after
        // the click.
        w->cbShowTables->click();
        QCOMPARE(w->lvCurrentTables->topLevelItemCount(), 1);
        QCOMPARE(w->lvCurrentTables->topLevelItem(0)->text(0), QStringLiteral("DEV.FILLER"));
    }

    // A temporary tablespace not named TEMP is measured with the temp-file query.
    void temporaryTablespaceFiles() {
        auto w = open();
        // SCRATCH is a temporary tablespace not named TEMP, measured with the temp-file query; its
        // one 3M file gives one bar.
        select(*w, "SCRATCH");
        QCOMPARE(w->chartBars().size(), 1);
        QVERIFY(w->chartBars()[0].FileName.endsWith("scratch01.dbf"));
        QCOMPARE(w->laAll->text(), QStringLiteral("All space 3 M (100%)"));
        w->pcTablespace->setCurrentWidget(w->tsAlterTablespace);
        // Index 1 of rgAddfile is chosen for a temporary tablespace; DATA gets index 0 in
        // addAndResizeFiles.
        QCOMPARE(w->rgAddfile->itemIndex(), 1);
        QCOMPARE(w->lvAddFile->topLevelItem(0)->text(1), QStringLiteral("3M"));
    }

    void addAndResizeFiles() {
        auto w = open();
        w->pcTablespace->setCurrentWidget(w->tsAlterTablespace);
        select(*w, "DATA");
        // Selecting a tablespace on the alter page names it here and lists its two files from
        // createThroughThePage.
        QCOMPARE(w->ledCurTablespace->text(), QStringLiteral("Current tablespace: DATA"));
        QCOMPARE(w->rgAddfile->itemIndex(), 0);
        QCOMPARE(w->lvAddFile->topLevelItemCount(), 2);
        // Adding runs straight away. The list is then read again, and the new 2M file appears.
        answerFileDialog(QStringLiteral("/u01/data03.dbf"), 2, QStringLiteral("M"));
        w->spbnAddFile->click();
        QCOMPARE(w->reStorageErrors->colour(), clGreen);
        QCOMPARE(w->lvAddFile->topLevelItemCount(), 3);
        QTreeWidgetItem* added = rowNamed(w->lvAddFile, "/u01/data03.dbf");
        QVERIFY(added);
        QCOMPARE(added->text(1), QStringLiteral("2M"));

        // without a file nothing is asked
        w->lvAddFile->clearSelection();
        // With no selected file the form reports this and asks no question, so no answer is
        // queued.
        w->spbnResize->click();
        QCOMPARE(w->reStorageErrors->text(),
                 QStringLiteral("Select necessary file and new file size "));
        w->lvAddFile->setCurrentItem(added);
        added->setSelected(true);
        w->seNewSize->setValue(4);
        // Answering No runs nothing: the file is still 2097152 bytes, which is 2 × 1024 × 1024,
        // its size when added.
        dialogs_->answerYesNo(false);
        w->spbnResize->click();
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::YesNo).last().text,
                 QStringLiteral("Are you sure to resize datafile /u01/data03.dbf?\r\n(new size 4 "
                                "M)"));
        QCOMPARE(orv::test::scalar(*sys_, "select bytes from dba_data_files where file_name = "
                                          "'/u01/data03.dbf'"),
                 Q_INT64_C(2097152));
        // Answering Yes runs the resize, and the list then shows 4M.
        dialogs_->answerYesNo(true);
        w->spbnResize->click();
        QCOMPARE(w->reStorageErrors->colour(), clGreen);
        QCOMPARE(rowNamed(w->lvAddFile, "/u01/data03.dbf")->text(1), QStringLiteral("4M"));
    }

    void statusChanges() {
        auto w = open();
        w->pcTablespace->setCurrentWidget(w->tsAlterTablespace);
        select(*w, "DATA");
        // The status is read from sys_ after each action, not from the form's widgets.
        auto status = [&] { return sys_->Tablespaces()->FindTablespace("DATA").Status; };
        // On rgOnline, index 1 is offline and index 0 is online.
        w->rgOnline->setItemIndex(1);
        w->spbnChangeStatus->click();
        QCOMPARE(w->reStorageErrors->colour(), clGreen);
        QCOMPARE(status(), QStringLiteral("OFFLINE"));
        w->rgOnline->setItemIndex(0);
        w->spbnChangeStatus->click();
        QCOMPARE(status(), QStringLiteral("ONLINE"));
        // With rgReadWrite at its default index 0, the button makes DATA read only.
        w->spbnReadWrite->click(); // read only
        QCOMPARE(status(), QStringLiteral("READ ONLY"));
        // Asking for read only again makes the server refuse. The error text goes to
        // reStorageErrors in red.
        w->spbnReadWrite->click(); // again: the server's error in red
        QCOMPARE(w->reStorageErrors->colour(), clRed);
        QVERIFY(w->reStorageErrors->text().contains("ORA-01644"));
        // Index 1 asks for read write, and the status goes back to ONLINE.
        w->rgReadWrite->setItemIndex(1);
        w->spbnReadWrite->click();
        QCOMPARE(status(), QStringLiteral("ONLINE"));
        // Index 1 of rgLogging gives NOLOGGING.
        w->rgLogging->setItemIndex(1);
        w->spbnAlterLogging->click();
        QCOMPARE(sys_->Tablespaces()->FindTablespace("DATA").Logging, QStringLiteral("NOLOGGING"));
        w->spbnCoalesce->click();
        QCOMPARE(w->reStorageErrors->colour(), clGreen);
    }

    void dropWithContents() {
        auto w = open();
        select(*w, "DATA");
        // Answering No leaves DATA in place.
        dialogs_->answerYesNo(false);
        w->spbnDropTablespace->click();
        QVERIFY(rowNamed(w->lvTablespaces, "DATA"));
        // not empty: the server refuses, the list is read again anyway
        dialogs_->answerYesNo(true);
        w->spbnDropTablespace->click();
        QVERIFY(w->reStorageErrors->text().contains("ORA-01549"));
        select(*w, "DATA");
        // With both boxes checked the drop removes the table and its constraints too.
        w->cbIncludeContents->setChecked(true);
        w->cbCascadeConstr->setChecked(true);
        dialogs_->answerYesNo(true);
        w->spbnDropTablespace->click();
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::YesNo).last().text,
                 QStringLiteral("Really drop tablespace DATA?"));
        QCOMPARE(w->reStorageErrors->colour(), clGreen);
        QVERIFY(!rowNamed(w->lvTablespaces, "DATA"));
        // After the drop the information page is cleared, and the used-space label is hidden.
        QCOMPARE(w->ledTabspaceName->text(), QString());
        QVERIFY(!w->laUsed->isVisibleTo(w.get()));
        // The filler table went with the tablespace.
        QCOMPARE(orv::test::scalar(*sys_, "select count(*) from dba_tables where table_name = "
                                          "'FILLER'"),
                 Q_INT64_C(0));
    }
};

// QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(TstStorageWindow)
#include "tst_storage_window.moc"

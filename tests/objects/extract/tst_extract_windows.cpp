// The Extract DDL wizard and the Duplicate Object dialog on an embedded database, as a user
// drives them: schema and picked modes, progress and stop, name substitution, copying with rows.
#include "core/images.h"
#include "core/outputlog.h"
#include "core/testing/scripteddialogs.h"
#include "objects/extract/core/duplicate.h"
#include "objects/extract/duplicateobject.h"
#include "objects/extract/extractwizard.h"
#include "objects/common/radiogroup.h"
#include "objects/objectsfixture.h"
#include "objects/triggers/triggerwizard.h"
#include "workspace/nodekinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace objfixture;
using orv::extract::TExtractKind;

// Each slot runs on a fresh embedded schema from the fixture. init adds an index and a view on
// APP.EMP so both show up in the extract and can be duplicated.
class TstExtractWindows : public QObject, public ObjectsFixture {
    Q_OBJECT
private slots:
    // The whole run fails when the fixture cannot be prepared.
    void initTestCase() { QVERIFY(fixtureInitCase()); }
    void init() {
        fixtureInit();
        // EMP_ENAME_IX is what schemaMode looks for in the script, and EMP_V is the view that
        // duplicateTable copies.
        QVERIFY(openSchema({"create index app.emp_ename_ix on app.emp (ename)",
                            "create view app.emp_v as select ename, sal from app.emp"}));
    }
    // fixtureCleanup must return zero after every test; any other count fails that test.
    void cleanup() { QCOMPARE(fixtureCleanup(), 0); }
    void cleanupTestCase() { fixtureCleanupCase(); }

    void schemaMode();
    void pickedMode();
    void progressAndStop();
    void refusals();
    void duplicateTable();
    void duplicateWithData();
    void duplicateFailureStaysOpen();

private:
    // Scripts are written into the fixture's directory dir_.
    QString scriptPath(const QString& name) const { return dir_.filePath(name); }
    // Written scripts are read back as UTF-8.
    static QString read(const QString& path) {
        return QString::fromUtf8(orv::test::readFile(path));
    }
};

// In schema mode the whole schema is extracted. The object list stays disabled while schema-wide
// options such as indexes are enabled.
void TstExtractWindows::schemaMode() {
    TExtractor w(database(), "APP");
    QCOMPARE(w.windowTitle(), QString("Extract Wizard"));
    QCOMPARE(w.cbSchemas->currentText(), QString("APP"));
    QVERIFY(!w.lvAvailable->isEnabled());
    QVERIFY(w.cbIndexes->isEnabled());
    w.edFilename->setText(scriptPath("schema.sql"));
    w.cbIndexes->setChecked(true);
    w.cbTableData->setChecked(true);
    // The extraction finishes inside the click, so once click returns the dialog is already
    // accepted and the file written.
    w.btOkay->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(w.fileName(), scriptPath("schema.sql"));
    const QString text = read(w.fileName());
    // The script opens with SET DEFINE OFF and a blank line, and DEPT comes first.
    QVERIFY(text.startsWith("SET DEFINE OFF\n\nCREATE TABLE \"APP\".\"DEPT\"\n"));
    // With table data on, each EMP row becomes one INSERT, with number and text values written
    // side by side.
    QVERIFY(text.contains("INSERT INTO \"APP\".\"EMP\" VALUES(7000,'SMITH','MANAGER',1000,20);"));
    QVERIFY(text.contains(" ALTER TABLE \"APP\".\"EMP\" ADD PRIMARY KEY(\"EMPNO\");"));
    QVERIFY(text.contains("CREATE OR REPLACE VIEW"));
    QVERIFY(text.contains("EMP_ENAME_IX"));
    // After a finished run the gauge and status label are hidden again.
    QVERIFY(!w.pbGauge->isVisible() && !w.laStatus->isVisible());
}

void TstExtractWindows::pickedMode() {
    TExtractor w(database(), "APP");
    // Item 1 of the radio group is picked mode. It enables the available list and disables the
    // schema-wide index option.
    w.rgExtract->setItemIndex(1);
    QVERIFY(w.lvAvailable->isEnabled());
    QVERIFY(!w.cbIndexes->isEnabled());
    QCOMPARE(w.lvAvailable->count(), 0); // "(All)" lists nothing
    w.cbObjTypes->setCurrentIndex(5);    // Tables
    // The constraint-names option is enabled for Tables and disabled again when Views is chosen
    // below.
    QVERIFY(w.cbConsNames->isEnabled());
    QCOMPARE(w.lvAvailable->count(), 2);
    // Entries read owner.name, with EMP second after DEPT.
    QCOMPARE(w.lvAvailable->item(1)->text(), QString("APP.EMP"));
    // Each entry carries its node kind under the image index role.
    QCOMPARE(w.lvAvailable->item(1)->data(SharedImages::ImageIndexRole).toInt(), NodeKind::Table);
    w.lvAvailable->setCurrentRow(1);
    w.sbOneToRight->click();
    w.sbOneToRight->click(); // moved twice, listed once
    QCOMPARE(w.lvSelected->count(), 1);
    w.cbObjTypes->setCurrentIndex(7); // Views
    QVERIFY(!w.cbConsNames->isEnabled());
    w.sbAllToRight->click(); // the selected list becomes the available one
    QCOMPARE(w.lvSelected->count(), 1);
    QCOMPARE(w.lvSelected->item(0)->text(), QString("APP.EMP_V"));
    // Clearing all empties the selected list, so the moves below start over.
    w.sbAllDelete->click();
    QCOMPARE(w.lvSelected->count(), 0);
    w.cbObjTypes->setCurrentIndex(5);
    w.lvAvailable->setCurrentRow(1);
    w.sbOneToRight->click();
    w.lvAvailable->setCurrentRow(0);
    w.sbOneToRight->click();
    // EMP was moved first, then DEPT, so row 1 is DEPT. Deleting it leaves EMP alone, which the
    // script below confirms.
    w.lvSelected->setCurrentRow(1);
    w.sbOneDelete->click();
    QCOMPARE(w.lvSelected->count(), 1);

    w.edFilename->setText(scriptPath("picked.sql"));
    w.btOkay->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const QStringList lines = read(w.fileName()).split('\n');
    // Line three follows SET DEFINE OFF and the blank line, and DEPT never appears. The element
    // before last is a lone semicolon, because the script ends in a newline and the last split
    // element is empty.
    QCOMPARE(lines.at(2), QString("CREATE TABLE \"APP\".\"EMP\""));
    QCOMPARE(lines.count("CREATE TABLE \"APP\".\"DEPT\""), 0);
    QCOMPARE(lines.at(lines.size() - 2), QString(";"));
}

void TstExtractWindows::progressAndStop() {
    TExtractor w(database(), "APP");
    w.edFilename->setText(scriptPath("stopped.sql"));
    w.cbTableData->setChecked(true);
    // While it runs: Extract and Close are disabled, the gauge and status show; Stop ends it.
    bool okayEnabled = true, closeEnabled = true, gaugeShown = false;
    QString status;
    // A zero-interval timer fires while the extraction is still inside the Extract click, so the
    // lambda sees the dialog mid-run. It waits until the status label has text.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        if (w.laStatus->text().isEmpty()) return;
        watch.stop();
        okayEnabled = w.btOkay->isEnabled();
        closeEnabled = w.btCancel->isEnabled();
        gaugeShown = w.pbGauge->isVisibleTo(&w) && w.laStatus->isVisibleTo(&w);
        status = w.laStatus->text();
        // Stop is clicked from within the running extraction, which then ends early.
        w.btStop->click();
    });
    watch.start(0);
    w.btOkay->click();
    QVERIFY(!okayEnabled);
    QVERIFY(!closeEnabled);
    QVERIFY(gaugeShown);
    QVERIFY2(status.startsWith("Extract table APP."), qPrintable(status));
    // A stopped run leaves the dialog open with no file name and the status Stopped. The script
    // keeps what was written before the stop: one CREATE TABLE.
    QCOMPARE(w.result(), 0); // still open
    QVERIFY(w.fileName().isEmpty());
    QCOMPARE(w.laStatus->text(), QString("Stopped"));
    QVERIFY(w.btOkay->isEnabled());
    QCOMPARE(read(scriptPath("stopped.sql")).count("CREATE TABLE"), 1);
}

void TstExtractWindows::refusals() {
    TExtractor w(database(), "APP");
    w.edFilename->setText("   ");
    w.btOkay->click();
    // dialogs_ records message boxes instead of showing them. A blank file name is refused before
    // the schema is even checked.
    QCOMPARE(dialogs_->messages(), QStringList{"Not defined script filename"});
    // With no schema chosen, the second refusal appears, and the dialog stays open.
    w.cbSchemas->setCurrentIndex(-1);
    w.btOkay->click();
    QCOMPARE(dialogs_->messages().last(), QString("Not define schema for extract"));
    QCOMPARE(w.result(), 0);
    // The file dialog's name gets ".sql" when it has no extension.
    dialogs_->answerFile(scriptPath("chosen"));
    // SpeedButton1 opens the scripted file dialog, and its answer comes back with native
    // separators.
    w.SpeedButton1->click();
    QCOMPARE(w.edFilename->text(), QDir::toNativeSeparators(scriptPath("chosen.sql")));
}

void TstExtractWindows::duplicateTable() {
    const orv::extract::TExtractObject emp{TExtractKind::Table, "APP", "EMP"};
    // DuplicateSourceText reads the object's DDL. The dialog opens proposing EMP_NEW, with the
    // text already substituted.
    TDuplicateObject d(database(), emp, orv::extract::DuplicateSourceText(database(), emp));
    QCOMPARE(d.ledDupObjName->text(), QString("EMP_NEW"));
    QVERIFY(d.text().startsWith("CREATE TABLE \"APP\".\"EMP_NEW\""));
    QVERIFY(d.text().contains("\"EMP_NEWNO\""));
    // No quoted EMP remains, so every occurrence was replaced, including inside EMPNO.
    QVERIFY(!d.text().contains("\"EMP\""));
    QVERIFY(d.cbWithData->isVisibleTo(&d));
    // Editing the name box substitutes again, so STAFF replaces EMP_NEW at once.
    d.ledDupObjName->setText("STAFF");
    QVERIFY(d.text().contains("\"STAFFNO\""));
    // Run executes the text and accepts the dialog. The new table shows both in dba_tables and in
    // the database's own table list.
    d.btRun->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(rows("select count(*) from dba_tables where owner = 'APP' and table_name = 'STAFF'"),
             QStringList{"1"});
    QVERIFY(database()->Tables()->FindTable("APP", "STAFF").Found);

    const orv::extract::TExtractObject view{TExtractKind::View, "APP", "EMP_V"};
    TDuplicateObject v(database(), view, orv::extract::DuplicateSourceText(database(), view));
    // The with-data box is shown for tables only.
    QVERIFY(!v.cbWithData->isVisibleTo(&v));
    v.btRun->click();
    QCOMPARE(v.result(), int(QDialog::Accepted));
    // The view copy is created as EMP_V_NEW and returns EMP's six rows.
    QCOMPARE(rows("select count(*) from app.emp_v_new"), QStringList{"6"});
}

void TstExtractWindows::duplicateWithData() {
    const orv::extract::TExtractObject emp{TExtractKind::Table, "APP", "EMP"};
    TDuplicateObject d(database(), emp, orv::extract::DuplicateSourceText(database(), emp));
    const QString ddl = d.text();
    d.ledDupObjName->setText("OTHER");
    d.cbWithData->setChecked(true);
    // Always the source name with _NEW, whatever the name box says.
    QCOMPARE(d.text(), QString("CREATE TABLE \"APP\".\"EMP_NEW\" AS (SELECT * FROM \"APP\".\"EMP\")"));
    // Unchecking brings back the substituted DDL, now using OTHER from the name box.
    d.cbWithData->setChecked(false);
    QVERIFY(d.text().contains("\"OTHERNO\""));
    d.cbWithData->setChecked(true);
    d.btRun->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The copy holds the six rows of EMP.
    QCOMPARE(rows("select count(*) from app.emp_new"), QStringList{"6"});
    Q_UNUSED(ddl);
}

void TstExtractWindows::duplicateFailureStaysOpen() {
    const orv::extract::TExtractObject dept{TExtractKind::Table, "APP", "DEPT"};
    TDuplicateObject d(database(), dept, orv::extract::DuplicateSourceText(database(), dept));
    d.ledDupObjName->setText("EMP"); // taken
    d.btRun->click();
    // A failing statement keeps the dialog open and shows the server error in red. ORA-00955
    // reports a name already used by another object.
    QCOMPARE(d.result(), 0);
    QCOMPARE(d.reErrors->colour(), clRed);
    QVERIFY2(d.reErrors->text().contains("ORA-00955"), qPrintable(d.reErrors->text()));
}

QTEST_MAIN(TstExtractWindows)
#include "tst_extract_windows.moc"

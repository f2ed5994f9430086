// The table designer on an embedded database: a table with every column kind, defaults, comments
// and storage; the storage defaults in K; a failing create that stops; Show SQL run as a script.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/outputlog.h"
#include "core/testing/scripteddialogs.h"
#include "editor/textframes.h"
#include "objects/common/ownercombo.h"
#include "objects/common/radiogroup.h"
#include "objects/common/storageclausepanel.h"
#include "objects/common/tablespacepicker.h"
#include "objects/tables/tabledesigner.h"
#include "objects/tables/tableframe.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// One column as typed into the designer. length and scale are only typed when their spin boxes are
// enabled for the type.
struct Col {
    const char* name;
    const char* type;
    int length;
    int scale;
    bool notNull;
    const char* def;
    const char* comment;
};

// The type is set through the editable text, so the spin boxes follow it first, and values for
// disabled boxes are dropped. Add/Modify replaces a row with the same name.
void addColumn(TTableFrameF& f, const Col& c) {
    f.edFieldName->setText(c.name);
    f.cbFieldType->setEditText(c.type);
    if (f.seFieldLength->isEnabled()) f.seFieldLength->setValue(c.length);
    if (f.seFieldScale->isEnabled()) f.seFieldScale->setValue(c.scale);
    f.cbNotNullable->setChecked(c.notNull);
    f.ledDefault->setText(c.def);
    f.meComment->setPlainText(c.comment);
    f.spbnAddModify->click();
}

} // namespace

// One temporary database and one SYS session serve every test; a fresh ScriptedDialogs is made for
// each test.
class TstTableDesigner : public QObject {
    Q_OBJECT
    orv::test::TempDatabase db_;
    std::unique_ptr<TOrabase> sys_;
    std::unique_ptr<ScriptedDialogs> dialogs_;

private slots:
    void initTestCase() {
        // create returns an empty string on success. DEV.TAKEN and its comment 'kept' are the
        // existing objects that failingCreateStops and quoteInNameRefused collide with.
        QCOMPARE(db_.create({"create user dev identified by Dev_pw1 default tablespace users",
                             "grant connect, resource to dev",
                             "create table dev.taken (a number)",
                             "comment on column dev.taken.a is 'kept'"}),
                 QString());
        sys_ = std::make_unique<TOrabase>(
            orv::test::connectParams(db_.server(), "sys", db_.sysPassword(), cmSysDBA));
        QVERIFY(sys_->SuccessCreated());
    }
    void init() { dialogs_ = std::make_unique<ScriptedDialogs>(); }
    void cleanup() {
        // The test fails if the scripted dialogs recorded any errors, and those errors are listed
        // in the message.
        QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join('\n')));
        dialogs_.reset();
    }
    void cleanupTestCase() { sys_.reset(); }

    void editorFollowsTheType() {
        TTableDesigner w(sys_.get(), "DEV");
        TTableFrameF& f = *w.TabFrame;
        f.cbFieldType->setEditText("NUMBER");
        QVERIFY(f.seFieldLength->isEnabled() && f.seFieldScale->isEnabled());
        f.seFieldLength->setValue(9);
        // RAW enables only the length and resets it from 9 to 1. DATE then disables both boxes.
        f.cbFieldType->setEditText("RAW");
        QVERIFY(f.seFieldLength->isEnabled() && !f.seFieldScale->isEnabled());
        QCOMPARE(f.seFieldLength->value(), 1);
        f.cbFieldType->setEditText("DATE");
        QVERIFY(!f.seFieldLength->isEnabled());
        // the same name again replaces the row and moves it to the end
        addColumn(f, {"A", "NUMBER", 5, 0, false, "", ""});
        addColumn(f, {"B", "DATE", 1, 0, false, "", ""});
        // Re-adding A replaces its row and moves it after B, with the new length 7 in column 2.
        addColumn(f, {"A", "VARCHAR2", 7, 0, true, "", ""});
        QCOMPARE(f.lvAddColumn->topLevelItemCount(), 2);
        QCOMPARE(f.lvAddColumn->topLevelItem(1)->text(0), QStringLiteral("A"));
        QCOMPARE(f.lvAddColumn->topLevelItem(1)->text(2), QStringLiteral("7"));
        // a row loads back into the editor
        f.GetItemInfo(f.lvAddColumn->topLevelItem(1));
        QCOMPARE(f.cbFieldType->currentText(), QStringLiteral("VARCHAR2"));
        QVERIFY(f.cbNotNullable->isChecked());
        QCOMPARE(f.seFieldLength->value(), 7);
        // Row 0 is now B, so dropping it leaves only A.
        f.lvAddColumn->setCurrentItem(f.lvAddColumn->topLevelItem(0));
        f.spbnDropColumn->click();
        QCOMPARE(f.lvAddColumn->topLevelItemCount(), 1);
    }

    // The owner's defaults come in K: 65536 bytes show as 64 beside K, not 65536.
    void storageDefaultsInK() {
        // With no owner at first, reloadUsers followed by choosing DEV shows the storage page; an
        // unknown owner hides it again.
        TTableDesigner w(sys_.get(), QString());
        w.cbOwner->reloadUsers();
        w.cbOwner->setEditText("DEV");
        QVERIFY(w.PageTable->isTabVisible(w.PageTable->indexOf(w.tsStorage)));
        // DEV's default initial extent of 65536 bytes is shown as 64 with K.
        QCOMPARE(w.StoragePanel->seInitial->value(), 64);
        QCOMPARE(w.StoragePanel->cbInitialKM->currentText(), QStringLiteral("K"));
        QCOMPARE(w.sePctFree->value(), 10);
        w.cbOwner->setEditText("NOBODY");
        QVERIFY(!w.PageTable->isTabVisible(w.PageTable->indexOf(w.tsStorage)));
    }

    void createWithEveryKind() {
        TTableDesigner w(sys_.get(), "DEV");
        w.cbOwner->reloadUsers();
        w.cbOwner->setEditText("DEV");
        // Even with no name, the missing columns are the error reported.
        w.spbnCreateTable->click();
        QCOMPARE(w.reTabErrors->text(), QStringLiteral("Columns are not defined"));
        w.edTableName->setText("ALL_KINDS");
        const Col cols[] = {
            {"ID", "NUMBER", 10, 0, true, "", "the key"},
            {"AMOUNT", "NUMBER", 8, 2, false, "0", ""},
            {"RATIO", "FLOAT", 20, 0, false, "", ""},
            {"NAME", "VARCHAR2", 30, 0, false, "none", "who's there"},
            {"CODE", "CHAR", 2, 0, false, "", ""},
            {"OLD", "VARCHAR", 10, 0, false, "", ""},
            {"BORN", "DATE", 1, 0, false, "sysdate", ""},
            {"COUNTED", "INTEGER", 1, 0, false, "1", ""},
            {"PIC", "BLOB", 1, 0, false, "", ""},
            {"BIN", "RAW", 16, 0, false, "", ""},
            {"NOTES", "CLOB", 1, 0, false, "", ""},
            {"NNOTES", "NCLOB", 1, 0, false, "", ""},
            {"DOC", "BFILE", 1, 0, false, "", ""},
        };
        for (const Col& c : cols)
            addColumn(*w.TabFrame, c);
        // 128 K and 1 M come back from the dictionary as 131072 and 1048576 bytes.
        w.StoragePanel->seInitial->setValue(128);
        w.StoragePanel->seNext->setValue(1);
        w.StoragePanel->cbNextKM->setCurrentText("M");
        w.TablespacePicker->cbStorageTablespace->setChecked(true);
        QTreeWidget* ts = w.TablespacePicker->lvStorageTablespace;
        // The USERS row is made both current and selected in the tablespace list.
        for (int i = 0; i < ts->topLevelItemCount(); ++i)
            if (ts->topLevelItem(i)->text(0) == "USERS") {
                ts->setCurrentItem(ts->topLevelItem(i));
                ts->topLevelItem(i)->setSelected(true);
            }
        // Logging choice 1 gives LOGGING = NO in the dictionary.
        w.rgLogging->setItemIndex(1);
        w.spbnCreateTable->click();
        QVERIFY2(w.reTabErrors->colour() == clGreen, qPrintable(w.reTabErrors->text()));
        // A successful create empties the column list.
        QCOMPARE(w.TabFrame->lvAddColumn->topLevelItemCount(), 0);
        // Only the first four columns are checked here. The dictionary keeps NAME's default as
        // 'none' in quotes, while AMOUNT's default 0 stays bare.
        QCOMPARE(orv::test::rowsOf(*sys_, "select column_name, data_type, data_precision, "
                                          "data_scale, nullable, data_default from "
                                          "dba_tab_columns where table_name = 'ALL_KINDS' and "
                                          "column_id <= 4 order by column_id"),
                 QStringList({"ID | NUMBER | 10 | 0 | N | <null>",
                              "AMOUNT | NUMBER | 8 | 2 | Y | 0",
                              "RATIO | FLOAT | 20 | <null> | Y | <null>",
                              "NAME | VARCHAR2 | <null> | <null> | Y | 'none'"}));
        QCOMPARE(orv::test::rowsOf(*sys_, "select column_name, comments from dba_col_comments "
                                          "where table_name = 'ALL_KINDS' and comments is not "
                                          "null order by column_name"),
                 QStringList({"ID | the key", "NAME | who's there"}));
        QCOMPARE(orv::test::rowsOf(*sys_, "select tablespace_name, initial_extent, next_extent, "
                                          "logging from dba_tables where table_name = "
                                          "'ALL_KINDS'"),
                 QStringList({"USERS | 131072 | 1048576 | NO"}));
        QCOMPARE(orv::test::scalar(*sys_, "select count(*) from dba_tab_columns where "
                                          "table_name = 'ALL_KINDS'"),
                 Q_INT64_C(13));
        // VARCHAR is stored as VARCHAR2 with length 10. The NCLOB and BFILE lengths are the
        // server's, not the 1 typed in.
        QCOMPARE(orv::test::rowsOf(*sys_, "select data_type, data_length from dba_tab_columns "
                                          "where table_name = 'ALL_KINDS' and column_name in "
                                          "('DOC', 'NNOTES', 'OLD') order by column_id"),
                 QStringList({"VARCHAR2 | 10", "NCLOB | 4000", "BFILE | 530"}));
    }

    // The CREATE fails: its error stays, no comment is written, the columns stay for correction.
    void failingCreateStops() {
        TTableDesigner w(sys_.get(), "DEV");
        w.edTableName->setText("TAKEN");
        addColumn(*w.TabFrame, {"A", "NUMBER", 5, 0, false, "", "overwritten?"});
        // TAKEN already exists, so the create fails. The comment 'kept' is not replaced, and the
        // column stays in the list.
        w.spbnCreateTable->click();
        QCOMPARE(w.reTabErrors->colour(), clRed);
        QVERIFY(w.reTabErrors->text().contains("ORA-00955"));
        QCOMPARE(w.TabFrame->lvAddColumn->topLevelItemCount(), 1);
        QCOMPARE(orv::test::rowsOf(*sys_, "select comments from dba_col_comments where owner = "
                                          "'DEV' and table_name = 'TAKEN'"),
                 QStringList({"kept"}));
    }

    // a double quote in a name would close the quoted identifier: nothing is sent
    void quoteInNameRefused() {
        TTableDesigner w(sys_.get(), "DEV");
        // The quote inside the name would end the quoted identifier early. The create is refused
        // before anything is sent, and TAKEN still exists afterwards.
        w.edTableName->setText("T\" (a number); drop table \"DEV\".\"TAKEN");
        addColumn(*w.TabFrame, {"A", "NUMBER", 5, 0, false, "", ""});
        w.spbnCreateTable->click();
        QCOMPARE(w.reTabErrors->colour(), clRed);
        QCOMPARE(w.reTabErrors->text(), QStringLiteral("Names cannot contain a double quote"));
        QCOMPARE(orv::test::rowsOf(*sys_, "select count(*) from dba_tables where owner = 'DEV' "
                                          "and table_name = 'TAKEN'"),
                 QStringList({"1"}));
    }

    void showSqlThenRunIt() {
        TTableDesigner w(sys_.get(), "DEV");
        w.edTableName->setText("SHOWN");
        addColumn(*w.TabFrame, {"X", "NUMBER", 3, 0, false, "", "an x"});
        // Show SQL switches to the DDL page. There, each statement (the CREATE and then the
        // COMMENT) ends with a "/" line.
        w.spbnShowSQL->click();
        QCOMPARE(w.PageTable->currentWidget(), w.tsSQLDDL);
        QCOMPARE(w.CrTabDDL->reDDL->text(),
                 QStringLiteral("CREATE TABLE \"DEV\".\"SHOWN\" (\n\"X\" NUMBER (3,0)\n)\n"
                                " STORAGE (\n BUFFER_POOL DEFAULT)\n/\nCOMMENT ON COLUMN "
                                "\"DEV\".\"SHOWN\".\"X\" IS 'an x'\n/"));
        // The edited text, not the designer's own columns, is what runs. The changed type (4,1)
        // reaches the dictionary, and the name field is cleared on success.
        w.CrTabDDL->reDDL->setText(w.CrTabDDL->reDDL->text().replace("(3,0)", "(4,1)"));
        w.spbnCreateTableSQL->click();
        QCOMPARE(w.reTabErrors->colour(), clGreen);
        QCOMPARE(w.edTableName->text(), QString());
        QCOMPARE(orv::test::rowsOf(*sys_, "select data_precision, data_scale from "
                                          "dba_tab_columns where table_name = 'SHOWN'"),
                 QStringList({"4 | 1"}));
    }
};

QTEST_MAIN(TstTableDesigner)
#include "tst_table_designer.moc"

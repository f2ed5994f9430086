// Shared window helpers on real widgets: lists, the command viewer, the please-wait note, and the
// scripted dialogs service the other tests rely on.
#include "core/helpers.h"
#include "core/images.h"
#include "core/testing/scripteddialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Exercises the shared list and dialog helpers on real Qt widgets. makeList builds a two-column
// tree filled through FillList, and selectedRow reduces its selection to one row index, so each
// find test can feed keys to ListFindKeyDown and read where the selection landed. The find text is
// one value shared by every list, read with ListFindText and set with SetListFindText, and init
// clears it before each test so no search leaks into the next. Tests that may ask a question first
// create a ScriptedDialogs, which becomes what dialogs() returns, hands out the answers queued on
// it and records what was shown.
QTreeWidget* makeList(const QStringList& rows, const QString& column = "Table") {
    auto* list = new QTreeWidget;
    list->setHeaderLabels({column, "Owner"});
    FillList(list, rows, 2);
    return list;
}

// Gives -1 both when nothing is selected and when more than one row is, so a multi-selection can
// never pass for a hit on some row.
int selectedRow(QTreeWidget* list) {
    const auto items = list->selectedItems();
    return items.size() == 1 ? list->indexOfTopLevelItem(items.first()) : -1;
}
} // namespace

class TstCoreHelpers : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test; without it the text left by one test's search would let F3 find rows
    // in the next.
    void init() { SetListFindText(QString()); }
    void fillList();
    void toggleYesNo();
    void findKeysBeforeAnySearch();
    void findAndRepeat();
    void findIsCaseSensitiveAndDoesNotWrap();
    void findCancelledOrEmpty();
    void findTextIsSharedByAllLists();
    void keysReachTheListThroughTheFilter();
    void checkCommand_data();
    void checkCommand();
    void pleaseWaitClosesAtIdle();
    void scriptedDialogsFailLoudlyWithoutAnswer();
};

// Refilling replaces the rows rather than appending: the list made with OLD ends with exactly the
// three new rows, each with image 4 and a non-null icon. Checking updatesEnabled afterwards
// requires any repaint suspension during the fill to be undone, and an empty row list must leave
// no rows at all.
void TstCoreHelpers::fillList() {
    std::unique_ptr<QTreeWidget> list(makeList({"OLD"}));
    FillList(list.get(), {"A", "B", "C"}, 4);
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("C"));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ItemImage(list->topLevelItem(i)), 4);
        QVERIFY(!list->topLevelItem(i)->icon(0).isNull());
    }
    QVERIFY(list->updatesEnabled());
    FillList(list.get(), {}, 4);
    QCOMPARE(list->topLevelItemCount(), 0);
}

void TstCoreHelpers::toggleYesNo() {
    std::unique_ptr<QTreeWidget> list(makeList({"YES", "NO", "maybe"}));
    ToggleYesNo(list.get()); // nothing selected: nothing happens
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("YES"));

    struct Case {
        int row;
        const char* after;
        int image;
    };
    // The cases run in order on one list, so row 0 goes YES to NO and later back to YES. Any text
    // other than YES, such as maybe or NO, becomes YES, and the image follows the new text: 7
    // after NO, 6 after YES.
    for (Case c : {Case{0, "NO", 7}, Case{1, "YES", 6}, Case{2, "YES", 6}, Case{0, "YES", 6}}) {
        list->clearSelection();
        list->topLevelItem(c.row)->setSelected(true);
        ToggleYesNo(list.get());
        QCOMPARE(list->topLevelItem(c.row)->text(0), QString::fromLatin1(c.after));
        QCOMPARE(ItemImage(list->topLevelItem(c.row)), c.image);
    }
}

// Before any search the find text is empty, so F3 is still consumed (true is returned) but selects
// nothing.
void TstCoreHelpers::findKeysBeforeAnySearch() {
    ScriptedDialogs dlg;
    std::unique_ptr<QTreeWidget> list(makeList({"DEPT", "EMP"}));
    QVERIFY(ListFindKeyDown(list.get(), Qt::Key_F3, Qt::NoModifier));
    QCOMPARE(selectedRow(list.get()), -1);
    // Ctrl+F on an empty list asks nothing.
    std::unique_ptr<QTreeWidget> empty(makeList({}));
    QVERIFY(ListFindKeyDown(empty.get(), Qt::Key_F, Qt::ControlModifier));
    QVERIFY(dlg.shown().isEmpty());
    // Other keys are not ours.
    QVERIFY(!ListFindKeyDown(list.get(), Qt::Key_F, Qt::NoModifier));
    QVERIFY(!ListFindKeyDown(list.get(), Qt::Key_Return, Qt::NoModifier));
}

void TstCoreHelpers::findAndRepeat() {
    ScriptedDialogs dlg;
    std::unique_ptr<QTreeWidget> list(makeList({"DEPT", "EMP", "EMP_HIST", "BONUS"}, "Table Name"));
    list->show();
    dlg.answerText("EMP");
    QVERIFY(ListFindKeyDown(list.get(), Qt::Key_F, Qt::ControlModifier));
    QCOMPARE(dlg.shown().size(), 1);
    QCOMPARE(dlg.shown().first().kind, ScriptedDialogs::Kind::AskText);
    QCOMPARE(dlg.shown().first().caption, QStringLiteral("Find "));
    // The prompt is taken from the first column's header in lower case: the header Table Name
    // gives Find table name:.
    QCOMPARE(dlg.shown().first().text, QStringLiteral("Find table name:"));
    QCOMPARE(ListFindText(), QStringLiteral("EMP"));
    // A hit both selects the row and makes it current, so keyboard navigation continues from it.
    QCOMPARE(selectedRow(list.get()), 1);
    QCOMPARE(list->currentItem(), list->topLevelItem(1));

    // F3 continues from the row after the selection and matches substrings: from EMP at row 1 the
    // next hit is EMP_HIST at row 2.
    ListFindKeyDown(list.get(), Qt::Key_F3, Qt::NoModifier);
    QCOMPARE(selectedRow(list.get()), 2);
    // Ctrl+F searches from the row after the selection too.
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    dlg.answerText("BON");
    ListFindKeyDown(list.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(selectedRow(list.get()), 3);
    QVERIFY(dlg.allAnswersUsed());
}

void TstCoreHelpers::findIsCaseSensitiveAndDoesNotWrap() {
    ScriptedDialogs dlg;
    std::unique_ptr<QTreeWidget> list(makeList({"EMP", "DEPT", "EMP2"}));
    // Matching is case-sensitive: emp matches none of the upper-case EMP rows.
    dlg.answerText("emp");
    ListFindKeyDown(list.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(selectedRow(list.get()), -1);

    SetListFindText("EMP");
    list->topLevelItem(2)->setSelected(true); // the last row: nothing after it
    ListFindKeyDown(list.get(), Qt::Key_F3, Qt::NoModifier);
    // With the last row selected there is nothing after it, and the failed search leaves that
    // selection in place rather than clearing it.
    QCOMPARE(selectedRow(list.get()), 2);

    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    ListFindKeyDown(list.get(), Qt::Key_F3, Qt::NoModifier);
    QCOMPARE(selectedRow(list.get()), 2);
    ListFindKeyDown(list.get(), Qt::Key_F3, Qt::NoModifier); // no wrap to row 0
    QCOMPARE(selectedRow(list.get()), 2);
}

void TstCoreHelpers::findCancelledOrEmpty() {
    ScriptedDialogs dlg;
    std::unique_ptr<QTreeWidget> list(makeList({"A", "B"}));
    SetListFindText("B");
    // Cancelling keeps the earlier text B and runs no search, so nothing becomes selected.
    dlg.cancelText();
    ListFindKeyDown(list.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(ListFindText(), QStringLiteral("B"));
    QCOMPARE(selectedRow(list.get()), -1);
    // An empty answer replaces the stored text with an empty one; after that neither Ctrl+F nor F3
    // selects anything.
    dlg.answerText("");
    ListFindKeyDown(list.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(ListFindText(), QString());
    QCOMPARE(selectedRow(list.get()), -1);
    ListFindKeyDown(list.get(), Qt::Key_F3, Qt::NoModifier);
    QCOMPARE(selectedRow(list.get()), -1);
}

void TstCoreHelpers::findTextIsSharedByAllLists() {
    ScriptedDialogs dlg;
    std::unique_ptr<QTreeWidget> first(makeList({"X1"}));
    std::unique_ptr<QTreeWidget> second(makeList({"A", "X2"}));
    dlg.answerText("X");
    ListFindKeyDown(first.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(selectedRow(first.get()), 0);
    // Only the text is shared, not a position: the second list has no selection, so F3 searches it
    // from the top, skips A and lands on X2 at row 1.
    ListFindKeyDown(second.get(), Qt::Key_F3, Qt::NoModifier);
    QCOMPARE(selectedRow(second.get()), 1);
}

void TstCoreHelpers::keysReachTheListThroughTheFilter() {
    ScriptedDialogs dlg;
    std::unique_ptr<QTreeWidget> list(makeList({"A1", "B", "A2"}));
    // InstallListFind routes the list's own key events to the find logic, so keyClick reaches it
    // without ListFindKeyDown being called directly; the list is shown before the clicks.
    InstallListFind(list.get());
    list->show();
    dlg.answerText("A");
    QTest::keyClick(list.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(selectedRow(list.get()), 0);
    QTest::keyClick(list.get(), Qt::Key_F3);
    QCOMPARE(selectedRow(list.get()), 2);
    QVERIFY(dlg.allAnswersUsed());
}

void TstCoreHelpers::checkCommand_data() {
    QTest::addColumn<bool>("launch");
    QTest::newRow("launch") << true;
    QTest::newRow("cancel") << false;
}

void TstCoreHelpers::checkCommand() {
    QFETCH(bool, launch);
    bool seen = false;
    // CheckCommand runs a modal dialog and returns only when it closes, so the checks run in a
    // zero-delay timer that fires inside the dialog's own event loop. seen is set before the other
    // checks, so it proves the timer ran even if a later check fails. The text is edited before
    // closing to show that the edited command, not the one passed in, comes back.
    QTimer::singleShot(0, this, [&] {
        auto* dlg = qobject_cast<TCheckCommandF*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        seen = true;
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Command Viewer"));
        auto* text = dlg->findChild<QTextEdit*>("reCommand");
        auto* btLaunch = dlg->findChild<QPushButton*>("btLaunch");
        auto* btCancel = dlg->findChild<QPushButton*>("btCancel");
        QVERIFY(text && btLaunch && btCancel);
        QCOMPARE(btLaunch->text(), QStringLiteral("Launch"));
        QCOMPARE(btCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(text->toPlainText(), QStringLiteral("exp system/x@db file=a.dmp"));
        text->setPlainText("exp system/x@db file=b.dmp");
        (launch ? btLaunch : btCancel)->click();
    });
    TCheckCommand r = CheckCommand("exp system/x@db file=a.dmp");
    QVERIFY(seen);
    // Launch gives Accepted and Cancel gives Rejected, but the edited text is returned in both
    // cases, and no modal widget may remain once the call returns.
    QCOMPARE(r.ModalResult, launch ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(r.Command, QStringLiteral("exp system/x@db file=b.dmp"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TstCoreHelpers::pleaseWaitClosesAtIdle() {
    QPointer<TfPleaseWait> note = ShowPleaseWait("Please wait...");
    QVERIFY(note);
    QVERIFY(note->isVisible());
    // The note is frameless and stays on top of other windows.
    QVERIFY(note->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(note->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* label = note->findChild<QLabel*>("lNote");
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Please wait..."));
    QVERIFY(label->font().bold());
    QVERIFY(note->findChild<QLabel*>("Anime"));
    // The long step runs here, without the event loop: the note stays.
    QTest::qSleep(20);
    QVERIFY(note && note->isVisible());
    // QTRY_VERIFY processes events while it waits, which lets the note reach its idle point and
    // close; the QPointer turns null once the widget is deleted.
    QTRY_VERIFY(note.isNull());
}

void TstCoreHelpers::scriptedDialogsFailLoudlyWithoutAnswer() {
    ScriptedDialogs dlg;
    // Constructing a ScriptedDialogs installs it as the object dialogs() returns.
    QCOMPARE(&dialogs(), static_cast<Dialogs*>(&dlg));
    dlg.answerYesNo(true);
    QVERIFY(dialogs().askYesNo("Really drop table EMP?", "Confirm"));
    dialogs().showError("ORA-00942: table or view does not exist");
    // Errors are recorded for the test to read instead of being shown.
    QCOMPARE(dlg.errors(), QStringList{"ORA-00942: table or view does not exist"});
    QCOMPARE(dlg.shown(ScriptedDialogs::Kind::YesNo).first().text,
             QStringLiteral("Really drop table EMP?"));
    // An unanswered question is meant to fail the test; declaring that failure expected with
    // Continue lets the test go on and check that unanswered counted it.
    QEXPECT_FAIL("", "a question without a scripted answer fails the test", Continue);
    QVERIFY(!dialogs().askYesNo("Unexpected?", "Confirm"));
    QCOMPARE(dlg.unanswered(), 1);
    {
        // A nested instance takes over while it lives, and the outer one is restored when it is
        // destroyed.
        ScriptedDialogs inner;
        QCOMPARE(&dialogs(), static_cast<Dialogs*>(&inner));
    }
    QCOMPARE(&dialogs(), static_cast<Dialogs*>(&dlg));
}

QTEST_MAIN(TstCoreHelpers)
#include "tst_core_helpers.moc"

// The settings dialog: what it shows for the stored settings, its enabling rules, confirming
// (stored at once, applied to every registered window) and cancelling; the blank output folder;
// the registry of appliers; opening the user manual.
#include "core/appsettings.h"
#include "core/settings/settingsstore.h"
#include "core/testing/scripteddialogs.h"
#include "workspace/optionsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using orv::settings::RegKey;

namespace {
// Key paths for the general and editor groups in the settings store; tests read OutputDir from the
// first and CodeDelay from the second, and the cancel test expects neither key to exist.
const QStringList kGeneral{QStringLiteral("Settings"), QStringLiteral("General")};
const QStringList kEditor{QStringLiteral("Settings"), QStringLiteral("Editor")};
} // namespace

// Each test gets its own store file named after the test function, so values written by one test
// never show up in the next.
class TstOptions : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Recreated in init and dropped in cleanup, so the error messages counted in the manual test
    // start from zero in every test.
    std::unique_ptr<ScriptedDialogs> dialogs_;

private slots:
    void initTestCase() {
        // Test mode points QStandardPaths at test locations, so default folders computed during
        // the tests stay away from the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
    }
    // The file is removed before the store is pointed at it, so a rerun also starts empty;
    // reloading the shared settings from that empty store gives every test the defaults.
    void init() {
        const QString file =
            dir_.filePath(QStringLiteral("store-%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(file);
        orv::settings::setStoreFile(file);
        dialogs_ = std::make_unique<ScriptedDialogs>();
        LoadSettings(AppSettings());
    }
    // The hooks are reset because their lambdas capture locals of the finished test, and a later
    // dialog or manual call would otherwise run them.
    void cleanup() {
        TOptionsForm::setShowHook({});
        TOptionsForm::setFontChooser({});
        setDocumentOpener({});
        dialogs_.reset();
    }
    // The store is unset before dir_ is destroyed, so nothing keeps pointing into the removed
    // folder.
    void cleanupTestCase() { orv::settings::setStoreFile(QString()); }

    // The form is built from freshly loaded defaults and never shown; it is checked first for
    // captions and layout, then for the values it took from the settings.
    void showsTheDefaults() {
        TAppSettings s;
        LoadSettings(s);
        QPointer<TOptionsForm> f = new TOptionsForm(s);
        QCOMPARE(f->windowTitle(), QStringLiteral("Application Settings"));
        QVERIFY(f->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f->pcOptions->count(), 2);
        QCOMPARE(f->pcOptions->tabText(0), QStringLiteral("General"));
        QCOMPARE(f->pcOptions->tabText(1), QStringLiteral("SQL Editor"));
        const QList<std::pair<const char*, const char*>> captions = {
            {"cbConfirmExit", "Confirm Exit"},
            {"cbShowFields", "Show  objects viewer in tree"},
            {"cbKeepHistory", "Use query history"},
            {"cbSyntaxHighlight", "Use syntax highlight"},
            {"cbTransaction", "Use transactions"},
            {"cbCodeCompletion", "Use code completion"},
            {"cbResultTab", "Query results on separate tab"},
            {"cbConfirmDelete", "Confirm delete records"},
            {"spbnFont", "Choose Font"},
            {"spbnOKAY", "OK"},
            {"spbnCancel", "Cancel"}};
        // Buttons are found by object name, so QVERIFY2 reports the missing name if one is
        // renamed.
        for (const auto& [name, text] : captions) {
            auto* b = f->findChild<QAbstractButton*>(name);
            QVERIFY2(b, name);
            QCOMPARE(b->text(), QString::fromUtf8(text));
        }
        QCOMPARE(f->findChild<QLabel*>("laDelay")->text(), QStringLiteral("Delay (ms)"));
        QCOMPARE(f->rgHistoryKind->title(), QStringLiteral("Save"));
        QCOMPARE(f->rbAutomatic->text(), QStringLiteral("Automatic"));
        QCOMPARE(f->rbManually->text(), QStringLiteral("Manually"));
        QCOMPARE(f->gbFont->title(), QStringLiteral("Font Settings"));
        QVERIFY(f->findChild<QComboBox*>("DriveComboBox1"));
        QVERIFY(f->findChild<TDirectoryListBox*>("dlbOutputDir"));

        QVERIFY(f->cbConfirmExit->isChecked());
        QVERIFY(f->cbShowFields->isChecked());
        // DefaultOutputDir is in native form, so the list's directory is converted before
        // comparing.
        QCOMPARE(QDir::toNativeSeparators(f->dlbOutputDir->directory()), DefaultOutputDir());
        QVERIFY(!f->cbKeepHistory->isChecked());
        // Keeping history is off by default, so the Save group starts disabled while still holding
        // kind 0.
        QVERIFY(!f->rgHistoryKind->isEnabled());
        QCOMPARE(f->historyKindIndex(), 0);
        QVERIFY(f->cbSyntaxHighlight->isChecked());
        QVERIFY(f->cbCodeCompletion->isChecked());
        // The default delay of 500 lies inside the box's range of 300 to 2000, and the box is
        // enabled because completion is on.
        QCOMPARE(f->seDelay->value(), 500);
        QVERIFY(f->seDelay->isEnabled() && f->laDelay->isEnabled());
        QCOMPARE(f->seDelay->minimum(), 300);
        QCOMPARE(f->seDelay->maximum(), 2000);
        QVERIFY(f->cbTransaction->isChecked());
        QVERIFY(!f->cbResultTab->isChecked());
        QVERIFY(f->cbConfirmDelete->isChecked());
        QCOMPARE(f->spbnFont->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(f->spbnFont->font().pointSize(), 10);
        QCOMPARE(f->fontColour(), QColor(Qt::black));
        delete f;
    }

    // Stored settings with history on as kind 1, and completion off with a delay of 700.
    void enablingRules() {
        TAppSettings s;
        LoadSettings(s);
        s.KeepHistory = true;
        s.HistoryKind = 1;
        s.CodeCompletion = false;
        s.CodeDelay = 700;
        std::unique_ptr<TOptionsForm> f(new TOptionsForm(s));
        // The unique_ptr owns the form, and OK closes it, so deleting on close would free it
        // twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        // Completion off: 1000 in a disabled box; history on: the kind enabled and set.
        QCOMPARE(f->seDelay->value(), 1000);
        QVERIFY(!f->seDelay->isEnabled() && !f->laDelay->isEnabled());
        QVERIFY(f->rgHistoryKind->isEnabled());
        QCOMPARE(f->historyKindIndex(), 1);
        // Turning completion on enables the delay and its label, turning history off disables the
        // kind, and completion off disables the delay again; OK therefore sees completion and
        // history both off.
        f->cbCodeCompletion->click();
        QVERIFY(f->seDelay->isEnabled() && f->laDelay->isEnabled());
        f->cbKeepHistory->click();
        QVERIFY(!f->rgHistoryKind->isEnabled());
        f->cbCodeCompletion->click();
        QVERIFY(!f->seDelay->isEnabled());
        // Confirming with completion off stores the box's 1000.
        f->spbnOKAY->click();
        // OK writes into s in place; the 700 it came with is gone.
        QCOMPARE(s.CodeDelay, 1000);
        QVERIFY(!s.CodeCompletion);
        QVERIFY(!s.KeepHistory);
        // The editor key already holds the value right after OK, before the form is destroyed.
        auto e = RegKey::open(kEditor);
        QVERIFY(e);
        QCOMPARE(e->readInteger("CodeDelay", 0), 1000);
    }

    // Drives a shown dialog through every setting, confirms, then checks the appliers, the store,
    // the shared settings and a reopened form.
    void confirmSavesAndApplies() {
        // The subfolder gives the directory list an entry to activate.
        QDir(dir_.path()).mkpath("out/sub");
        const QString out = QDir(dir_.filePath("out")).absolutePath();
        int applied = 0;
        bool shownPanel = true;
        // The applier lives as long as owner; it records ShowFields from the shared settings when
        // it runs, and shownPanel starts true, so false proves they were updated before the
        // appliers ran.
        QObject owner;
        AddSettingsApplier(&owner, [&] {
            ++applied;
            shownPanel = AppSettings().ShowFields;
        });
        QPointer<TOptionsForm> seen;
        QFont chooserStart;
        // Replaces the font dialog: it records the font it was given, hands back a fixed font,
        // size and colour, and returns true as an accepted choice.
        TOptionsForm::setFontChooser([&](QFont& font, QColor& colour, QWidget*) {
            chooserStart = font;
            font = QFont("DejaVu Sans Mono");
            font.setPointSize(13);
            colour = QColor(0x10, 0x20, 0x30);
            return true;
        });
        // The hook runs in place of interactive display and works the form the way a user would,
        // ending with OK.
        TOptionsForm::setShowHook([&](TOptionsForm& f) {
            seen = &f;
            f.cbConfirmExit->click();
            f.cbShowFields->click();
            f.dlbOutputDir->setDirectory(out);
            // The list offers the subfolder; choosing it makes it current, the drive follows.
            QListWidgetItem* sub = nullptr;
            // Entry texts are trimmed before comparing, so padding around the name does not hide
            // the subfolder.
            for (int i = 0; i < f.dlbOutputDir->count(); ++i)
                if (f.dlbOutputDir->item(i)->text().trimmed() == "sub")
                    sub = f.dlbOutputDir->item(i);
            QVERIFY(sub);
            // Emitting itemActivated is what a double-click or Enter on the entry does.
            emit f.dlbOutputDir->itemActivated(sub);
            QCOMPARE(f.dlbOutputDir->directory(), out + "/sub");
            QVERIFY(!f.DriveComboBox1->currentText().isEmpty());
            f.cbKeepHistory->click();
            f.rbManually->click();
            f.cbSyntaxHighlight->click();
            f.cbTransaction->click();
            // Completion is on by default, so the delay box is enabled and accepts 1500.
            f.seDelay->setValue(1500);
            f.cbResultTab->click();
            f.cbConfirmDelete->click();
            f.spbnFont->click();
            QCOMPARE(f.spbnFont->font().family(), QStringLiteral("DejaVu Sans Mono"));
            // A second choice starts from the stored font again, not the button's.
            f.spbnFont->click();
            QCOMPARE(chooserStart.family(), QStringLiteral("Courier New"));
            QCOMPARE(chooserStart.pointSize(), 10);
            f.spbnOKAY->click();
        });
        // ShowSettings returns true when the dialog was confirmed; the cancel test gets false.
        QVERIFY(ShowSettings());
        QVERIFY(seen.isNull()); // freed itself
        QCOMPARE(applied, 2);   // once while confirming, once more after closing
        QVERIFY(!shownPanel);

        // Written at once: a fresh load sees every value.
        TAppSettings back;
        LoadSettings(back);
        QVERIFY(!back.ConfirmExit);
        QVERIFY(!back.ShowFields);
        // The stored folder is in native form, so it is converted back to '/' before comparing
        // with out.
        QCOMPARE(QDir::fromNativeSeparators(back.OutputDir), out + "/sub");
        QVERIFY(back.KeepHistory);
        QCOMPARE(back.HistoryKind, 1);
        QVERIFY(!back.SyntaxHighLight);
        QVERIFY(!back.UseTransactions);
        QVERIFY(back.CodeCompletion);
        QCOMPARE(back.CodeDelay, 1500);
        QVERIFY(back.ResultTab);
        QVERIFY(!back.ConfirmDeleteRecords);
        QCOMPARE(back.Font, QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(back.FontSize, 13);
        QCOMPARE(back.fontColour(), QColor(0x10, 0x20, 0x30));
        // The shared settings equal a fresh load, so memory and store agree after confirming.
        QVERIFY(back == AppSettings());

        // Reopened, the dialog shows what was saved.
        TOptionsForm f(back);
        // The form lives on the stack, so it must not delete itself if it is closed.
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(!f.cbConfirmExit->isChecked());
        QCOMPARE(f.historyKindIndex(), 1);
        QCOMPARE(f.seDelay->value(), 1500);
        QCOMPARE(f.spbnFont->font().pointSize(), 13);
        QCOMPARE(f.dlbOutputDir->directory(), out + "/sub");
    }

    // Edits the dialog and cancels, then checks that nothing ran, changed or was written.
    void cancelChangesNothing() {
        int applied = 0;
        // This applier has no owner, so it stays registered until its id is removed by hand.
        const int id = AddSettingsApplier([&] { ++applied; });
        const TAppSettings before = AppSettings();
        TOptionsForm::setShowHook([](TOptionsForm& f) {
            f.cbConfirmExit->click();
            f.seDelay->setValue(2000);
            f.spbnCancel->click();
        });
        QVERIFY(!ShowSettings());
        RemoveSettingsApplier(id);
        QCOMPARE(applied, 0);
        QVERIFY(AppSettings() == before);
        // The store started empty in init, so the missing keys show that cancelling wrote nothing,
        // not even unchanged values.
        QVERIFY(!RegKey::exists(kGeneral));
        QVERIFY(!RegKey::exists(kEditor));
    }

    void blankOutputDirStaysBlank() {
        // Two spaces count as blank, so loading falls back to the default folder.
        RegKey::create(kGeneral).writeString("OutputDir", "  ");
        LoadSettings(AppSettings());
        QCOMPARE(AppSettings().OutputDir, DefaultOutputDir());
        // Confirming without choosing another folder leaves the stored text as it was.
        TOptionsForm::setShowHook([](TOptionsForm& f) {
            QCOMPARE(QDir::toNativeSeparators(f.dlbOutputDir->directory()), DefaultOutputDir());
            f.spbnOKAY->click();
        });
        QVERIFY(ShowSettings());
        // The default shown in the form is not written back; the store keeps the two spaces.
        QCOMPARE(RegKey::open(kGeneral)->readString("OutputDir"), QStringLiteral("  "));
        // Choosing a folder stores it.
        const QString chosen = QDir(dir_.path()).absolutePath();
        TOptionsForm::setShowHook([&](TOptionsForm& f) {
            f.dlbOutputDir->setDirectory(chosen);
            f.spbnOKAY->click();
        });
        QVERIFY(ShowSettings());
        // The chosen folder is stored in native form, so it is converted back before comparing.
        QCOMPARE(QDir::fromNativeSeparators(RegKey::open(kGeneral)->readString("OutputDir")),
                 chosen);
    }

    void missingFolderIsKept() {
        // A stored folder that is gone (an unplugged disk) is shown and saved as it stands.
        const QString gone = dir_.filePath("no/such/folder");
        TAppSettings s;
        LoadSettings(s);
        // The folder is held in native form as the store keeps it, while the form reports it with
        // '/'.
        s.OutputDir = QDir::toNativeSeparators(gone);
        TOptionsForm f(s);
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(f.dlbOutputDir->directory(), gone);
        f.spbnOKAY->click();
        QCOMPARE(QDir::fromNativeSeparators(s.OutputDir), gone);
    }

    // Builds a window whose children carry the object names the applier looks up, then applies
    // settings three times and checks the editors, the transaction buttons and both navigators.
    void applyToOneWindow() {
        QWidget window;
        auto* editor = new QsciScintilla(&window);
        auto* lexer = new QsciLexerSQL(editor);
        editor->setLexer(lexer);
        auto* frame = new QWidget(&window);
        frame->setObjectName("TriggerBody");
        // This editor sits inside the TriggerBody frame, so applying settings removes its lexer
        // even with highlighting on.
        auto* body = new QsciScintilla(frame);
        body->setLexer(new QsciLexerSQL(body));
        auto* commit = new QToolButton(&window);
        commit->setObjectName("btCommit");
        auto* rollback = new QAction(&window);
        rollback->setObjectName("btRollback");
        auto* nav = new QWidget(&window);
        nav->setObjectName("DBNavigator");
        auto* fixedNav = new QWidget(&window);
        fixedNav->setObjectName("DBNavigator2");
        // With tag 99 set, this navigator keeps all seven buttons visible with transactions on,
        // unlike the untagged one.
        fixedNav->setProperty("tag", 99);
        QList<QToolButton*> navButtons, fixedButtons;
        for (const char* name :
             {"First", "Insert", "Delete", "Edit", "Post", "Cancel", "Refresh"}) {
            auto* b = new QToolButton(nav);
            b->setObjectName(QStringLiteral("nb") + name);
            navButtons << b;
            auto* c = new QToolButton(fixedNav);
            c->setObjectName(QStringLiteral("nb") + name);
            fixedButtons << c;
        }
        // isVisible needs a shown ancestor, so the window is shown before any button visibility is
        // read.
        window.show();
        // Returns the visible buttons' names without the two-letter "nb" prefix, in creation
        // order.
        auto shown = [](const QList<QToolButton*>& buttons) {
            QStringList out;
            for (QToolButton* b : buttons)
                if (b->isVisible()) out << b->objectName().mid(2);
            return out;
        };

        TAppSettings s;
        LoadSettings(s);
        s.FontSize = 15;
        s.FontColor = TAppSettings::colourValue(QColor(0x40, 0, 0));
        // Defaults apart from size 15 and a dark red colour, so highlighting and transactions are
        // both on.
        ApplySettingsToWindow(&window, s);
        QCOMPARE(editor->lexer(), lexer);
        // The font size and colour land on style 0 of the lexer the editor already had.
        QCOMPARE(lexer->font(0).pointSize(), 15);
        QCOMPARE(lexer->color(0), QColor(0x40, 0, 0));
        QVERIFY(!body->lexer()); // trigger bodies never highlight
        QVERIFY(commit->isEnabled() && rollback->isEnabled());
        // With transactions on, the untagged navigator shows only First and Refresh.
        QCOMPARE(shown(navButtons), (QStringList{"First", "Refresh"}));
        const QStringList all{"First", "Insert", "Delete", "Edit", "Post", "Cancel", "Refresh"};
        QCOMPARE(shown(fixedButtons), all);

        s.SyntaxHighLight = false;
        s.UseTransactions = false;
        ApplySettingsToWindow(&window, s);
        QVERIFY(!editor->lexer());
        // With no lexer, the font size goes to the editor itself.
        QCOMPARE(editor->font().pointSize(), 15);
        QVERIFY(!commit->isEnabled() && !rollback->isEnabled());
        QCOMPARE(shown(navButtons), all);

        // Highlighting comes back with the same highlighter; the trigger body stays plain.
        s.SyntaxHighLight = true;
        ApplySettingsToWindow(&window, s);
        QCOMPARE(editor->lexer(), lexer);
        QVERIFY(!body->lexer());
    }

    // Checks call order, removal by id and by owner, and changes made to the registry while it is
    // running.
    void appliers() {
        QStringList calls;
        int second = 0;
        auto owner = std::make_unique<QObject>();
        const int a = AddSettingsApplier([&] { calls << "a"; });
        AddSettingsApplier(owner.get(), [&] { calls << "owned"; });
        // An applier that removes itself and adds another while running.
        second = AddSettingsApplier([&] {
            calls << "b";
            RemoveSettingsApplier(second);
            AddSettingsApplier([&] { calls << "late"; });
        });
        ApplySettingsToAll();
        // Appliers run in registration order, and "late", added during the pass, does not run in
        // it.
        QCOMPARE(calls, (QStringList{"a", "owned", "b"}));
        calls.clear();
        // Destroying owner drops its applier; with a removed by id and b gone after removing
        // itself, only "late" is left.
        owner.reset();
        RemoveSettingsApplier(a);
        ApplySettingsToAll();
        QCOMPARE(calls, QStringList{"late"});
    }

    // Checks the manual when it is missing, when it is opened, and when no viewer can open it.
    void helpOpensTheManualOrSaysItIsMissing() {
        QString opened;
        // The stub records the path instead of starting a viewer and reports success.
        setDocumentOpener([&](const QString& path) {
            opened = path;
            return true;
        });
        // The manual is looked for next to the executable; removing it first sets up the missing
        // case.
        const QString shipped = QDir(QCoreApplication::applicationDirPath()).filePath(kManualFile);
        QFile::remove(shipped);
        // An empty path from FindManual means the manual was not found, and OpenManual then fails
        // without calling the opener.
        QCOMPARE(FindManual(), QString());
        QVERIFY(!OpenManual());
        QVERIFY(opened.isEmpty());
        // Exactly one error names the manual's file and says it was not found.
        QCOMPARE(dialogs_->errors().size(), 1);
        QVERIFY(dialogs_->errors().first().contains("zelqormanual.doc"));
        QVERIFY(dialogs_->errors().first().contains("not found"));

        // Any content will do; the file only has to exist for OpenManual to find it.
        QFile f(shipped);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("manual");
        f.close();
        QVERIFY(OpenManual());
        QCOMPARE(opened, shipped);
        // No viewer: said clearly as well.
        setDocumentOpener([](const QString&) { return false; });
        // The file exists but the opener fails, which adds a second, different error.
        QVERIFY(!OpenManual());
        QCOMPARE(dialogs_->errors().size(), 2);
        QVERIFY(dialogs_->errors().last().contains("could not be opened"));
        QFile::remove(shipped);
    }
};

QTEST_MAIN(TstOptions)
#include "tst_options.moc"

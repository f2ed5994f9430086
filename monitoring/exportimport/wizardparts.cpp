/*
 * Builds the widgets and runs the steps that the export and import wizards share. An option list
 * holds one row per switch, and double-clicking a row cycles its first column through YES, NO and
 * N/A; OptionState reads a row back as a three-way switch. PrepareRun gathers the logon, launcher
 * and console choices into a TUtilityRun, and the caller then adds the program arguments.
 * RunUtility shows that command for editing, writes any launcher script, and runs the utility
 * through TUserIdParfile and RunAndWait. The command viewer is a function-local static, so a
 * replacement set by SetCommandViewer serves every later run.
 */
#include "wizardparts.h"

#include "core/dialogs.h"
#include "core/images.h"
#include "core/orabase.h"
#include "core/runner.h"
#include "orv/access/query.h"
#include "toolrunner.h"
#include "wizardsql.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Created on first use. While the function is empty, ViewCommand falls back to CheckCommand.
TCommandViewer& viewer() {
    static TCommandViewer v;
    return v;
}

const QString kYes = QStringLiteral("YES");
const QString kNo = QStringLiteral("NO");
const QString kNotGiven = QStringLiteral("N/A");

} // namespace

// A relative name is joined under the folder; an absolute name comes back unchanged.
QString OutputPath(const QString& folder, const char* file) {
    return QDir(folder).filePath(QLatin1String(file));
}

QGroupBox* RadioGroup(QWidget* parent, const char* name, const QStringList& items,
                      QButtonGroup** group) {
    auto* box = Named(new QGroupBox(parent), name);
    auto* layout = new QHBoxLayout(box);
    *group = new QButtonGroup(box);
    // Button ids equal item positions, so the group's checkedId gives the index into items. items
    // must not be empty, because button 0 is checked after the loop.
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), box);
        layout->addWidget(b);
        (*group)->addButton(b, i);
    }
    (*group)->button(0)->setChecked(true);
    return box;
}

void AddLogonRows(QGridLayout* grid, QWidget* page, QLineEdit** user, QLineEdit** password,
                  QLineEdit** base) {
    *user = Named(new QLineEdit(page), "edUser");
    *password = Named(new QLineEdit(page), "edPassword");
    (*password)->setEchoMode(QLineEdit::Password);
    *base = Named(new QLineEdit(page), "edBase");
    const QList<QPair<QString, QLineEdit*>> rows{{QStringLiteral("User Name"), *user},
                                                 {QStringLiteral("Password"), *password},
                                                 {QStringLiteral("Base"), *base}};
    // Row i gets its label in column 0 and its edit spanning columns 1 and 2.
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first, page), i, 0);
        grid->addWidget(rows[i].second, i, 1, 1, 2);
    }
}

QWidget* AddResultPage(QTabWidget* pages, const QString& caption, QTextEdit** result) {
    auto* page = Named(new QWidget, "tsResult");
    auto* layout = new QVBoxLayout(page);
    *result = Named(new QTextEdit(page), "reResult");
    (*result)->setReadOnly(true);
    layout->addWidget(*result);
    pages->addTab(page, caption);
    // The page is added and then hidden, and stays hidden until a caller makes its tab visible.
    pages->setTabVisible(pages->indexOf(page), false);
    return page;
}

TWizardButtons AddWizardButtons(QDialog* dialog, QBoxLayout* layout, const QString& kind,
                                const char* consoleName, const char* runName) {
    TWizardButtons b;
    b.batchOnly =
        Named(new QCheckBox(QStringLiteral("Generate Batch Only"), dialog), "checkBatOnly");
    b.showConsole =
        Named(new QCheckBox(QStringLiteral("Show %1 Console (recommended)").arg(kind), dialog),
              consoleName);
    b.showConsole->setChecked(true);
    b.run = Named(new QPushButton(kind, dialog), runName);
    b.close = Named(new QPushButton(QStringLiteral("Close"), dialog), "btCancel");
    auto* row = new QHBoxLayout;
    row->addWidget(b.batchOnly);
    row->addWidget(b.showConsole);
    row->addStretch();
    row->addWidget(b.run);
    row->addWidget(b.close);
    layout->addLayout(row);
    // Close only rejects the dialog. The run button is left for the caller to connect.
    QObject::connect(b.close, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

TUtilityRun PrepareRun(TUtility utility, const QLineEdit* user, const QLineEdit* password,
                       const QLineEdit* base, const QString& outputDir, const QCheckBox* saveBox,
                       const QLineEdit* savePath, const QCheckBox* batchOnly,
                       const QCheckBox* showConsole) {
    TUtilityRun run;
    // A base text that embeddedPathFor maps to a path selects the embedded utility; any other text
    // selects the server one.
    const bool embedded = !orv::access::embeddedPathFor(base->text()).isEmpty();
    run.program = UtilityProgram(utility, embedded);
    run.outputDir = outputDir;
    run.launcherPath = saveBox->isChecked() ? savePath->text() : QString();
    // Launcher-only also needs the save box. With Generate Batch Only checked but no launcher
    // path, the utility still runs.
    run.launcherOnly = batchOnly->isChecked() && saveBox->isChecked();
    run.showConsole = showConsole->isChecked();
    run.user = user->text();
    run.password = password->text();
    run.database = base->text();
    return run;
}

QTreeWidget* MakeOptionList(QWidget* parent, const QString& name,
                            const QList<QPair<QString, QString>>& rows) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(
        {QStringLiteral("OPTION REQUIREMENT"), QStringLiteral("OPTION DESCRIPTION")});
    list->setToolTip(QStringLiteral("Double click to choose option"));
    for (const auto& [state, description] : rows) {
        auto* item = new QTreeWidgetItem(list, {state, description});
        // Image 1 for YES, 2 for NO and 0 for any other caption, the same mapping CycleOption
        // applies.
        SetItemImage(item, state == kYes ? 1 : state == kNo ? 2 : 0);
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The list is the context object, so the connection ends when the list is destroyed.
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list,
                     [](QTreeWidgetItem* item) { CycleOption(item); });
    return list;
}

void CycleOption(QTreeWidgetItem* item) {
    const QString now = item->text(0).trimmed();
    // Any caption other than YES or NO, an empty one included, moves to YES.
    const QString next = now == kYes ? kNo : now == kNo ? kNotGiven : kYes;
    item->setText(0, next);
    SetItemImage(item, next == kYes ? 1 : next == kNo ? 2 : 0);
}

TYesNo OptionState(const QTreeWidget* list, int row) {
    const QTreeWidgetItem* item = list->topLevelItem(row);
    // A row past the end reads as not given instead of failing.
    if (!item) return ynUnknown;
    const QString caption = item->text(0).trimmed();
    return caption == kYes ? ynYes : caption == kNo ? ynNo : ynUnknown;
}

void EnableWhileChecked(QCheckBox* box, const QList<QWidget*>& widgets) {
    const auto apply = [box, widgets] {
        for (QWidget* w : widgets)
            w->setEnabled(box->isChecked());
    };
    // apply also runs once right away, so the widgets start in step with the box's current state.
    QObject::connect(box, &QCheckBox::toggled, box, apply);
    apply();
}

void DigitsOnly(QLineEdit* edit) {
    // The pattern accepts empty text and digit runs beyond int's range, so ReadInteger still has
    // to reject those.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

bool ReadInteger(const QLineEdit* edit, int* value) {
    bool ok = false;
    // Surrounding spaces are ignored. Empty text, or digits beyond int's range, fail the
    // conversion.
    const int n = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        dialogs().showError(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()));
        return false;
    }
    *value = n;
    return true;
}

void FillUserList(QTreeWidget* list, TOrabase* database) {
    list->clear();
    if (!database) return;
    // A query that fails or does not open leaves the list empty.
    auto q = OpenQuery(database->Immediator(), WizardUsersSql());
    if (!q || !q->isOpen()) return;
    for (; !q->eof(); q->next())
        SetItemImage(new QTreeWidgetItem(list, {q->asString(0)}), 2);
}

void PickFileInto(QLineEdit* edit, const QString& caption, const QString& filter,
                  const QString& suffix, bool anyDot, const QString& startFolder, bool save) {
    QString name = save ? dialogs().pickSaveFile(caption, filter, startFolder)
                        : dialogs().pickOpenFile(caption, filter, startFolder);
    if (name.isEmpty()) return;
    // Example with suffix .par: with anyDot, /a/b.x is kept and /a/b becomes /a/b.par, and only
    // the file name is checked, so a dot in a folder does not count. Without anyDot, x.par.bak is
    // kept because it contains .par anywhere.
    const bool lacks = anyDot ? !QFileInfo(name).fileName().contains(u'.') : !name.contains(suffix);
    if (lacks) name += suffix;
    edit->setText(name);
}

QString ArgumentValue(const QStringList& arguments, const QString& name) {
    QString value;
    const QString prefix = name + u'=';
    // Names match case-insensitively and the last match wins, so LOG=a followed by log=b gives b.
    for (const QString& a : arguments)
        if (a.startsWith(prefix, Qt::CaseInsensitive)) value = a.mid(prefix.size());
    return value;
}

void SetCommandViewer(TCommandViewer v) {
    viewer() = std::move(v);
}

TCheckCommand ViewCommand(const QString& command) {
    // A stored viewer replaces the dialog; with none, CheckCommand is used.
    return viewer() ? viewer()(command) : CheckCommand(command);
}

bool RunUtility(TUtilityRun run, const QString& kindCaption, bool* ran, QString* logPath) {
    *ran = false;
    // The operator sees and may edit the whole command. Everything after this works from the
    // edited text, not from run.arguments.
    const TCheckCommand checked = ViewCommand(CommandText(run.program, run.arguments));
    if (checked.ModalResult != QDialog::Accepted) return false;
    QStringList words;
    // Splitting fails on an unclosed quote, and an empty word list names no program to run.
    if (!SplitCommand(checked.Command, &words) || words.isEmpty()) {
        dialogs().showError(QStringLiteral("The command cannot be run: a quote is not closed or "
                                           "no program is named."));
        return false;
    }
    const QString program = words.takeFirst();
    // Relative paths resolve against the output folder because the utility runs there. An empty
    // path stays empty, so missing files stay unset.
    const auto inFolder = [&](const QString& path) {
        return path.isEmpty() ? path : QDir(run.outputDir).absoluteFilePath(path);
    };
    // The files the edited command names are the ones the utility will write.
    const QString log = inFolder(ArgumentValue(words, QStringLiteral("log")));
    *logPath = log;
    // The dump path is tracked only when the run set dumpFile. The path itself comes from file= in
    // the edited command.
    const QString dump =
        run.dumpFile.isEmpty() ? QString() : inFolder(ArgumentValue(words, QStringLiteral("file")));
    // The utility runs in the output folder and writes its files where the command says: a
    // folder proposed by default may not exist yet on a new machine.
    for (const QString& folder : {run.outputDir, QFileInfo(log).path(), QFileInfo(dump).path()}) {
        if (folder.isEmpty() || folder == u'.' || QDir().mkpath(folder)) continue;
        dialogs().showError(QStringLiteral("Cannot create the folder %1").arg(folder));
        return false;
    }
    // Old output is deleted before a real run so the log shown afterwards belongs to this run. A
    // launcher-only run leaves existing files alone.
    if (!run.launcherOnly) {
        if (!dump.isEmpty()) QFile::remove(dump);
        if (!log.isEmpty()) QFile::remove(log);
    }
    if (!run.launcherPath.isEmpty()) {
        QFile launcher(run.launcherPath);
        if (!launcher.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            dialogs().showError(QStringLiteral("Cannot write %1").arg(run.launcherPath));
            return false;
        }
        // The launcher receives the edited words with the user id as typed, not the parameter
        // file, which exists only during the run.
        launcher.write(LauncherScript(run.outputDir, program, words).toUtf8());
        launcher.close();
        // The owner execute bit is added to whatever permissions the file already has.
        launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner);
    }
    if (run.launcherOnly) return true;
    ShowPleaseWait(kindCaption + QStringLiteral(" executing. Please wait..."),
                   TPleaseWaitAnimation::CopyFiles);
    // Created only after the launcher is written, so the parameter file, which may hold the
    // password, exists just for this run and is removed when the function returns.
    const TUserIdParfile parfile(words, run.user, run.password, run.database);
    if (!parfile.ok()) {
        dialogs().showError(QStringLiteral("The user id cannot be handed to the utility safely "
                                           "(it holds a double quote or a line break)."));
        return false;
    }
    QString startError;
    // Only a start failure that gives a reason is reported. A crash, or a nonzero exit code, still
    // counts as ran and leaves the explanation to the log.
    if (RunAndWait(program, parfile.arguments(), run.showConsole, run.outputDir, &startError) < 0 &&
        !startError.isEmpty()) {
        dialogs().showError(
            QStringLiteral("The utility %1 could not be started: %2").arg(program, startError));
        return false;
    }
    *ran = true;
    return true;
}

void ShowLogFile(QTextEdit* edit, const QString& path) {
    edit->clear();
    QFile file(path);
    // A missing or unreadable file leaves the edit empty. The log is decoded as UTF-8.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Text))
        edit->setPlainText(QString::fromUtf8(file.readAll()));
}

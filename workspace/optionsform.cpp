/*
 * Keeps a process-wide registry of callbacks that push the current settings into open windows,
 * applies those settings to one window's editors, buttons, navigators and file dialogs, and runs
 * the dialog that edits a TAppSettings object. The dialog is filled from the settings by
 * DefineSettings, copies its controls back with ApplySettings on OK, saves, and then runs every
 * registered applier. The output folder is picked through TDirectoryListBox, which is kept in step
 * with the drive combo in both directions. Static slots let tests replace the font chooser, the
 * show hook and the document opener. The file ends by finding and opening the user manual.
 */
#include "workspace/optionsform.h"

#include "core/dialogs.h"
#include "editor/editframe.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <map>

// ---- Appliers ----

namespace {

// Registry state behind the applier functions; there is one static instance, reached only through
// appliers().
struct Appliers {
    std::map<int, std::function<void()>> byId; // ids grow, so the map keeps registration order
    // Ids start at 1 and only grow, so a removed id is not handed out again.
    int nextId = 1;
};

// Built on first call, so appliers can be added before any other setup in this file has run.
Appliers& appliers() {
    static Appliers a;
    return a;
}

} // namespace

// Stores the callback under a fresh id and returns that id; an empty function is accepted, and
// ApplySettingsToAll skips it.
int AddSettingsApplier(std::function<void()> apply) {
    Appliers& a = appliers();
    const int id = a.nextId++;
    a.byId.emplace(id, std::move(apply));
    return id;
}

// With a null owner this behaves like the plain overload, and the caller must remove the id
// itself. The destroyed connection has no receiver object, so it lasts as long as owner does.
int AddSettingsApplier(QObject* owner, std::function<void()> apply) {
    const int id = AddSettingsApplier(std::move(apply));
    if (owner) QObject::connect(owner, &QObject::destroyed, [id] { RemoveSettingsApplier(id); });
    return id;
}

// Erasing an unknown or already removed id does nothing.
void RemoveSettingsApplier(int id) {
    appliers().byId.erase(id);
}

void ApplySettingsToAll() {
    // Walk by id, looking each one up again: an applier may close windows (removing appliers)
    // or open new ones while this runs.
    const int last = appliers().nextId;
    // Starting from 0 and taking upper_bound each pass visits ids in ascending order. Appliers
    // registered during this run get ids at or above last, so they wait for the next call.
    int id = 0;
    for (;;) {
        // The map is fetched again on each pass because an applier may have changed it. Example:
        // with ids 1, 2 and 3, where applier 2 removes 3, the next upper_bound(2) is end and the
        // loop stops after two calls.
        auto& map = appliers().byId;
        auto it = map.upper_bound(id);
        if (it == map.end() || it->first >= last) break;
        id = it->first;
        const std::function<void()> apply = it->second; // a copy: the entry may go meanwhile
        if (apply) apply();
    }
}

// ---- One window ----

namespace {

// True when the widget, or any parent up to and including window, is named TriggerBody or
// CreateTrigger. The walk stops at window; if window is not an ancestor, it goes on to the
// top-level widget.
bool insideTriggerFrame(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name == QLatin1String("TriggerBody") || name == QLatin1String("CreateTrigger"))
            return true;
        if (w == window) break;
    }
    return false;
}

// The highlighter an editor had, kept while highlighting is off so it can come back.
constexpr const char* kKeptLexer = "orvKeptLexer";

// Installs or removes the editor's lexer according to the setting. It puts the font and colour on
// the lexer even while the lexer is removed, so switching back later shows the current font.
void applyToEditor(QsciScintilla* editor, const QWidget* window, const TAppSettings& s) {
    const QFont font = s.editorFont();
    const QColor colour = s.fontColour();
    QsciLexer* lexer = editor->lexer();
    // Remembers the active lexer on the editor; when none is installed, it fetches the one kept by
    // an earlier call. An editor that never had a lexer has neither, and gets plain font and
    // colour only.
    if (lexer)
        editor->setProperty(kKeptLexer, QVariant::fromValue<QObject*>(lexer));
    else
        lexer = qobject_cast<QsciLexer*>(editor->property(kKeptLexer).value<QObject*>());
    // Editors inside trigger frames never highlight, whatever the setting.
    const bool highlight = s.SyntaxHighLight && !insideTriggerFrame(editor, window);
    if (lexer) {
        lexer->setDefaultFont(font);
        lexer->setFont(font);
        lexer->setDefaultColor(colour);
        lexer->setColor(colour, 0); // the default style; keywords keep their colours
        // The lexer is swapped only when its installed state must change, so editors already in
        // the wanted state are left untouched.
        if (highlight && editor->lexer() != lexer) editor->setLexer(lexer);
        if (!highlight && editor->lexer()) editor->setLexer(nullptr);
    }
    // Without an installed lexer the editor draws with its own font and colour, so these take the
    // settings instead.
    if (!editor->lexer()) {
        editor->setFont(font);
        editor->setColor(colour);
    }
}

} // namespace

// Children are looked up by class and object name, so only widgets that exist at the time of the
// call are reached; a null window is ignored.
void ApplySettingsToWindow(QWidget* window, const TAppSettings& s) {
    if (!window) return;
    for (QsciScintilla* editor : window->findChildren<QsciScintilla*>())
        applyToEditor(editor, window, s);
    // Both a button and a menu or toolbar action may carry each name, and every match is updated.
    for (const char* name : {"btCommit", "btRollback"}) {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>(QLatin1String(name)))
            b->setEnabled(s.UseTransactions);
        for (QAction* a : window->findChildren<QAction*>(QLatin1String(name)))
            a->setEnabled(s.UseTransactions);
    }
    // Navigators are found by a substring of their name; one whose tag property is 99 keeps its
    // buttons as they are. Inside each navigator the buttons are looked up as nbInsert, nbDelete
    // and so on; they are hidden when transactions are used and shown otherwise.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->objectName().contains(QLatin1String("Navigator"))) continue;
        if (w->property("tag").toInt() == 99) continue;
        for (const char* button : {"Insert", "Delete", "Edit", "Post", "Cancel"})
            for (QWidget* b :
                 w->findChildren<QWidget*>(QStringLiteral("nb") + QLatin1String(button)))
                b->setVisible(!s.UseTransactions);
    }
    // A blank or whitespace-only output folder falls back to DefaultOutputDir.
    const QString dir = s.OutputDir.trimmed().isEmpty() ? DefaultOutputDir() : s.OutputDir;
    for (QFileDialog* d : window->findChildren<QFileDialog*>())
        d->setDirectory(dir);
    // SQL editors already open follow the history switch, the transaction buttons and the grid's
    // NULL text at once.
    for (TEditFrameF* frame : window->findChildren<TEditFrameF*>())
        frame->ApplySettings();
}

// ---- Directory list ----

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    // itemActivated fires on double click or Enter. Each row's PathRole holds a full path, so
    // activating an ancestor or subfolder row rebuilds the list around that folder.
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setDirectory(item->data(PathRole).toString()); });
}

// Rebuilds the whole list on every call, even for the same path, so the subfolder rows show the
// disk as it is now. directoryChanged is emitted only when the cleaned path differs.
void TDirectoryListBox::setDirectory(const QString& path) {
    // Paths are kept normalised with forward slashes, so C:\a\..\b and C:/b compare equal.
    const QString clean =
        path.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(path));
    const bool changed = clean != directory_;
    directory_ = clean;
    clear();
    if (!clean.isEmpty()) {
        // The chain of folders from the root down to the current one.
        QStringList chain;
        QDir d(clean);
        // Climbs with QFileInfo::path until the result stops changing or becomes empty or ".".
        // Example: /home/u/proj gives /, /home, /home/u, /home/u/proj, because the parent of / is
        // / itself; a relative a/b gives a, then a/b.
        for (QString p = clean;;) {
            chain.prepend(p);
            const QString up = QFileInfo(p).path();
            if (up == p || up.isEmpty() || up == QLatin1String(".")) break;
            p = up;
        }
        int depth = 0;
        for (const QString& p : chain) {
            // The root row shows the full native path; every other row shows only its folder name,
            // indented two spaces per level.
            const QString name = depth == 0 ? QDir::toNativeSeparators(p) : QFileInfo(p).fileName();
            auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, this);
            item->setData(PathRole, p);
            // The current folder is the last chain row, and it becomes the selected item.
            if (p == clean) setCurrentItem(item);
            ++depth;
        }
        // Subfolders are listed by name ignoring case, one level deeper than the current folder; a
        // missing folder lists none.
        const QStringList subs = d.exists() ? d.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                          QDir::Name | QDir::IgnoreCase)
                                            : QStringList();
        for (const QString& sub : subs) {
            auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, this);
            item->setData(PathRole, d.filePath(sub));
        }
    }
    if (changed) emit directoryChanged(directory_);
}

// ---- The dialog ----

namespace {

// Hook called with each dialog that ShowSettings opens; it is empty unless setShowHook put one in.
std::function<void(TOptionsForm&)>& hookSlot() {
    static std::function<void(TOptionsForm&)> hook;
    return hook;
}

// Fallback chooser used when no custom chooser is set: family, point size and colour in a small
// modal dialog. Font and colour are written back only on OK; Cancel returns false and leaves both
// untouched.
bool standardFontChooser(QFont& font, QColor& colour, QWidget* parent) {
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Font"));
    auto* family = new QFontComboBox(&dlg);
    family->setCurrentFont(font);
    auto* size = new QSpinBox(&dlg);
    size->setRange(4, 96);
    // A font sized in pixels reports a point size of -1, so it starts at 10 points; the spin box
    // clamps anything outside 4 to 96.
    size->setValue(font.pointSize() > 0 ? font.pointSize() : 10);
    QColor chosen = colour;
    auto* colourButton = new QPushButton(QStringLiteral("Colour..."), &dlg);
    // The lambdas capture locals by reference. This works because exec below blocks until the
    // dialog closes, and the dialog is destroyed before the function returns.
    auto paint = [&] {
        QPalette p = colourButton->palette();
        p.setColor(QPalette::ButtonText, chosen);
        colourButton->setPalette(p);
    };
    paint();
    QObject::connect(colourButton, &QPushButton::clicked, &dlg, [&] {
        const QColor c = QColorDialog::getColor(chosen, &dlg);
        // An invalid colour means the colour dialog was cancelled, so the previous choice stays.
        if (c.isValid()) chosen = c, paint();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* form = new QFormLayout(&dlg);
    form->addRow(QStringLiteral("Font:"), family);
    form->addRow(QStringLiteral("Size:"), size);
    form->addRow(QStringLiteral("Colour:"), colourButton);
    form->addRow(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;
    font = family->currentFont();
    font.setPointSize(size->value());
    colour = chosen;
    return true;
}

// Custom font chooser; when it is empty, spbnFontClick uses standardFontChooser.
TOptionsForm::FontChooser& chooserSlot() {
    static TOptionsForm::FontChooser chooser;
    return chooser;
}

// Returns the first drive root that begins the path, compared case-insensitively with forward
// slashes, or an empty string when none does. Where there is a single root, every absolute path
// maps to it.
QString driveOf(const QString& path) {
    const QString clean = QDir::fromNativeSeparators(path);
    for (const QFileInfo& drive : QDir::drives()) {
        const QString root = QDir::fromNativeSeparators(drive.absoluteFilePath());
        if (clean.startsWith(root, Qt::CaseInsensitive)) return root;
    }
    return QString();
}

} // namespace

void TOptionsForm::setFontChooser(FontChooser chooser) {
    chooserSlot() = std::move(chooser);
}

void TOptionsForm::setShowHook(std::function<void(TOptionsForm&)> hook) {
    hookSlot() = std::move(hook);
}

const std::function<void(TOptionsForm&)>& TOptionsForm::showHook() {
    return hookSlot();
}

// A tool window that stays above others and deletes itself on close, so it must be created with
// new, as ShowSettings does.
TOptionsForm::TOptionsForm(TAppSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      settings_(settings) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Application Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    pcOptions = new QTabWidget(this);
    pcOptions->setObjectName(QStringLiteral("pcOptions"));

    // General
    auto* general = new QWidget(pcOptions);
    auto* gl = new QVBoxLayout(general);
    auto* gHead = new QLabel(QStringLiteral("General Settings"), general);
    QFont bold = gHead->font();
    bold.setBold(true);
    gHead->setFont(bold);
    gl->addWidget(gHead);
    cbConfirmExit = new QCheckBox(QStringLiteral("Confirm Exit"), general);
    cbConfirmExit->setObjectName(QStringLiteral("cbConfirmExit"));
    cbShowFields = new QCheckBox(QStringLiteral("Show  objects viewer in tree"), general);
    cbShowFields->setObjectName(QStringLiteral("cbShowFields"));
    auto* dirLabel = new QLabel(QStringLiteral("Output Application Directory"), general);
    DriveComboBox1 = new QComboBox(general);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    // Each drive item shows the native root and carries the forward-slash root as data, the same
    // form driveOf returns, so syncDrive can find it with findData.
    for (const QFileInfo& drive : QDir::drives())
        DriveComboBox1->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()),
                                QDir::fromNativeSeparators(drive.absoluteFilePath()));
    dlbOutputDir = new TDirectoryListBox(general);
    dlbOutputDir->setObjectName(QStringLiteral("dlbOutputDir"));
    dirLabel->setBuddy(dlbOutputDir);
    gl->addWidget(cbConfirmExit);
    gl->addWidget(cbShowFields);
    gl->addWidget(dirLabel);
    gl->addWidget(DriveComboBox1);
    gl->addWidget(dlbOutputDir, 1);
    pcOptions->addTab(general, QStringLiteral("General"));

    // SQL Editor
    auto* editor = new QWidget(pcOptions);
    auto* el = new QVBoxLayout(editor);
    auto* eHead = new QLabel(QStringLiteral("SQL Editor Settings"), editor);
    eHead->setFont(bold);
    el->addWidget(eHead);
    cbKeepHistory = new QCheckBox(QStringLiteral("Use query history"), editor);
    cbKeepHistory->setObjectName(QStringLiteral("cbKeepHistory"));
    // rbAutomatic and rbManually share this group box as parent, so only one of them can be
    // checked; setHistoryKindIndex maps 0 and 1 to them.
    rgHistoryKind = new QGroupBox(QStringLiteral("Save"), editor);
    rgHistoryKind->setObjectName(QStringLiteral("rgHistoryKind"));
    rbAutomatic = new QRadioButton(QStringLiteral("Automatic"), rgHistoryKind);
    rbManually = new QRadioButton(QStringLiteral("Manually"), rgHistoryKind);
    auto* hl = new QHBoxLayout(rgHistoryKind);
    hl->addWidget(rbAutomatic);
    hl->addWidget(rbManually);
    cbSyntaxHighlight = new QCheckBox(QStringLiteral("Use syntax highlight"), editor);
    cbSyntaxHighlight->setObjectName(QStringLiteral("cbSyntaxHighlight"));
    cbTransaction = new QCheckBox(QStringLiteral("Use transactions"), editor);
    cbTransaction->setObjectName(QStringLiteral("cbTransaction"));
    cbCodeCompletion = new QCheckBox(QStringLiteral("Use code completion"), editor);
    cbCodeCompletion->setObjectName(QStringLiteral("cbCodeCompletion"));
    laDelay = new QLabel(QStringLiteral("Delay (ms)"), editor);
    laDelay->setObjectName(QStringLiteral("laDelay"));
    seDelay = new QSpinBox(editor);
    seDelay->setObjectName(QStringLiteral("seDelay"));
    seDelay->setRange(300, 2000); // four digits at most
    laDelay->setBuddy(seDelay);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(laDelay);
    delayRow->addWidget(seDelay);
    delayRow->addStretch();
    cbResultTab = new QCheckBox(QStringLiteral("Query results on separate tab"), editor);
    cbResultTab->setObjectName(QStringLiteral("cbResultTab"));
    cbNullAsText = new QCheckBox(QStringLiteral("Show NULL values as (null)"), editor);
    cbNullAsText->setObjectName(QStringLiteral("cbNullAsText"));
    cbConfirmDelete = new QCheckBox(QStringLiteral("Confirm delete records"), editor);
    cbConfirmDelete->setObjectName(QStringLiteral("cbConfirmDelete"));
    gbFont = new QGroupBox(QStringLiteral("Font Settings"), editor);
    gbFont->setObjectName(QStringLiteral("gbFont"));
    // The button itself shows the chosen font and colour, and ApplySettings reads the family and
    // size back from it.
    spbnFont = new QPushButton(QStringLiteral("Choose Font"), gbFont);
    spbnFont->setObjectName(QStringLiteral("spbnFont"));
    (new QVBoxLayout(gbFont))->addWidget(spbnFont);
    el->addWidget(cbKeepHistory);
    el->addWidget(rgHistoryKind);
    el->addWidget(cbSyntaxHighlight);
    el->addWidget(cbTransaction);
    el->addWidget(cbCodeCompletion);
    el->addLayout(delayRow);
    el->addWidget(cbResultTab);
    el->addWidget(cbNullAsText);
    el->addWidget(cbConfirmDelete);
    el->addWidget(gbFont);
    el->addStretch();
    pcOptions->addTab(editor, QStringLiteral("SQL Editor"));

    spbnOKAY = new QPushButton(QStringLiteral("OK"), this);
    spbnOKAY->setObjectName(QStringLiteral("spbnOKAY"));
    spbnOKAY->setDefault(true);
    spbnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    spbnCancel->setObjectName(QStringLiteral("spbnCancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(spbnOKAY);
    bottom->addWidget(spbnCancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(pcOptions);
    top->addLayout(bottom);

    // The handlers are plain member functions connected here; cbCodeCompletionClick and
    // cbKeepHistoryClick also run from DefineSettings.
    connect(spbnOKAY, &QPushButton::clicked, this, &TOptionsForm::spbnOKAYClick);
    connect(spbnCancel, &QPushButton::clicked, this, &TOptionsForm::spbnCancelClick);
    connect(spbnFont, &QPushButton::clicked, this, &TOptionsForm::spbnFontClick);
    connect(cbCodeCompletion, &QCheckBox::toggled, this, &TOptionsForm::cbCodeCompletionClick);
    connect(cbKeepHistory, &QCheckBox::toggled, this, &TOptionsForm::cbKeepHistoryClick);
    // activated fires only on a user choice, so setCurrentIndex in syncDrive does not feed back
    // into the list. Choosing a drive jumps the list to that drive's root.
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) {
        dlbOutputDir->setDirectory(DriveComboBox1->itemData(index).toString());
    });
    // Any folder change in the list, whether by activation or by DefineSettings, moves the drive
    // combo to the matching drive.
    connect(dlbOutputDir, &TDirectoryListBox::directoryChanged, this, [this] { syncDrive(); });

    // Filled last, after all connections exist, so the directory change reaches syncDrive and the
    // enabling rules apply.
    DefineSettings();
    // The dialog is at least 380 by 440 pixels, and larger when its contents need it.
    resize(sizeHint().expandedTo(QSize(380, 440)));
}

// A folder on no listed drive leaves the combo where it was.
void TOptionsForm::syncDrive() {
    const int i = DriveComboBox1->findData(driveOf(dlbOutputDir->directory()));
    if (i >= 0) DriveComboBox1->setCurrentIndex(i);
}

int TOptionsForm::historyKindIndex() const {
    // Automatic counts as the answer even when neither button is checked, so the result is only
    // ever 0 or 1.
    return rbManually->isChecked() ? 1 : 0;
}

// Any index other than 1, including out-of-range stored values, selects Automatic.
void TOptionsForm::setHistoryKindIndex(int index) {
    (index == 1 ? rbManually : rbAutomatic)->setChecked(true);
}

// The button and fontColour_ hold the pending font choice until ApplySettings copies them into the
// settings.
void TOptionsForm::setButtonFont(const QFont& font, const QColor& colour) {
    spbnFont->setFont(font);
    QPalette p = spbnFont->palette();
    p.setColor(QPalette::ButtonText, colour);
    spbnFont->setPalette(p);
    fontColour_ = colour;
}

void TOptionsForm::DefineSettings() {
    const TAppSettings& s = settings_;
    cbConfirmExit->setChecked(s.ConfirmExit);
    cbShowFields->setChecked(s.ShowFields);
    dlbOutputDir->setDirectory(s.OutputDir);
    syncDrive();
    cbKeepHistory->setChecked(s.KeepHistory);
    setHistoryKindIndex(s.HistoryKind);
    cbSyntaxHighlight->setChecked(s.SyntaxHighLight);
    cbTransaction->setChecked(s.UseTransactions);
    cbCodeCompletion->setChecked(s.CodeCompletion);
    // With code completion off, the stored delay is ignored and 1000 is shown. The spin box
    // clamps, so a stored 5000 shows as 2000 and a stored 100 as 300.
    seDelay->setValue(s.CodeCompletion ? s.CodeDelay : 1000);
    cbResultTab->setChecked(s.ResultTab);
    cbNullAsText->setChecked(s.NullAsText);
    cbConfirmDelete->setChecked(s.ConfirmDeleteRecords);
    QFont f(s.Font);
    // A size of zero or less falls back to 10 points, matching spbnFontClick.
    f.setPointSize(s.FontSize > 0 ? s.FontSize : 10);
    setButtonFont(f, s.fontColour());
    // The enabling rules hold from the start, not only on clicks.
    cbKeepHistoryClick();
    cbCodeCompletionClick();
}

// Writes only into the settings object; saving and applying to windows are left to spbnOKAYClick.
void TOptionsForm::ApplySettings() {
    TAppSettings& s = settings_;
    s.ConfirmExit = cbConfirmExit->isChecked();
    s.ShowFields = cbShowFields->isChecked();
    // The list keeps forward slashes, while the stored folder uses native separators.
    s.OutputDir = QDir::toNativeSeparators(dlbOutputDir->directory());
    s.KeepHistory = cbKeepHistory->isChecked();
    s.HistoryKind = historyKindIndex();
    s.SyntaxHighLight = cbSyntaxHighlight->isChecked();
    s.UseTransactions = cbTransaction->isChecked();
    s.CodeCompletion = cbCodeCompletion->isChecked();
    // The delay is copied whether or not completion is on. When completion was off, DefineSettings
    // showed 1000, and that value is stored unless the user changed it.
    s.CodeDelay = seDelay->value();
    s.ResultTab = cbResultTab->isChecked();
    s.NullAsText = cbNullAsText->isChecked();
    s.ConfirmDeleteRecords = cbConfirmDelete->isChecked();
    s.Font = spbnFont->font().family();
    s.FontSize = spbnFont->font().pointSize();
    // The colour comes from fontColour_, not from the button palette, in the form that colourValue
    // gives.
    s.FontColor = TAppSettings::colourValue(fontColour_);
}

// The order matters: the controls go into the settings, the settings are saved, and only then do
// the registered appliers read AppSettings(). With WA_DeleteOnClose set, close also schedules the
// dialog's deletion.
void TOptionsForm::spbnOKAYClick() {
    ApplySettings();
    SaveSettings(settings_);
    ApplySettingsToAll();
    accept();
    close();
    ApplySettingsToAll();
}

void TOptionsForm::spbnCancelClick() {
    reject();
    close();
}

void TOptionsForm::spbnFontClick() {
    // Starts from the stored font, not from what the button shows now.
    QFont f(settings_.Font);
    f.setPointSize(settings_.FontSize > 0 ? settings_.FontSize : 10);
    QColor c = settings_.fontColour();
    const FontChooser& chooser = chooserSlot();
    // An installed chooser takes precedence; the button changes only when the chooser returns
    // true.
    const bool ok = chooser ? chooser(f, c, this) : standardFontChooser(f, c, this);
    if (ok) setButtonFont(f, c);
}

// The delay label and spin box are usable only while code completion is checked.
void TOptionsForm::cbCodeCompletionClick() {
    const bool on = cbCodeCompletion->isChecked();
    laDelay->setEnabled(on);
    seDelay->setEnabled(on);
}

// The Automatic/Manually choice is usable only while history is kept.
void TOptionsForm::cbKeepHistoryClick() {
    rgHistoryKind->setEnabled(cbKeepHistory->isChecked());
}

// The dialog is created on the heap because it deletes itself on close; exec blocks until OK or
// Cancel.
bool ShowSettings(QWidget* parent) {
    auto* dlg = new TOptionsForm(AppSettings(), parent);
    // Centred over the parent, or on the screen without one.
    const QRect area = parent ? parent->frameGeometry()
                              : (dlg->screen() ? dlg->screen()->availableGeometry() : QRect());
    // Moves the dialog so its centre sits on the area's centre. With no parent and no screen the
    // area is invalid, and the position is left to the window system.
    if (area.isValid()) dlg->move(area.center() - dlg->rect().center());
    if (const auto& hook = TOptionsForm::showHook())
        QTimer::singleShot(0, dlg, [dlg, hook] { hook(*dlg); });
    return dlg->exec() == QDialog::Accepted;
}

// ---- Help ----

namespace {
// Custom document opener; when it is empty, QDesktopServices opens the file.
std::function<bool(const QString&)>& openerSlot() {
    static std::function<bool(const QString&)> opener;
    return opener;
}
} // namespace

void setDocumentOpener(std::function<bool(const QString& path)> opener) {
    openerSlot() = std::move(opener);
}

QStringList ManualSearchPaths() {
    // The HTML manual beside the program (the build tree) or installed, then the document of the
    // old name beside the program or in a share folder.
    const QString app = QCoreApplication::applicationDirPath();
    // This order is the search order FindManual uses; relative parts are resolved against the
    // program's folder.
    QStringList out{QDir(app).filePath(QStringLiteral("manual/index.html")),
                    QDir(app).filePath(QStringLiteral("../share/doc/orvistor/manual/index.html")),
                    QDir(app).filePath(kManualFile),
                    QDir(app).filePath(QStringLiteral("../share/orvistor/") + kManualFile),
                    QDir(app).filePath(QStringLiteral("../share/doc/orvistor/") + kManualFile)};
    // cleanPath folds the .. steps, so the paths read plainly in the error message.
    for (QString& p : out)
        p = QDir::cleanPath(p);
    return out;
}

// Only regular files count; a directory with a matching name is skipped.
QString FindManual() {
    for (const QString& p : ManualSearchPaths())
        if (QFileInfo(p).isFile()) return p;
    return QString();
}

bool OpenManual() {
    const QString path = FindManual();
    if (path.isEmpty()) {
        // The message names the folder of the first search path, the manual folder beside the
        // program.
        dialogs().showError(
            QStringLiteral("File ") + kManualFile +
            QStringLiteral(" not found. The user manual is not installed with "
                           "this copy of the program (looked in ") +
            QDir::toNativeSeparators(QFileInfo(ManualSearchPaths().first()).path()) +
            QStringLiteral(")."));
        return false;
    }
    const auto& opener = openerSlot();
    // A custom opener replaces the desktop's; with either one, false leads to the second error
    // message.
    const bool ok = opener ? opener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!ok)
        dialogs().showError(QStringLiteral("The user manual ") + QDir::toNativeSeparators(path) +
                            QStringLiteral(" could not be opened: no program to show it was "
                                           "found."));
    return ok;
}

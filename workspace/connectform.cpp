/*
 * Builds the connection dialog and runs it. RunConnectDialog fills the fields from the stored
 * entry for a name, optionally schedules a show hook, runs the dialog modally, and copies the
 * fields into a TConnectResult when it is accepted. In the connect group, button ids 0, 1 and 2
 * stand for Normal, SysDBA and SysOper, and connectMode maps them to TConnectMode. The charset
 * list is filled on demand: opening the combo's popup first emits dropDown, whose slot connects a
 * throwaway session and asks the server for charset names. The Change Default box enables or
 * disables the charset and date fields together.
 */
#include "workspace/connectform.h"

#include "core/dialogs.h"
#include "orv/access/query.h"
#include "orv/access/session.h"
#include "workspace/reginfo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// The signal fires before the popup opens, so the slot's synchronous refill of the items is what
// the popup shows.
void TDropDownComboBox::showPopup() {
    emit dropDown();
    QComboBox::showPopup();
}

namespace {

// A function-local static, so one hook serves every dialog and exists independently of any of
// them.
std::function<void(TConnectF&)>& hookSlot() {
    static std::function<void(TConnectF&)> hook;
    return hook;
}

QPixmap stripPicture() {
    // Drawn for each dialog: a vertical gradient with white text rotated to read from bottom to
    // top.
    QPixmap pm(56, 300);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(24, 54, 104));
    g.setColorAt(1, QColor(120, 20, 30));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 200));
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(14);
    p.setFont(f);
    // Translating to near the bottom centre before rotating by -90 degrees makes the text start 12
    // pixels above the bottom edge and run upward.
    p.translate(pm.width() / 2 + 7, pm.height() - 12);
    p.rotate(-90);
    p.drawText(0, 0, QStringLiteral("Orvistor"));
    return pm;
}

QLabel* editLabel(const QString& text, QLineEdit* edit, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(edit);
    return l;
}

// Restores the cursor on every way out.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TConnectF::TConnectF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TConnectF"));
    setWindowTitle(QStringLiteral("Connect To..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* strip = new QLabel(this);
    strip->setObjectName(QStringLiteral("imStrip"));
    strip->setPixmap(stripPicture());
    strip->setAlignment(Qt::AlignTop);

    leUserName = new QLineEdit(QStringLiteral("system"), this);
    leUserName->setObjectName(QStringLiteral("leUserName"));
    // DefaultConnectPassword reads the General key each time a dialog is built.
    lePassword = new QLineEdit(DefaultConnectPassword(), this);
    lePassword->setObjectName(QStringLiteral("lePassword"));
    lePassword->setEchoMode(QLineEdit::Password);
    leBase = new QLineEdit(QStringLiteral("baza"), this);
    leBase->setObjectName(QStringLiteral("leBase"));
    cbHome = new QComboBox(this);
    cbHome->setObjectName(QStringLiteral("cbHome"));
    cbHome->addItems({"DEFAULT", "HOME1", "HOME2", "HOME3"});
    cbHome->setCurrentIndex(0);

    auto* top = new QGridLayout;
    top->addWidget(editLabel(QStringLiteral("User Name     "), leUserName, this), 0, 0);
    top->addWidget(leUserName, 0, 1);
    top->addWidget(editLabel(QStringLiteral("Password     "), lePassword, this), 1, 0);
    top->addWidget(lePassword, 1, 1);
    top->addWidget(editLabel(QStringLiteral("Database     "), leBase, this), 2, 0);
    top->addWidget(leBase, 2, 1);
    auto* lHome = new QLabel(QStringLiteral("Home"), this);
    lHome->setBuddy(cbHome);
    top->addWidget(lHome, 3, 0);
    top->addWidget(cbHome, 3, 1);

    rgConnect = new QGroupBox(QStringLiteral("Connect as..."), this);
    rgConnect->setObjectName(QStringLiteral("rgConnect"));
    rgConnectButtons = new QButtonGroup(this);
    auto* rgLayout = new QHBoxLayout(rgConnect); // three columns
    const char* const modes[] = {"Normal", "SysDBA", "SysOper"};
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(QString::fromLatin1(modes[i]), rgConnect);
        rb->setObjectName(QStringLiteral("rb") + QString::fromLatin1(modes[i]));
        // The button id is the loop index, which connectIndex returns and connectMode maps: 0
        // Normal, 1 SysDBA, 2 SysOper.
        rgConnectButtons->addButton(rb, i);
        rgLayout->addWidget(rb);
    }

    cbChangeDefault = new QCheckBox(QStringLiteral("Change Default"), this);
    cbChangeDefault->setObjectName(QStringLiteral("cbChangeDefault"));
    cbChangeDefault->setChecked(false);

    cbCharset = new TDropDownComboBox(this);
    cbCharset->setObjectName(QStringLiteral("cbCharset"));
    cbCharset->setEditable(true);
    cbCharset->setInsertPolicy(QComboBox::NoInsert);
    lCharset = new QLabel(QStringLiteral("Charset"), this);
    lCharset->setObjectName(QStringLiteral("lCharset"));
    lCharset->setBuddy(cbCharset);
    ledDateFormat = new QLineEdit(this);
    ledDateFormat->setObjectName(QStringLiteral("ledDateFormat"));
    ledDateLang = new QLineEdit(this);
    ledDateLang->setObjectName(QStringLiteral("ledDateLang"));

    auto* extra = new QGridLayout;
    extra->addWidget(lCharset, 0, 0);
    extra->addWidget(cbCharset, 0, 1);
    auto* lDateFormat = editLabel(QStringLiteral("Date Format Mask "), ledDateFormat, this);
    auto* lDateLang = editLabel(QStringLiteral("Date Language     "), ledDateLang, this);
    extra->addWidget(lDateFormat, 1, 0);
    extra->addWidget(ledDateFormat, 1, 1);
    extra->addWidget(lDateLang, 2, 0);
    extra->addWidget(ledDateLang, 2, 1);

    sbtOkay = new QPushButton(QStringLiteral("Connect"), this);
    sbtOkay->setObjectName(QStringLiteral("sbtOkay"));
    sbtCancel = new QPushButton(QStringLiteral("Cancel"), this);
    sbtCancel->setObjectName(QStringLiteral("sbtCancel"));
    // With neither button default nor auto-default, Return presses no button by itself;
    // eventFilter handles it instead.
    for (QPushButton* b : {sbtOkay, sbtCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sbtOkay);
    buttons->addWidget(sbtCancel);

    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(rgConnect);
    right->addWidget(cbChangeDefault);
    right->addLayout(extra);
    right->addStretch();
    right->addLayout(buttons);

    auto* outer = new QHBoxLayout(this);
    outer->addWidget(strip);
    outer->addLayout(right);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Besides re-running cbChangeDefaultClick, the lambda toggles the two date labels, which are
    // locals captured by pointer rather than members.
    connect(cbChangeDefault, &QCheckBox::toggled, this, [this, lDateFormat, lDateLang] {
        cbChangeDefaultClick();
        lDateFormat->setEnabled(cbChangeDefault->isChecked());
        lDateLang->setEnabled(cbChangeDefault->isChecked());
    });
    connect(cbCharset, &TDropDownComboBox::dropDown, this, &TConnectF::cbCharsetDropDown);
    connect(sbtOkay, &QPushButton::clicked, this, &QDialog::accept);
    connect(sbtCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return or Enter in any of these fields clicks Connect. The charset combo's line edit is
    // filtered too, because keys typed into an editable combo reach that edit.
    for (QObject* o :
         std::initializer_list<QObject*>{leUserName, lePassword, leBase, cbCharset,
                                         cbCharset->lineEdit(), ledDateFormat, ledDateLang})
        o->installEventFilter(this);

    // Called once by hand because toggled does not fire for the initial unchecked state; this is
    // what starts the fields disabled.
    cbChangeDefaultClick();
    lDateFormat->setEnabled(false);
    lDateLang->setEnabled(false);
    FormCreate();

    // Centred on the screen.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void TConnectF::FormCreate() {
    // The dialog opens with SysDBA (id 1) selected.
    setConnectIndex(1);
    rgConnect->setEnabled(true);
}

int TConnectF::connectIndex() const {
    return rgConnectButtons->checkedId();
}

// An id outside 0 to 2, such as the -1 that RunConnectDialog passes for an unreadable mode, leaves
// all three buttons unchecked. Exclusivity must be off while unchecking, because an exclusive
// group will not uncheck its checked button.
void TConnectF::setConnectIndex(int index) {
    if (QAbstractButton* b = rgConnectButtons->button(index)) {
        b->setChecked(true);
        return;
    }
    // No such item: nothing selected.
    rgConnectButtons->setExclusive(false);
    for (QAbstractButton* b : rgConnectButtons->buttons())
        b->setChecked(false);
    rgConnectButtons->setExclusive(true);
}

TConnectMode TConnectF::connectMode() const {
    // With no button checked, checkedId returns -1, which falls to cmNormal.
    switch (connectIndex()) {
    case 1:
        return cmSysDBA;
    case 2:
        return cmSysOper;
    default:
        return cmNormal;
    }
}

void TConnectF::cbChangeDefaultClick() {
    const bool on = cbChangeDefault->isChecked();
    lCharset->setEnabled(on);
    cbCharset->setEnabled(on);
    ledDateFormat->setEnabled(on);
    ledDateLang->setEnabled(on);
}

bool TConnectF::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // click() emits clicked, so Return acts as Connect through accept, and returning true
            // consumes the key.
            sbtOkay->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TConnectF::cbCharsetDropDown() {
    // Without a user name or a database, no connection is tried and the list stays as it was.
    if (leUserName->text().isEmpty() || leBase->text().isEmpty()) return;
    QStringList names;
    try {
        // Declared inside the try so that the cursor is restored during unwinding, before the
        // error dialog shows.
        BusyCursor busy;
        orv::access::Session session;
        session.setUserName(leUserName->text());
        session.setPassword(lePassword->text());
        session.setServer(leBase->text());
        session.setConnectMode(connectMode());
        // The home is always ohDefault here, whatever the Home box shows.
        session.setHome(ohDefault);
        session.connect();
        orv::access::Query query(&session);
        query.setSql(QStringLiteral("select nls_charset_name(:aa) from dual"));
        // Ids 0 to 100 are asked one at a time, and any id whose result is blank is skipped.
        for (int aa = 0; aa <= 100; ++aa) {
            query.setParam(QStringLiteral("aa"), aa);
            query.open();
            if (!query.eof()) {
                const QString name = query.asString(0);
                if (!name.trimmed().isEmpty()) names << name;
            }
            query.close();
        }
    } catch (const orv::access::DatabaseError& e) {
        // On an error the combo keeps both its items and its text.
        dialogs().showError(e.message());
        return;
    }
    names.sort();
    // The typed text is saved first because clear() also empties the edit text; it is put back
    // afterwards.
    const QString text = cbCharset->currentText();
    cbCharset->clear();
    cbCharset->addItems(names);
    cbCharset->setEditText(text);
}

void TConnectF::setShowHook(std::function<void(TConnectF&)> hook) {
    // Stored for every later RunConnectDialog; an empty function means no hook runs.
    hookSlot() = std::move(hook);
}

const std::function<void(TConnectF&)>& TConnectF::showHook() {
    return hookSlot();
}

TConnectResult RunConnectDialog(bool registerMode, const QString& name, QWidget* parent) {
    TConnectResult result;
    // Created on the heap and watched by a QPointer, because exec runs an event loop during which
    // the dialog could be deleted. Results are read only while the guard still holds it.
    auto* dlg = new TConnectF(parent);
    QPointer<TConnectF> guard(dlg);
    const QStringList info = ReadRegInfo(name);
    // An empty list leaves the constructor's starting texts and choices in place.
    if (!info.isEmpty()) {
        dlg->leUserName->setText(info[riUserName]);
        dlg->lePassword->setText(info[riPassword]);
        bool ok = false;
        const int mode = info[riMode].toInt(&ok);
        // A mode that does not parse as a number leaves no connect button checked.
        dlg->setConnectIndex(ok ? mode : -1);
        dlg->cbCharset->setEditText(info[riCharset]);
        dlg->ledDateFormat->setText(info[riDateFormat]);
        dlg->ledDateLang->setText(info[riDateLanguage]);
        const int home = info[riHome].toInt(&ok);
        // An unreadable home number opens on DEFAULT rather than on no choice at all.
        dlg->cbHome->setCurrentIndex(ok && home >= 0 && home < dlg->cbHome->count() ? home : 0);
    }
    // The database field always shows the name passed in, and the user can edit it only when
    // registering.
    dlg->leBase->setText(name);
    dlg->sbtOkay->setText(registerMode ? QStringLiteral("Register") : QStringLiteral("Connect"));
    dlg->leBase->setEnabled(registerMode);

    if (const auto& hook = TConnectF::showHook())
        QTimer::singleShot(0, dlg, [dlg, hook] { hook(*dlg); });
    const int code = dlg->exec();
    if (guard && code == QDialog::Accepted) {
        result.ok = true;
        result.userName = dlg->leUserName->text();
        result.password = dlg->lePassword->text();
        result.database = dlg->leBase->text();
        result.joinConnectString();
        result.connectMode = dlg->connectMode();
        result.charset = dlg->cbCharset->currentText();
        result.dateFormat = dlg->ledDateFormat->text();
        result.dateLanguage = dlg->ledDateLang->text();
        // homeChoice is the combo index: 0 for DEFAULT, 1 to 3 for HOME1 to HOME3.
        result.homeChoice = dlg->cbHome->currentIndex();
    }
    // Deleting through the guard does nothing when the dialog is already gone, since the guard is
    // then null.
    delete guard.data();
    return result;
}

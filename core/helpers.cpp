#include "core/helpers.h"

#include "core/dialogs.h"
#include "core/images.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QPixmap animationPicture(TPleaseWaitAnimation animation) {
    // A still stand-in for the system animations: a magnifier, a screen or two sheets.
    QPixmap pm(48, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 2));
    switch (animation) {
    case TPleaseWaitAnimation::FindFile:
        p.drawEllipse(QRect(10, 4, 16, 16));
        p.drawLine(24, 18, 34, 28);
        break;
    case TPleaseWaitAnimation::FindComputer:
        p.drawRect(QRect(10, 4, 26, 18));
        p.drawLine(23, 22, 23, 27);
        p.drawLine(16, 28, 30, 28);
        break;
    case TPleaseWaitAnimation::CopyFiles:
        p.drawRect(QRect(6, 6, 14, 18));
        p.drawRect(QRect(28, 6, 14, 18));
        p.drawLine(21, 15, 27, 15);
        break;
    }
    return pm;
}

QString rememberedFindText;
} // namespace

// ---- Please wait ----

TfPleaseWait::TfPleaseWait(const QString& note, TPleaseWaitAnimation animation)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TfPleaseWait"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    lNote = new QLabel(note, this);
    lNote->setObjectName(QStringLiteral("lNote"));
    QFont f = lNote->font();
    f.setBold(true);
    lNote->setFont(f);
    lNote->setAlignment(Qt::AlignCenter);
    Anime = new QLabel(this);
    Anime->setObjectName(QStringLiteral("Anime"));
    Anime->setPixmap(animationPicture(animation));
    Anime->setAlignment(Qt::AlignCenter);
    layout->addWidget(lNote);
    layout->addWidget(Anime);
    setFrameless();
}

void TfPleaseWait::setFrameless() {
    setAutoFillBackground(true);
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfPleaseWait* ShowPleaseWait(const QString& note, TPleaseWaitAnimation animation) {
    auto* w = new TfPleaseWait(note, animation);
    w->show();
    w->raise();
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Fires only when the event loop runs again, that is once the long step is over.
    QTimer::singleShot(0, w, &QWidget::close);
    return w;
}

// ---- Command viewer ----

TCheckCommandF::TCheckCommandF(const QString& command, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TCheckCommandF"));
    setWindowTitle(QStringLiteral("Command Viewer"));
    auto* layout = new QVBoxLayout(this);
    reCommand = new QTextEdit(this);
    reCommand->setObjectName(QStringLiteral("reCommand"));
    reCommand->setAcceptRichText(false);
    reCommand->setPlainText(command);
    layout->addWidget(reCommand);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btLaunch = new QPushButton(QStringLiteral("Launch"), this);
    btLaunch->setObjectName(QStringLiteral("btLaunch"));
    btLaunch->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btLaunch);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btLaunch, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 320);
}

TCheckCommand CheckCommand(const QString& command) {
    TCheckCommandF dialog(command, QApplication::activeWindow());
    TCheckCommand result;
    result.ModalResult = dialog.exec();
    result.Command = dialog.reCommand->toPlainText();
    return result;
}

// ---- Lists ----

QString ListFindText() {
    return rememberedFindText;
}
void SetListFindText(const QString& text) {
    rememberedFindText = text;
}

namespace {
int selectedRow(QTreeWidget* list) {
    QTreeWidgetItem* current = list->currentItem();
    if (current && current->isSelected()) return list->indexOfTopLevelItem(current);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected()) return i;
    return -1;
}

void findFromNext(QTreeWidget* list, const QString& text) {
    if (text.isEmpty()) return;
    const int start = selectedRow(list) + 1;
    for (int i = start; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0).contains(text, Qt::CaseSensitive)) {
            list->clearSelection();
            list->setCurrentItem(item);
            item->setSelected(true);
            list->scrollToItem(item);
            list->setFocus();
            return;
        }
    }
}
} // namespace

bool ListFindKeyDown(QTreeWidget* list, int key, Qt::KeyboardModifiers shift) {
    if (!list) return false;
    if (key == Qt::Key_F && shift.testFlag(Qt::ControlModifier)) {
        if (list->topLevelItemCount() == 0) return true;
        const QString column = list->headerItem() ? list->headerItem()->text(0) : QString();
        QString text;
        if (dialogs().askText(QStringLiteral("Find "),
                              QStringLiteral("Find ") + column.toLower() + QStringLiteral(":"),
                              text)) {
            rememberedFindText = text;
            findFromNext(list, text);
        }
        return true;
    }
    if (key == Qt::Key_F3) {
        findFromNext(list, rememberedFindText);
        return true;
    }
    return false;
}

namespace {
class ListFindFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        return ListFindKeyDown(qobject_cast<QTreeWidget*>(watched), key->key(), key->modifiers());
    }
};
} // namespace

void InstallListFind(QTreeWidget* list) {
    if (list) list->installEventFilter(new ListFindFilter(list));
}

void ToggleYesNo(QTreeWidget* list) {
    if (!list) return;
    const int row = selectedRow(list);
    if (row < 0) return;
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (item->text(0) == QLatin1String("YES")) {
        item->setText(0, QStringLiteral("NO"));
        SetItemImage(item, 7);
    } else {
        item->setText(0, QStringLiteral("YES"));
        SetItemImage(item, 6);
    }
}

void FillList(QTreeWidget* list, const QStringList& lines, int image) {
    if (!list) return;
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(lines.size());
    for (const QString& line : lines) {
        auto* item = new QTreeWidgetItem(QStringList{line});
        SetItemImage(item, image);
        items.append(item);
    }
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

#include "core/widgetdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QWidget* parentWindow() {
    return QApplication::activeWindow();
}

// Every box is titled the same way: its own caption, else the program's name.
QString boxTitle(const QString& caption) {
    return caption.trimmed().isEmpty() ? QStringLiteral("Zelqor Orvistor for Oracle") : caption;
}

QMessageBox::Icon boxIcon(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::Error:
        return QMessageBox::Critical;
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}
} // namespace

bool WidgetDialogs::askYesNo(const QString& text, const QString& caption, Icon icon) {
    QMessageBox box(boxIcon(icon), boxTitle(caption), text, QMessageBox::Yes | QMessageBox::No,
                    parentWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void WidgetDialogs::inform(const QString& text, const QString& caption) {
    QMessageBox::information(parentWindow(), boxTitle(caption), text);
}

void WidgetDialogs::about(const QString& text, const QString& caption) {
    // The toolkit's about box shows the application's window icon beside the text.
    QMessageBox::about(parentWindow(), boxTitle(caption), text);
}

void WidgetDialogs::showError(const QString& text) {
    QMessageBox::critical(parentWindow(), boxTitle(QString()), text);
}

bool WidgetDialogs::askText(const QString& caption, const QString& prompt, QString& value) {
    bool ok = false;
    QString entered =
        QInputDialog::getText(parentWindow(), boxTitle(caption), prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = entered;
    return ok;
}

QString WidgetDialogs::pickOpenFile(const QString& caption, const QString& filter,
                                    const QString& start) {
    return QFileDialog::getOpenFileName(parentWindow(), caption, start, filter);
}

QString WidgetDialogs::pickSaveFile(const QString& caption, const QString& filter,
                                    const QString& start) {
    return QFileDialog::getSaveFileName(parentWindow(), caption, start, filter);
}

#include "core/widgetdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QWidget* parentWindow() {
    return QApplication::activeWindow();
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
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No,
                    parentWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void WidgetDialogs::inform(const QString& text, const QString& caption) {
    QMessageBox::information(
        parentWindow(), caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text);
}

void WidgetDialogs::showError(const QString& text) {
    QMessageBox::critical(parentWindow(), QApplication::applicationDisplayName(), text);
}

bool WidgetDialogs::askText(const QString& caption, const QString& prompt, QString& value) {
    bool ok = false;
    QString entered =
        QInputDialog::getText(parentWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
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

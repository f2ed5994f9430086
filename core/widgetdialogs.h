// The dialogs service on the toolkit's message, input and file boxes.
#pragma once

#include "core/dialogs.h"

class WidgetDialogs : public Dialogs {
public:
    bool askYesNo(const QString& text, const QString& caption, Icon icon = Icon::Warning) override;
    void inform(const QString& text, const QString& caption = QString()) override;
    void about(const QString& text, const QString& caption) override;
    void showError(const QString& text) override;
    bool askText(const QString& caption, const QString& prompt, QString& value) override;
    QString pickOpenFile(const QString& caption, const QString& filter,
                         const QString& start = QString()) override;
    QString pickSaveFile(const QString& caption, const QString& filter,
                         const QString& start = QString()) override;
};

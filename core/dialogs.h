// The dialogs service: every question, message, input box and file picker of the program goes
// through one injectable object, so tests can answer them from a script and read what was shown,
// and code without widgets (the managers, the statement runner) can still ask and report.
#pragma once

#include <QString>

class Dialogs {
public:
    enum class Icon { Warning, Question, Error, Information };

    virtual ~Dialogs();

    // Yes and No buttons; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& caption,
                          Icon icon = Icon::Warning) = 0;
    virtual void inform(const QString& text, const QString& caption = QString()) = 0;
    // The About box: a message with the application's picture where there is one.
    virtual void about(const QString& text, const QString& caption) { inform(text, caption); }
    // The application's standard error box.
    virtual void showError(const QString& text) = 0;
    // A one-line input box; value is the initial text and, when confirmed, the entered one.
    virtual bool askText(const QString& caption, const QString& prompt, QString& value) = 0;
    // Empty text when the user cancels.
    virtual QString pickOpenFile(const QString& caption, const QString& filter,
                                 const QString& start = QString()) = 0;
    virtual QString pickSaveFile(const QString& caption, const QString& filter,
                                 const QString& start = QString()) = 0;
};

// The installed service. With none installed, messages and errors go to standard error and every
// question is declined: nothing here needs widgets, so the program installs its widget service
// (core/widgetdialogs.h) at start and tests install a scripted one.
Dialogs& dialogs();
// Not owned; nullptr returns to standard error.
void setDialogs(Dialogs* service);
// The installed service, nullptr when none.
Dialogs* installedDialogs();

// A dialogs service for tests: answers from scripted queues and records everything shown.
// A question without a scripted answer fails the running test.
#pragma once

#include "core/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <optional>

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { YesNo, Inform, Error, AskText, OpenFile, SaveFile };
    struct Shown {
        Kind kind;
        QString caption;
        QString text; // the question, message or prompt
        Icon icon = Icon::Information;
    };

    // Installs itself as the program's dialogs service; the destructor puts back the previous one.
    explicit ScriptedDialogs(bool install = true);
    ~ScriptedDialogs() override;

    void answerYesNo(bool yes);
    void answerText(const QString& text); // confirms the input box with that text
    void cancelText();                    // cancels the next input box
    void answerFile(const QString& path); // empty: cancel

    bool askYesNo(const QString& text, const QString& caption, Icon icon = Icon::Warning) override;
    void inform(const QString& text, const QString& caption = QString()) override;
    void showError(const QString& text) override;
    bool askText(const QString& caption, const QString& prompt, QString& value) override;
    QString pickOpenFile(const QString& caption, const QString& filter,
                         const QString& start = QString()) override;
    QString pickSaveFile(const QString& caption, const QString& filter,
                         const QString& start = QString()) override;

    const QList<Shown>& shown() const { return shown_; }
    QList<Shown> shown(Kind kind) const;
    QStringList errors() const;   // texts of the error boxes, in order
    QStringList messages() const; // texts of the information boxes, in order
    int unanswered() const { return unanswered_; }
    bool allAnswersUsed() const;
    void clear(); // forgets what was shown and every unused answer

private:
    bool installed_;
    Dialogs* previous_ = nullptr;
    QList<Shown> shown_;
    QQueue<bool> yesNo_;
    QQueue<std::optional<QString>> texts_;
    QQueue<QString> files_;
    int unanswered_ = 0;
    void unanswered(const char* what, const QString& text);
};

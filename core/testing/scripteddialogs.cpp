#include "core/testing/scripteddialogs.h"

#include <QTest>
#include <QtDebug>

ScriptedDialogs::ScriptedDialogs(bool install) : installed_(install) {
    if (installed_) {
        previous_ = installedDialogs();
        setDialogs(this);
    }
}

ScriptedDialogs::~ScriptedDialogs() {
    if (installed_ && installedDialogs() == this) setDialogs(previous_);
}

void ScriptedDialogs::answerYesNo(bool yes) {
    yesNo_.enqueue(yes);
}
void ScriptedDialogs::answerText(const QString& text) {
    texts_.enqueue(text);
}
void ScriptedDialogs::cancelText() {
    texts_.enqueue(std::nullopt);
}
void ScriptedDialogs::answerFile(const QString& path) {
    files_.enqueue(path);
}

void ScriptedDialogs::unanswered(const char* what, const QString& text) {
    ++unanswered_;
    const QByteArray message =
        QByteArray("ScriptedDialogs: no scripted answer for ") + what + ": " + text.toUtf8();
    qWarning("%s", message.constData());
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

bool ScriptedDialogs::askYesNo(const QString& text, const QString& caption, Icon icon) {
    shown_.append({Kind::YesNo, caption, text, icon});
    if (yesNo_.isEmpty()) {
        unanswered("a yes/no question", text);
        return false;
    }
    return yesNo_.dequeue();
}

void ScriptedDialogs::inform(const QString& text, const QString& caption) {
    shown_.append({Kind::Inform, caption, text, Icon::Information});
}

void ScriptedDialogs::showError(const QString& text) {
    shown_.append({Kind::Error, QString(), text, Icon::Error});
}

bool ScriptedDialogs::askText(const QString& caption, const QString& prompt, QString& value) {
    shown_.append({Kind::AskText, caption, prompt, Icon::Question});
    if (texts_.isEmpty()) {
        unanswered("an input box", prompt);
        return false;
    }
    std::optional<QString> answer = texts_.dequeue();
    if (!answer) return false;
    value = *answer;
    return true;
}

QString ScriptedDialogs::pickOpenFile(const QString& caption, const QString&, const QString&) {
    shown_.append({Kind::OpenFile, caption, QString(), Icon::Question});
    if (files_.isEmpty()) {
        unanswered("a file to open", caption);
        return QString();
    }
    return files_.dequeue();
}

QString ScriptedDialogs::pickSaveFile(const QString& caption, const QString&, const QString&) {
    shown_.append({Kind::SaveFile, caption, QString(), Icon::Question});
    if (files_.isEmpty()) {
        unanswered("a file to save", caption);
        return QString();
    }
    return files_.dequeue();
}

QList<ScriptedDialogs::Shown> ScriptedDialogs::shown(Kind kind) const {
    QList<Shown> out;
    for (const Shown& s : shown_)
        if (s.kind == kind) out.append(s);
    return out;
}

QStringList ScriptedDialogs::errors() const {
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == Kind::Error) out.append(s.text);
    return out;
}

QStringList ScriptedDialogs::messages() const {
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == Kind::Inform) out.append(s.text);
    return out;
}

bool ScriptedDialogs::allAnswersUsed() const {
    return yesNo_.isEmpty() && texts_.isEmpty() && files_.isEmpty();
}

void ScriptedDialogs::clear() {
    shown_.clear();
    yesNo_.clear();
    texts_.clear();
    files_.clear();
    unanswered_ = 0;
}

#include "core/dialogs.h"

#include <cstdio>

Dialogs::~Dialogs() = default;

namespace {
Dialogs* installed = nullptr;

// The service when none is installed: what would be shown goes to standard error, and every
// question is answered with No or Cancel, so nothing runs on an unanswered question.
class ConsoleDialogs : public Dialogs {
public:
    bool askYesNo(const QString& text, const QString&, Icon) override {
        print(text);
        return false;
    }
    void inform(const QString& text, const QString&) override { print(text); }
    void showError(const QString& text) override { print(text); }
    bool askText(const QString&, const QString&, QString&) override { return false; }
    QString pickOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString pickSaveFile(const QString&, const QString&, const QString&) override { return {}; }

private:
    static void print(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};
} // namespace

Dialogs& dialogs() {
    static ConsoleDialogs console;
    return installed ? *installed : console;
}

void setDialogs(Dialogs* service) {
    installed = service;
}

Dialogs* installedDialogs() {
    return installed;
}

// The dialogs service of a benchmark: messages and errors go to standard error, errors are
// counted, nobody answers questions.
#pragma once

#include "core/dialogs.h"

#include <cstdio>

class ConsoleDialogs : public Dialogs {
public:
    bool askYesNo(const QString&, const QString&, Icon) override { return false; }
    void inform(const QString& text, const QString&) override { print(text); }
    void showError(const QString& text) override {
        print(text);
        ++errors;
    }
    bool askText(const QString&, const QString&, QString&) override { return false; }
    QString pickOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString pickSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    int errors = 0;

private:
    static void print(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

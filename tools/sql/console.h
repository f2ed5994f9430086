// Where the runner's output goes: standard output or error (unless SET TERMOUT OFF) and, while
// SPOOL is on, a file that receives everything shown.
#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>
#include <memory>

namespace orv::tools {

class Console {
public:
    enum class Channel {
        Result,  // query rows and their headings
        Message, // outcomes, errors, prompts: standard error in CSV mode
        Note,    // SP2- messages: always standard error
    };

    Console(QTextStream& out, QTextStream& err, bool csv);

    void write(Channel channel, const QString& text);
    // Prompts for input show even with TERMOUT OFF.
    void prompt(const QString& text);
    void flush();

    void setTermout(bool on) { termout_ = on; }
    void setTrimSpool(bool on) { trimSpool_ = on; }

    // SPOOL file [CRE[ATE]|REP[LACE]|APP[END]]: false with *error set when it cannot be opened.
    bool spool(const QString& path, bool append, QString* error);
    void spoolOff();
    bool spooling() const { return spool_ != nullptr; }
    QString spoolName() const { return spool_ ? spool_->fileName() : QString(); }

private:
    void toSpool(const QString& text);

    QTextStream& out_;
    QTextStream& err_;
    bool csv_;
    bool termout_ = true;
    bool trimSpool_ = false;
    std::unique_ptr<QFile> spool_;
    std::unique_ptr<QTextStream> spoolStream_;
};

} // namespace orv::tools

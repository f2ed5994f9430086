#include "datamove/exportwriter.h"

#include "datamove/exportformat.h"

#include <QElapsedTimer>

#include <algorithm>

namespace orv::datamove {

TExportWriter::TExportWriter(TExportSource& source, QIODevice& out, TExportOptions options)
    : source_(source), out_(out), options_(std::move(options)) {
    source_.start();
    fields_ = SelectedFields(source_.fieldNames(), options_.withRowid);
    buffer_.reserve((1 << 20) + (1 << 16));
    quoteBytes_ = FileBytes(options_.quote);
    delimiterBytes_ = FileBytes(options_.delimiter);
    closeBytes_ = quoteBytes_ + delimiterBytes_;
    // The code page is asked by what it makes of a sample, whatever its name.
    utf8_ = QByteArray(QStringEncoder(QStringConverter::System)
                           .encode(QStringLiteral("\u00e9\u20ac"))) ==
            QByteArray("\xc3\xa9\xe2\x82\xac");
}

bool TExportWriter::writeSlice() {
    if (done_ || failed_) return false;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    buffer_.resize(0);
    for (int n = 0; n < options_.sliceRows; ++n) {
        if (!source_.nextRow(values_)) {
            done_ = true;
            more = false;
            break;
        }
        appendRow();
        ++rows_;
        if (buffer_.size() >= (1 << 20) && !flush()) return false;
        // A slow fetch or wide rows still give the window its turn.
        if ((n & 63) == 63 && clock.elapsed() > options_.sliceMillis) break;
    }
    return flush() && more;
}

// Values that need no escaping go straight into the file form; the others through the line
// functions, so both paths write the same bytes.
void TExportWriter::appendRow() {
    const QString& quote = options_.quote;
    const QString& delimiter = options_.delimiter;
    for (int i : std::as_const(fields_)) {
        if (utf8_) {
            const QByteArrayView value = values_.value(i);
            // Quote and delimiter in UTF-8 are found in the value's bytes as they are.
            const bool escape =
                options_.loader
                    ? value.contains('"') || value.contains('\n') || value.contains('\r') ||
                          (!delimiterBytes_.isEmpty() && value.contains(delimiterBytes_))
                    : !quoteBytes_.isEmpty() && value.contains(quoteBytes_);
            if (!escape) {
                if (!options_.loader) buffer_ += quoteBytes_;
                buffer_ += value;
                buffer_ += options_.loader ? delimiterBytes_ : closeBytes_;
                continue;
            }
        }
        const QString value = values_.string(i);
        if (options_.loader ? LoaderNeedsEnclosing(value, delimiter)
                            : !quote.isEmpty() && value.contains(quote)) {
            line_.clear();
            if (options_.loader)
                AppendLoaderValue(line_, value, delimiter);
            else
                AppendTextValue(line_, value, quote, delimiter);
            appendEncoded(line_, true);
        } else {
            appendEncoded(value, false);
        }
    }
    buffer_ += kLineEnd;
}

// A value in the file's code page; whole when it already carries its quotes and delimiter.
void TExportWriter::appendEncoded(const QString& value, bool whole) {
    static const QByteArray none;
    const QByteArray& open = whole || options_.loader ? none : quoteBytes_;
    const QByteArray& close = whole ? none : options_.loader ? delimiterBytes_ : closeBytes_;
    // One growth per value: the room it may take, then the size it took.
    const qsizetype at = buffer_.size();
    buffer_.resize(at + open.size() + encoder_.requiredSpace(value.size()) + close.size());
    char* p = buffer_.data() + at;
    p = std::copy(open.cbegin(), open.cend(), p);
    p = encoder_.appendToBuffer(p, value);
    p = std::copy(close.cbegin(), close.cend(), p);
    buffer_.resize(p - buffer_.constData());
}

bool TExportWriter::flush() {
    if (!buffer_.isEmpty() && out_.write(buffer_) != buffer_.size()) failed_ = true;
    buffer_.resize(0);
    return !failed_;
}

} // namespace orv::datamove

#include "datamove/exportwriter.h"

#include "datamove/exportformat.h"

#include <QElapsedTimer>

namespace orv::datamove {

TExportWriter::TExportWriter(TExportSource& source, QIODevice& out, TExportOptions options)
    : source_(source), out_(out), options_(std::move(options)) {
    source_.start();
    fields_ = SelectedFields(source_.fieldNames(), options_.withRowid);
    buffer_.reserve((1 << 20) + (1 << 16));
    quoteBytes_ = FileBytes(options_.quote);
    delimiterBytes_ = FileBytes(options_.delimiter);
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

void TExportWriter::appendEncoded(const QString& text) {
    const qsizetype at = buffer_.size();
    buffer_.resize(at + encoder_.requiredSpace(text.size()));
    char* end = encoder_.appendToBuffer(buffer_.data() + at, text);
    buffer_.resize(end - buffer_.constData());
}

// Values that need no escaping go straight into the file form; the others through the line
// functions, so both paths write the same bytes.
void TExportWriter::appendRow() {
    const QString& quote = options_.quote;
    const QString& delimiter = options_.delimiter;
    for (int i : std::as_const(fields_)) {
        const QString& v = values_[i];
        if (options_.loader) {
            if (LoaderNeedsEnclosing(v, delimiter)) {
                line_.clear();
                AppendLoaderValue(line_, v, delimiter);
                appendEncoded(line_);
            } else {
                appendEncoded(v);
                buffer_ += delimiterBytes_;
            }
        } else if (!quote.isEmpty() && v.contains(quote)) {
            line_.clear();
            AppendTextValue(line_, v, quote, delimiter);
            appendEncoded(line_);
        } else {
            buffer_ += quoteBytes_;
            appendEncoded(v);
            buffer_ += quoteBytes_;
            buffer_ += delimiterBytes_;
        }
    }
    buffer_ += kLineEnd;
}

bool TExportWriter::flush() {
    if (!buffer_.isEmpty() && out_.write(buffer_) != buffer_.size()) failed_ = true;
    buffer_.resize(0);
    return !failed_;
}

} // namespace orv::datamove

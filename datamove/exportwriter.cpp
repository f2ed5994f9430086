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
        const QString* value = &values_[i];
        bool whole = false; // the text already carries its quotes and delimiter
        if (options_.loader ? LoaderNeedsEnclosing(*value, delimiter)
                            : !quote.isEmpty() && value->contains(quote)) {
            line_.clear();
            if (options_.loader)
                AppendLoaderValue(line_, *value, delimiter);
            else
                AppendTextValue(line_, *value, quote, delimiter);
            value = &line_;
            whole = true;
        }
        static const QByteArray none;
        const QByteArray& open = whole || options_.loader ? none : quoteBytes_;
        const QByteArray& close = whole ? none : options_.loader ? delimiterBytes_ : closeBytes_;
        // One growth per value: the room it may take, then the size it took.
        const qsizetype at = buffer_.size();
        buffer_.resize(at + open.size() + encoder_.requiredSpace(value->size()) + close.size());
        char* p = buffer_.data() + at;
        p = std::copy(open.cbegin(), open.cend(), p);
        p = encoder_.appendToBuffer(p, *value);
        p = std::copy(close.cbegin(), close.cend(), p);
        buffer_.resize(p - buffer_.constData());
    }
    buffer_ += kLineEnd;
}

bool TExportWriter::flush() {
    if (!buffer_.isEmpty() && out_.write(buffer_) != buffer_.size()) failed_ = true;
    buffer_.resize(0);
    return !failed_;
}

} // namespace orv::datamove

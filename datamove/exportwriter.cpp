#include "datamove/exportwriter.h"

#include "datamove/exportformat.h"

#include <QElapsedTimer>

namespace orv::datamove {

TExportWriter::TExportWriter(TExportSource& source, QIODevice& out, TExportOptions options)
    : source_(source), out_(out), options_(std::move(options)) {
    source_.start();
    fields_ = SelectedFields(source_.fieldNames(), options_.withRowid);
    buffer_.reserve((1 << 20) + (1 << 16));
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
        line_.clear();
        for (int i : std::as_const(fields_)) {
            if (options_.loader)
                AppendLoaderValue(line_, values_[i], options_.delimiter);
            else
                AppendTextValue(line_, values_[i], options_.quote, options_.delimiter);
        }
        line_ += QLatin1String(kLineEnd);
        AppendFileBytes(encoder_, buffer_, line_);
        ++rows_;
        if (buffer_.size() >= (1 << 20) && !flush()) return false;
        // A slow fetch or wide rows still give the window its turn.
        if ((n & 63) == 63 && clock.elapsed() > options_.sliceMillis) break;
    }
    return flush() && more;
}

bool TExportWriter::flush() {
    if (!buffer_.isEmpty() && out_.write(buffer_) != buffer_.size()) failed_ = true;
    buffer_.resize(0);
    return !failed_;
}

} // namespace orv::datamove

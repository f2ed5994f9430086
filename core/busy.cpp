#include "core/busy.h"

namespace {
BusyIndicator* installed = nullptr;
}

BusyIndicator::~BusyIndicator() = default;

void setBusyIndicator(BusyIndicator* indicator) {
    installed = indicator;
}

BusyIndicator* busyIndicator() {
    return installed;
}

BusyScope::BusyScope() : indicator_(installed) {
    if (indicator_) indicator_->begin();
}

BusyScope::~BusyScope() {
    if (indicator_) indicator_->end();
}

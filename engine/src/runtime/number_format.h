// Number format models of TO_CHAR and TO_NUMBER: 9 0 , . G D $ B FM MI S PR EEEE L C U V X RN
// TM, and the NLS parameters a call may give as its third argument.
#pragma once

#include "runtime/decimal.h"

#include <string>

namespace orv::engine {

// What D, G, L, C and U print (AMERICA's defaults).
struct NumberNls {
    std::string decimal = ".";
    std::string group = ",";
    std::string currency = "$";
    std::string isoCurrency = "USD";
    std::string dualCurrency = "$";
};

// 'NLS_NUMERIC_CHARACTERS = ''dg'' NLS_CURRENCY = ''text'' NLS_ISO_CURRENCY = territory':
// ORA-12702 for anything else.
NumberNls numberNls(const std::string& params);

// TO_CHAR(n, model): ORA-01481 for an invalid model; '#' of the model's width when the value
// does not fit. An empty result stands for NULL.
std::string formatNumber(const Decimal& v, const std::string& model, const NumberNls& nls = {});

// TO_NUMBER(text, model): ORA-01722 when the text does not match the model.
Decimal parseNumber(const std::string& text, const std::string& model, const NumberNls& nls = {});

} // namespace orv::engine

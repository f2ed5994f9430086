// SQRT, EXP, LN, LOG and POWER with a fractional exponent on exact decimals: computed on a
// fixed point of 63 decimals, then rounded to NUMBER's precision as every result is.
#pragma once

#include "runtime/decimal.h"

namespace orv::engine {

Decimal decimalSqrt(const Decimal& x);                         // ORA-01428 below zero
Decimal decimalExp(const Decimal& x);                          // ORA-01426 past 1E126
Decimal decimalLn(const Decimal& x);                           // ORA-01428 at zero and below
Decimal decimalLog(const Decimal& base, const Decimal& x);     // ORA-01428 out of the domain
Decimal decimalPower(const Decimal& x, const Decimal& y);      // y whole or not

} // namespace orv::engine

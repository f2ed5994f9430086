// SQRT, EXP, LN, LOG, POWER with a fractional exponent and the trigonometric and hyperbolic
// functions on exact decimals: computed on a
// fixed point of 63 decimals, then rounded to NUMBER's precision as every result is.
#pragma once

#include "runtime/decimal.h"

namespace orv::engine {

Decimal decimalSqrt(const Decimal& x);                         // ORA-01428 below zero
Decimal decimalExp(const Decimal& x);                          // ORA-01426 past 1E126
Decimal decimalLn(const Decimal& x);                           // ORA-01428 at zero and below
Decimal decimalLog(const Decimal& base, const Decimal& x);     // ORA-01428 out of the domain
Decimal decimalPower(const Decimal& x, const Decimal& y);      // y whole or not
// In radians; past 1E15 the circular ones are a double's. ORA-01428 outside [-1, 1] for ASIN and
// ACOS; ATAN2(0, 0) is 0.
Decimal decimalSin(const Decimal& x);
Decimal decimalCos(const Decimal& x);
Decimal decimalTan(const Decimal& x);
Decimal decimalAsin(const Decimal& x);
Decimal decimalAcos(const Decimal& x);
Decimal decimalAtan(const Decimal& x);
Decimal decimalAtan2(const Decimal& y, const Decimal& x);
Decimal decimalSinh(const Decimal& x);
Decimal decimalCosh(const Decimal& x);
Decimal decimalTanh(const Decimal& x);

} // namespace orv::engine

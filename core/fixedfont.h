#pragma once

#include <QFont>
#include <QString>

// A font whose glyphs really all have one width. Family names are not trusted: fontconfig maps
// "Courier New" to whatever it likes (a PostScript clone, a proportional fallback), so each
// candidate is measured as it will be drawn.
bool IsFixedPitch(const QFont& font);
// The preferred family when it draws fixed-pitch, else the first fixed-pitch one of the usual
// monospace families, else the system's fixed font.
QFont FixedPitchFont(const QString& preferred, int pointSize, bool bold = false);

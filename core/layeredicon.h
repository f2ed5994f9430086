// An icon drawn from SVG glyphs stacked in a 16-unit square: a full-size glyph, optionally a
// smaller one on top (an object in a folder, a state badge). Painted afresh at each size asked
// for, so it stays sharp at any scale; the disabled look is drawn faded.
#pragma once

#include <QIcon>
#include <QList>
#include <QRectF>
#include <QString>

struct IconLayer {
    QString glyph;   // resource path of the SVG file
    QRectF place;    // where it goes, in units of a 16 x 16 square
};

QIcon LayeredIcon(const QList<IconLayer>& layers);

#include "core/layeredicon.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// One renderer per glyph for the whole program: the glyphs are few and never change.
QSvgRenderer* renderer(const QString& glyph) {
    static QHash<QString, QSvgRenderer*> renderers;
    auto it = renderers.find(glyph);
    if (it == renderers.end()) it = renderers.insert(glyph, new QSvgRenderer(glyph));
    return *it;
}

class LayeredEngine final : public QIconEngine {
public:
    explicit LayeredEngine(QList<IconLayer> layers) : layers_(std::move(layers)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal side = std::min(rect.width(), rect.height());
        const qreal unit = side / 16.0;
        const QPointF origin(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (mode == QIcon::Disabled) painter->setOpacity(0.35);
        for (const IconLayer& layer : layers_) {
            const QRectF r(origin.x() + layer.place.x() * unit, origin.y() + layer.place.y() * unit,
                           layer.place.width() * unit, layer.place.height() * unit);
            renderer(layer.glyph)->render(painter, r);
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48),
                QSize(64, 64)};
    }

    bool isNull() override { return layers_.isEmpty(); }
    QString key() const override { return QStringLiteral("orv-layered"); }
    QIconEngine* clone() const override { return new LayeredEngine(layers_); }

private:
    QList<IconLayer> layers_;
};

} // namespace

QIcon LayeredIcon(const QList<IconLayer>& layers) {
    return QIcon(new LayeredEngine(layers));
}

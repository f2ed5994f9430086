/*
 * Paints the splash picture in code and sizes the frameless, always-on-top window exactly to it,
 * centered on the primary screen. WA_DeleteOnClose together with a one-second single-shot close
 * makes the window close and free itself.
 */
#include "workspace/logoform.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// A 420 by 220 diagonal gradient, with a large bold title drawn centred in the area minus its
// bottom 40 pixels and a smaller line in the area minus its top 60, so the two lines sit apart.
QPixmap logoPicture() {
    QPixmap pm(420, 220);
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), pm.height());
    g.setColorAt(0, QColor(24, 54, 104));
    g.setColorAt(1, QColor(120, 20, 30));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(22);
    p.setFont(f);
    p.drawText(pm.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter,
               QStringLiteral("Zelqor Orvistor"));
    f.setPointSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(pm.rect().adjusted(0, 60, 0, 0), Qt::AlignCenter, QStringLiteral("for Oracle"));
    return pm;
}

} // namespace

TLogoForm::TLogoForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TLogoForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    imLogo = new QLabel(this);
    imLogo->setObjectName(QStringLiteral("imLogo"));
    imLogo->setPixmap(logoPicture());
    imLogo->adjustSize();
    lInfo = new QLabel(this);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    // lInfo sits 30 pixels above the picture's bottom edge, inset 10 pixels on each side.
    lInfo->setGeometry(10, imLogo->height() - 30, imLogo->width() - 20, 20);
    setFixedSize(imLogo->size());
    // Without a primary screen the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->geometry().center());
        move(r.topLeft());
    }
    QTimer::singleShot(1000, this, &QWidget::close);
}

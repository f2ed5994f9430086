// The shared pictures: every image index the program uses and every command has a drawn picture,
// sharp at the size asked for (not a small bitmap blown up), and the marked variants differ from
// the plain ones.
#include "core/images.h"
#include "workspace/nodekinds.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QtTest>

namespace {

// Opaque pixels of the icon drawn at that size.
int inkOf(const QIcon& icon, int side) {
    const QImage image = icon.pixmap(QSize(side, side)).toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) > 128;
    return ink;
}

QImage drawn(const QIcon& icon, int side = 32) {
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TstImages : public QObject {
    Q_OBJECT
private slots:
    void everyIndexInUseHasAPicture() {
        // Node kinds, then the list pictures the windows use (columns, YES/NO, tablespaces,
        // files, redo logs, users and roles, history, plans, information, drop and duplicate).
        const int used[] = {NodeKind::RegisteredDatabase, NodeKind::ConnectedDatabase,
                            NodeKind::Schema, NodeKind::SchemasFolder, NodeKind::TablesFolder,
                            NodeKind::Table, NodeKind::ViewsFolder, NodeKind::View,
                            NodeKind::InvalidView, NodeKind::FunctionsFolder, NodeKind::Function,
                            NodeKind::InvalidFunction, NodeKind::IndexesFolder, NodeKind::Index,
                            NodeKind::ProceduresFolder, NodeKind::Procedure,
                            NodeKind::InvalidProcedure, NodeKind::PackagesFolder,
                            NodeKind::Package, NodeKind::InvalidPackage, NodeKind::TriggersFolder,
                            NodeKind::Trigger, NodeKind::InvalidTrigger, NodeKind::Security,
                            NodeKind::Privileges, NodeKind::Roles, NodeKind::Profiles,
                            NodeKind::Sessions, NodeKind::Storage, NodeKind::Controlfiles,
                            NodeKind::Redologs, NodeKind::Tablespaces, NodeKind::Utilities,
                            NodeKind::Export, NodeKind::Import, NodeKind::LogMiner,
                            NodeKind::SGAMonitor, NodeKind::ExtractDDL, NodeKind::SQLMonitor,
                            6, 7, 9, 22, 25, 43, 50, 52, 55, 74, 75, 80, 88, 90, 91};
        for (int index : used) {
            QVERIFY2(SharedImages::hasPicture(index), qPrintable(QString::number(index)));
            QVERIFY2(inkOf(SharedImages::icon(index), 16) > 30, qPrintable(QString::number(index)));
        }
        // Outside the indexes in use there is no picture rather than a made-up one.
        QVERIFY(SharedImages::icon(99).isNull());
        QVERIFY(SharedImages::icon(-1).isNull());
        QVERIFY(SharedImages::icon(SharedImages::Count).isNull());
    }

    void commandsAndTheProgramHavePictures() {
        using SharedImages::Action;
        for (int a = int(Action::Open); a <= int(Action::Export); ++a)
            QVERIFY2(inkOf(SharedImages::action(Action(a)), 16) > 20, qPrintable(QString::number(a)));
        QVERIFY(inkOf(SharedImages::appIcon(), 64) > 64 * 64 / 2);
        QVERIFY(inkOf(SharedImages::create(NodeKind::Table), 16) > 30);
    }

    void drawnAtTheSizeAsked() {
        // A vector picture fills a large pixmap as it fills a small one: about four times the ink
        // at twice the side.
        const QIcon table = SharedImages::icon(NodeKind::Table);
        const int small = inkOf(table, 16);
        const int large = inkOf(table, 64);
        QVERIFY2(large > small * 12, qPrintable(QStringLiteral("%1 %2").arg(small).arg(large)));
        QCOMPARE(table.pixmap(QSize(48, 48)).size(), QSize(48, 48));
    }

    void variantsAreTellable() {
        // Valid and invalid objects, objects and their folders, and the YES/NO marks differ.
        const QList<QPair<int, int>> pairs = {{NodeKind::View, NodeKind::InvalidView},
                                              {NodeKind::Package, NodeKind::InvalidPackage},
                                              {NodeKind::Trigger, NodeKind::InvalidTrigger},
                                              {NodeKind::Table, NodeKind::TablesFolder},
                                              {NodeKind::RegisteredDatabase,
                                               NodeKind::ConnectedDatabase},
                                              {6, 7}};
        for (const auto& [a, b] : pairs)
            QVERIFY2(drawn(SharedImages::icon(a)) != drawn(SharedImages::icon(b)),
                     qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
    }

    void disabledLooksFaded() {
        const QIcon icon = SharedImages::action(SharedImages::Action::Run);
        const QImage normal = icon.pixmap(QSize(32, 32), QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
        const QPoint centre(16, 16);
        QVERIFY(qAlpha(disabled.pixel(centre)) < qAlpha(normal.pixel(centre)));
    }
};

QTEST_MAIN(TstImages)
#include "tst_images.moc"

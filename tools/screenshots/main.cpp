// orvistor-shots: pictures of the real program for the manual. Starts the main window on a
// private profile with the embedded demo database, connects, and saves PNG files of the main
// window, the connect dialog, an SQL editor with results and the settings dialog.
//   orvistor-shots OUTPUT_FOLDER [light|dark]
// It makes the demo database in the per-user data folder: run it with a HOME of its own.
// The screen scale comes from the environment (QT_SCALE_FACTOR); see doc/screenshots.sh.
#include "core/appsettings.h"
#include "core/images.h"
#include "core/settings/secretstore.h"
#include "core/settings/settingsstore.h"
#include "editor/editframe.h"
#include "workspace/connectform.h"
#include "workspace/mainform.h"
#include "workspace/optionsform.h"
#include "workspace/reginfo.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>
#include <cstdio>

namespace {

const QString kDemoPassword = QStringLiteral("Demo_2026");

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2d, 0x31), base(0x1e, 0x1f, 0x22), text(0xe6, 0xe6, 0xe6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Highlight, QColor(0x35, 0x74, 0xc4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6c, 0xa8, 0xf0));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return p;
}

// Lets the windows lay out and paint.
void settle(int ms = 300) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget* w, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = w->grab().save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write",
                 qPrintable(path));
    return ok;
}

QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& prefix) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0).startsWith(prefix)) return parent->child(i);
    return nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelqor"));
    QApplication::setApplicationName(QStringLiteral("Orvistor"));
    QApplication::setWindowIcon(SharedImages::appIcon());
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: orvistor-shots OUTPUT_FOLDER [light|dark]\n");
        return 2;
    }
    const QString out = args.at(1);
    QDir().mkpath(out);
    if (args.value(2) == QLatin1String("dark")) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }

    // A profile of its own: settings, passwords and the demo database live in a temporary folder.
    QTemporaryDir profile;
    orv::settings::setStoreFile(profile.filePath(QStringLiteral("settings.ini")));
    orv::settings::MemorySecretStore secrets;
    orv::settings::setSecretStore(&secrets);
    AppSettings().OutputDir = profile.path();
    // The demo database as a first start offers it; the data folder is the caller's
    // (doc/screenshots.sh gives a temporary one).
    OfferDemoDatabase();
    const QString demo = QString::fromLatin1(kDemoDatabase);

    int failures = 0;
    {
        TMainForm main;
        main.resize(1440, 900);
        main.showMaximized();
        settle();
        QTreeWidgetItem* root = main.RootNamed(demo);
        if (!root) {
            std::fprintf(stderr, "the demo database is not in the tree\n");
            return 1;
        }
        main.tvObjects->setCurrentItem(root);

        // The connect dialog as it comes up, then filled in and confirmed.
        TConnectF::setShowHook([&](TConnectF& dlg) {
            dlg.leUserName->setText(QStringLiteral("SYS"));
            dlg.lePassword->setText(kDemoPassword);
            dlg.setConnectIndex(1); // SYSDBA
            settle(150);
            failures += !save(&dlg, out, QStringLiteral("connect"));
            dlg.sbtOkay->click();
        });
        main.aConnect->trigger();
        TConnectF::setShowHook({});
        settle();

        // The tree opened down to a table, whose columns the assistant lists.
        root = main.RootNamed(demo);
        QTreeWidgetItem* schemas = root ? childNamed(root, QStringLiteral("Schemas")) : nullptr;
        if (root) root->setExpanded(true);
        if (schemas) schemas->setExpanded(true);
        if (QTreeWidgetItem* hr = childNamed(schemas, QStringLiteral("HR"))) {
            hr->setExpanded(true);
            settle();
            if (QTreeWidgetItem* tables = childNamed(hr, QStringLiteral("Tables"))) {
                tables->setExpanded(true);
                settle();
                if (QTreeWidgetItem* table = childNamed(tables, QStringLiteral("EMPLOYEES")))
                    main.tvObjects->setCurrentItem(table);
            }
        }
        settle();
        failures += !save(&main, out, QStringLiteral("main-window"));

        // An SQL editor with the rows of a query.
        main.aShowSQLEditor->trigger();
        settle();
        QMdiSubWindow* sub = main.MDIArea->activeSubWindow();
        TEditFrameF* frame = sub ? sub->widget()->findChild<TEditFrameF*>() : nullptr;
        if (frame) {
            frame->reQuerySQL->setText(QStringLiteral(
                "select employee_id, first_name, last_name, email, hire_date, job_id, salary,\n"
                "       commission_pct, manager_id, department_id\n"
                "  from hr.employees\n"
                " order by employee_id"));
            QEventLoop done;
            QObject::connect(frame, &TEditFrameF::runFinished, &done, &QEventLoop::quit);
            QTimer::singleShot(20000, &done, &QEventLoop::quit);
            frame->tbRunQueryClick();
            done.exec();
            settle();
            failures += !save(&main, out, QStringLiteral("sql-editor"));
        } else {
            std::fprintf(stderr, "no SQL editor opened\n");
            ++failures;
        }

        // The settings dialog.
        TOptionsForm::setShowHook([&](TOptionsForm& dlg) {
            settle(150);
            failures += !save(&dlg, out, QStringLiteral("settings"));
            dlg.reject();
        });
        main.ShowSettings->trigger();
        TOptionsForm::setShowHook({});
        AppSettings().ConfirmExit = false;
    }
    orv::settings::setSecretStore(nullptr);
    return failures == 0 ? 0 : 1;
}

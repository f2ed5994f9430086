// Zelqor Orvistor for Oracle: creates the main window only; everything else starts from it.
#include "core/images.h"
#include "core/settings/keychainsecretstore.h"
#include "core/waitcursor.h"
#include "core/widgetdialogs.h"
#include "monitoring/monitoring.h"
#include "objects/objects.h"
#include "security/security.h"
#include "storage/storage.h"
#include "workspace/mainform.h"
#include "workspace/reginfo.h"
#include "workspace/windowlayout.h"
#include "oracleclients.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelqor"));
    QApplication::setApplicationName(QStringLiteral("Orvistor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zelqor.Orvistor"));
    QApplication::setWindowIcon(SharedImages::appIcon());

    // These services live on main's stack and are handed over by pointer, so they must outlast
    // everything that uses them; the pointers are cleared again before main returns.
    WidgetDialogs widgetDialogs;
    setDialogs(&widgetDialogs);
    WaitCursor waitCursor;
    setBusyIndicator(&waitCursor);
    orv::settings::KeychainSecretStore keychain;
    orv::settings::setSecretStore(&keychain);

    ApplyOracleClientFolders();

    RegisterObjectWindows();
    RegisterStorageWindows();
    RegisterSecurityWindows();
    RegisterMonitoringWindows();

    OfferDemoDatabase();
    int code = 0;
    {
        TMainForm main;
        // Where the user left it; maximised on a first start.
        if (RestoreWindowLayout(&main, main.Splitter1))
            main.show();
        else
            main.showMaximized();
        // Returns the code given to quit or exit, which main returns as its own exit status.
        code = QApplication::exec();
    }
    // Unset in the reverse order of setup.
    orv::settings::setSecretStore(nullptr);
    setBusyIndicator(nullptr);
    setDialogs(nullptr);
    return code;
}

// Zelqor Orvistor for Oracle: creates the main window only; everything else starts from it.
#include "core/dialogs.h"
#include "core/settings/keychainsecretstore.h"
#include "workspace/mainform.h"
#include "workspace/reginfo.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelqor"));
    QApplication::setApplicationName(QStringLiteral("Orvistor"));

    WidgetDialogs widgetDialogs;
    setDialogs(&widgetDialogs);
    orv::settings::KeychainSecretStore keychain;
    orv::settings::setSecretStore(&keychain);

    OfferDemoDatabase();
    int code = 0;
    {
        TMainForm main;
        main.showMaximized();
        code = QApplication::exec();
    }
    orv::settings::setSecretStore(nullptr);
    setDialogs(nullptr);
    return code;
}

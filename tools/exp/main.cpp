// orvistor-exp: the export utility for embedded databases, NAME=VALUE parameters as the
// Oracle client's exp takes them (see tools/README.md).
#include "toolmain.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zelqor"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvistor"));
    QTextStream out(stdout);
    return orv::dump::RunExport(app.arguments().mid(1), out);
}

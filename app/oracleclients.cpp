/*
 * Reads each Oracle home's client folder from the per-user "Settings\Oracle" key and hands it to
 * the access layer, one call per home.
 */
#include "oracleclients.h"

#include "core/settings/settingsstore.h"
#include "orv/access/oracleclient.h"

void ApplyOracleClientFolders() {
    using orv::access::OracleHome;
    const auto key = orv::settings::RegKey::open({QStringLiteral("Settings"), QStringLiteral("Oracle")});
    // Without the key nothing is set, so every home keeps whatever folder the access layer already
    // holds.
    if (!key) return;
    const std::pair<OracleHome, const char*> homes[] = {{OracleHome::Default, "ClientFolder"},
                                                        {OracleHome::Home1, "ClientFolder1"},
                                                        {OracleHome::Home2, "ClientFolder2"},
                                                        {OracleHome::Home3, "ClientFolder3"}};
    // Each value is trimmed of surrounding whitespace before it is set, so a stray space in the
    // setting does not become part of the folder path.
    for (const auto& [home, name] : homes)
        orv::access::setClientFolder(home, key->readString(QString::fromLatin1(name)).trimmed());
}

// The Oracle client folder of each home choice, a per-user setting, handed to the access layer
// at start.
#pragma once

// Reads "Settings\\Oracle": ClientFolder for the default home, ClientFolder1..3 for HOME1..3.
void ApplyOracleClientFolders();

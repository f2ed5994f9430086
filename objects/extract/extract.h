// Registers the Extract DDL wizard (Tools menu) and the Duplicate Object dialog (object popups).
#pragma once

void RegisterExtractWindows();

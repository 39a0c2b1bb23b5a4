#pragma once
// The user's settings store: QSettings in INI format, organisation
// "TORVA PROJECT", application "ZOLT4", sections as groups.
#include <memory>
#include <string>

#include "settings.h"

namespace zolt {

std::unique_ptr<SettingsStore> OpenUserSettingsStore();
// The same store over an INI file of the caller's choice (the window's tests).
std::unique_ptr<SettingsStore> OpenSettingsStoreAt(const std::string& iniPath);

}  // namespace zolt

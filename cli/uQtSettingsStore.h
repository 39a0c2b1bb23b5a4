#pragma once
// The user's settings store: QSettings in INI format, organisation
// "TORVA PROJECT", application "ZOLT4", sections as groups.
#include <memory>

#include "uSettings.h"

namespace zolt {

std::unique_ptr<SettingsStore> OpenUserSettingsStore();

}  // namespace zolt

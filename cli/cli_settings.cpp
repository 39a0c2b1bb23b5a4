/*
 * Starts from default settings and lays the user's stored ones over them.
 */
#include "cli_settings.h"

#include "qt_settings_store.h"

namespace zolt::cli {

Settings LoadUserSettings() {
  Settings s;
  auto store = OpenUserSettingsStore();
  LoadSettings(s, *store);
  return s;
}

}  // namespace zolt::cli

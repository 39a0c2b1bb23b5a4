/*
 * Fills a fresh Settings from the user's store on each call.
 */
#include "uCliSettings.h"

#include "uQtSettingsStore.h"

namespace zolt::cli {

Settings LoadUserSettings() {
  Settings s;
  auto store = OpenUserSettingsStore();
  LoadSettings(s, *store);
  return s;
}

}  // namespace zolt::cli

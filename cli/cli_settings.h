#pragma once
// The settings a command works with: the user's saved settings (the editor's
// store), else the defaults; the command's options then override them.
#include "settings.h"

namespace zolt::cli {

// Reads the user's settings store (read only: a command never writes it).
Settings LoadUserSettings();

}  // namespace zolt::cli

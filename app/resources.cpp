#include "resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a function at global scope, so it is called from
// here, outside any namespace.
static void InitZoltQrc() { Q_INIT_RESOURCE(zolt); }

namespace zolt::app {

void InitResources() { InitZoltQrc(); }

}  // namespace zolt::app

// Placeholder until the project text reader and writer arrive.
#include "uProjectText.h"

#include "uError.h"

namespace zolt {

int ImportProjectText(TScZoltBase&, int, const std::string&, TCS&) { throw ZoltError("not available"); }

void ExportProjectText(TScZoltBase&, int, TCS&, const std::string&) { throw ZoltError("not available"); }

}  // namespace zolt

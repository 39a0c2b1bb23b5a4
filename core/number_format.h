#pragma once
// Numbers in ZOLT's text files use "." as the decimal separator whatever the
// user's locale; readers also accept ",".
#include <optional>
#include <string>

namespace zolt {

// Fixed-point text with the given number of decimals ("%.5f" without locale).
std::string FormatFixed(double v, int decimals);
// Reads a whole token as a double; "," counts as ".". Empty on failure.
std::optional<double> ParseNumber(const std::string& token);
// Reads a whole token as a decimal integer. Empty on failure or overflow.
std::optional<int> ParseInt(const std::string& token);

}  // namespace zolt

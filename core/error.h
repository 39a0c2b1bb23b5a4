#pragma once
// The error every engine operation raises: a message the user can act on.
#include <stdexcept>
#include <string>

namespace zolt {

class ZoltError : public std::runtime_error {
 public:
  explicit ZoltError(const std::string& msg) : std::runtime_error(msg) {}
};

}  // namespace zolt

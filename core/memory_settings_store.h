#pragma once
// A settings store held in memory: for tests, and for runs without a user store.
#include <map>
#include <utility>

#include "settings.h"

namespace zolt {

class MemorySettingsStore : public SettingsStore {
 public:
  std::optional<std::string> Read(const std::string& section, const std::string& name) override {
    auto it = values.find({section, name});
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void Write(const std::string& section, const std::string& name, const std::string& value) override {
    values[{section, name}] = value;
  }
  std::map<std::pair<std::string, std::string>, std::string> values;
};

}  // namespace zolt

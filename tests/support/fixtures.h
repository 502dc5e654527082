// Where the committed fixture workbooks live.
#pragma once

#include <string>

namespace tarnwick::test {

inline std::string FixturePath(const std::string& name) {
  return std::string(TARNWICK_FIXTURES) + "/" + name;
}

}  // namespace tarnwick::test

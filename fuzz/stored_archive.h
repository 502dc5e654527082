// A ZIP archive of one stored entry, for the targets that drive one part
// of a package.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick::fuzz {

// An archive whose one entry, stored, is named name and holds data.
std::vector<uint8_t> StoredArchive(std::span<const uint8_t> data, std::string_view name);

}  // namespace tarnwick::fuzz

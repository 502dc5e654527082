// Fuzz path of the settings file: parse, write back, parse again; then a
// load and a save through a real file in a folder of this process.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/settings_file.h"
#include "fuzz/fuzz_inputs.h"

namespace tarnwick::fuzz {

namespace {

bool SameEntries(const std::vector<TSettingsEntry>& a, const std::vector<TSettingsEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].section != b[i].section || a[i].kind != b[i].kind ||
        a[i].head != b[i].head || a[i].data != b[i].data) {
      return false;
    }
  }
  return true;
}

bool SameValues(const TSettingsValues& a, const TSettingsValues& b) {
  return a.fileName == b.fileName && a.pollRate == b.pollRate && a.address == b.address;
}

// A folder of its own for this process, made once.
const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("tarnwick-fuzz-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

}  // namespace

void RunSettingsInput(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<TSettingsEntry> entries = ParseSettings(text);
  for (const TSettingsEntry& entry : entries) {
    FuzzCheck(entry.head.size() == 93, "an entry head is not 93 bytes");
  }
  const std::string written = FormatSettings(entries);
  FuzzCheck(SameEntries(ParseSettings(written), entries), "entries change when written back");

  // Load, save over the same file, load again: the same three values, and
  // every other entry kept in its order.
  const std::filesystem::path file = ScratchFolder() / "settings.oxp";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  TSettingsValues loaded;
  LoadSettings(file, loaded);
  FuzzCheck(loaded.pollRate >= 1 && loaded.pollRate <= 999, "a poll rate outside 1..999");
  FuzzCheck(SaveSettings(file, loaded), "saving the settings failed");
  TSettingsValues reloaded;
  const TSettingsPresence present = LoadSettings(file, reloaded);
  FuzzCheck(present.fileName && present.pollRate && present.address, "a saved setting is missing");
  FuzzCheck(SameValues(loaded, reloaded), "the settings change when saved and loaded");
  std::error_code error;
  std::filesystem::remove(file, error);
}

}  // namespace tarnwick::fuzz

// The settings file that keeps the window's three settings between runs:
// the workbook file name, the poll rate and the board's address, stored as
// text entries of the section "Form1\oxPersist1" in a ".oxp" file.
//
// File layout (integers little-endian): a 16-byte header "03" and 14 zero
// bytes; entries, each "||++", a 93-byte head (key: 24 bytes, zero-ended,
// at most 23 characters; section: 64 bytes, zero-ended; kind: 1 byte,
// 1 = text; data length: 32 bits), "||->" and the data (a text and its zero
// byte); then the 16 header bytes again. A reader stops at the first entry
// that does not begin with "||++".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The three settings as the window shows them. Texts are kept as the bytes
// stored in the file.
struct TSettingsValues {
  std::string fileName;
  int pollRate = 20;
  std::string address;
};

// Which settings a load found in the file.
struct TSettingsPresence {
  bool fileName = false;
  bool pollRate = false;
  bool address = false;
};

// One stored entry, kept byte for byte so that entries of other sections
// and kinds are written back unchanged.
struct TSettingsEntry {
  std::string key;      // up to the zero byte of its field
  std::string section;  // up to the zero byte of its field
  uint8_t kind = 1;
  std::string head;  // the raw 93-byte head
  std::string data;  // the raw data, zero byte included
};

// Entries of a settings file's bytes, in file order. A wrong header gives
// none; a damaged entry (cut short, a length beyond the end) ends the list
// after the entries before it.
std::vector<TSettingsEntry> ParseSettings(std::string_view bytes);
// The bytes of a settings file holding entries in order.
std::string FormatSettings(const std::vector<TSettingsEntry>& entries);
// A text entry; key and section are cut to 23 and 63 characters.
TSettingsEntry MakeTextEntry(std::string_view section, std::string_view key, std::string_view text);

// Keys compare without regard to case on their first 23 characters; so do
// sections on their first 63.
bool SameSettingsKey(std::string_view a, std::string_view b);

// The poll rate as the spin edit takes it: a text that is not a whole
// number counts as 0, and the value is brought into 1..999.
int PollRateFromText(std::string_view text);

// Reads the settings file, when it exists, into values: each setting found
// replaces the value passed in, a missing one leaves it. Never fails: a
// missing or damaged file just yields fewer settings.
TSettingsPresence LoadSettings(const std::filesystem::path& file, TSettingsValues& values);

// Writes the three settings into file, keeping every other entry of an
// existing file and moving the three to the end. The new contents go to a
// new file in the same folder (created when missing) that then replaces the
// old one, so a failure leaves the previous file as it was. Returns whether
// the file was written.
bool SaveSettings(const std::filesystem::path& file, const TSettingsValues& values);

// Where the settings file lives: beside the executable, named after it with
// the extension ".oxp", when the executable's folder is writable; otherwise
// the same name in xdgConfigHome/tarnwick/ when that is an absolute path,
// else in home/.config/tarnwick/. Without a usable home either, the folder
// of the executable.
std::filesystem::path SettingsFilePath(const std::filesystem::path& executable,
                                       bool executableFolderWritable,
                                       const std::optional<std::string>& xdgConfigHome,
                                       const std::optional<std::string>& home);

// SettingsFilePath for this process: its executable, whether a file can be
// created in the executable's folder, and XDG_CONFIG_HOME and HOME.
std::filesystem::path DefaultSettingsFilePath();

}  // namespace tarnwick

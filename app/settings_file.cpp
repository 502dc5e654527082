// Reading and writing the settings file, and finding where it lives.
#include "app/settings_file.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tarnwick {

namespace {

// Turns the bytes of a settings file into a list of entries and back, and works out the path of
// that file. Loading parses the file and looks up each setting by section and key; saving parses
// it too, swaps the entries of the three settings for new ones and puts the result in place by a
// rename. Both go through the same parser and key comparison, so a save removes what a load would
// find. Nothing is remembered between calls.
constexpr std::string_view kSection = "Form1\\oxPersist1";
// This key has 24 characters, one more than its field can hold, so it is stored as
// "JvFilenameEdit1_FileNam". It is still found because keys are compared on 23 characters only.
constexpr std::string_view kFileNameKey = "JvFilenameEdit1_FileName";
constexpr std::string_view kPollRateKey = "SpinEdit1_Value";
constexpr std::string_view kAddressKey = "Edit1_Text";

// The explicit length keeps the zero bytes: a view made from the literal alone would end after
// "03".
constexpr std::string_view kHeader{"03\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16};
constexpr std::string_view kEntryMark = "||++";
constexpr std::string_view kDataMark = "||->";
constexpr size_t kKeyField = 24;
constexpr size_t kSectionField = 64;
// 24 + 64 + 1 + 4 = 93 bytes, which puts the kind at offset 88 and the data length at offset 89.
constexpr size_t kHeadSize = kKeyField + kSectionField + 1 + 4;
constexpr uint8_t kTextKind = 1;

// The text of a zero-ended field: up to its first zero byte.
std::string FieldText(std::string_view field) {
  // Without a zero byte find gives npos, and substr then returns the whole field.
  return std::string(field.substr(0, field.find('\0')));
}

// Folds only A to Z, whatever the locale; bytes from 0x80 up must match exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameCaseless(std::string_view a, std::string_view b, size_t significant) {
  a = a.substr(0, significant);
  b = b.substr(0, significant);
  // The size test comes first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsOurs(const TSettingsEntry& entry, std::string_view key) {
  return SameCaseless(entry.section, kSection, kSectionField - 1) &&
         SameSettingsKey(entry.key, key);
}

// The text of the first text entry of our section under key.
std::optional<std::string> FindText(const std::vector<TSettingsEntry>& entries,
                                    std::string_view key) {
  for (const TSettingsEntry& entry : entries) {
    // The first match in file order wins; an entry with the right name but another kind is passed
    // over.
    if (entry.kind == kTextKind && IsOurs(entry, key)) return FieldText(entry.data);
  }
  return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

void PutLong(std::string& out, uint32_t value) {
  // Lowest byte first: 300 (0x12C) is written as 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t GetLong(std::string_view bytes) {
  uint32_t value = 0;
  // Starts at the highest byte, the last one stored. The cast to uint8_t stops a byte from 0x80 up
  // being sign-extended into the bits above it. The caller must pass at least 4 bytes.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

// A zero-ended field of size bytes holding at most size - 1 characters.
void PutField(std::string& out, std::string_view text, size_t size) {
  // The limit of size - 1 leaves room for at least one zero byte, which the padding below
  // supplies.
  text = text.substr(0, std::min(text.find('\0'), size - 1));
  out.append(text);
  out.append(size - text.size(), '\0');
}

// The file a save writes before it replaces file.
std::filesystem::path FreshPath(const std::filesystem::path& file) {
  std::filesystem::path fresh = file;
  // Appends to the whole name, so "a.oxp" gives "a.oxp.new" in the same folder, where the later
  // rename need not cross file systems.
  fresh += ".new";
  return fresh;
}

// Whether a save of file could create its new file in file's folder: tried
// with that very file, removed again unless it was already there (left by
// a save that was cut short, and overwritten by the next one anyway).
bool CanCreateFileBeside(const std::filesystem::path& file) {
  const std::filesystem::path probe = FreshPath(file);
  std::error_code error;
  // Must be asked before the open below, which creates the file. Append mode leaves the contents
  // of an existing one alone.
  const bool existed = std::filesystem::exists(probe, error);
  const bool created = std::ofstream(probe, std::ios::binary | std::ios::app).is_open();
  if (created && !existed) std::filesystem::remove(probe, error);
  return created;
}

}  // namespace

bool SameSettingsKey(std::string_view a, std::string_view b) {
  return SameCaseless(a, b, kKeyField - 1);
}

int PollRateFromText(std::string_view text) {
  // A whole number: an optional sign and decimal digits, within 32 bits.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Trailing characters fail as well as bad digits or overflow: "20 " becomes 0 and is then raised
  // to 1, while "5000" parses and is cut to 999.
  if (error != std::errc() || stop != end) value = 0;
  return std::clamp(value, 1, 999);
}

std::vector<TSettingsEntry> ParseSettings(std::string_view bytes) {
  std::vector<TSettingsEntry> entries;
  // Input shorter than the header fails here too, so the unsigned subtraction in the loop cannot
  // wrap.
  if (bytes.substr(0, kHeader.size()) != kHeader) return entries;
  size_t pos = kHeader.size();
  constexpr size_t kFixed = kEntryMark.size() + kHeadSize + kDataMark.size();
  // An entry takes at least 4 + 93 + 4 = 101 bytes, so the 16 closing header bytes alone end the
  // loop.
  while (bytes.size() - pos >= kFixed && bytes.substr(pos, kEntryMark.size()) == kEntryMark) {
    const std::string_view head = bytes.substr(pos + kEntryMark.size(), kHeadSize);
    if (bytes.substr(pos + kEntryMark.size() + kHeadSize, kDataMark.size()) != kDataMark) break;
    const uint32_t dataLength = GetLong(head.substr(kKeyField + kSectionField + 1));
    const size_t dataStart = pos + kFixed;
    // Compares with the bytes that remain instead of adding the length to the position, so a huge
    // length cannot overflow.
    if (dataLength > bytes.size() - dataStart) break;  // a length beyond the end
    TSettingsEntry entry;
    entry.key = FieldText(head.substr(0, kKeyField));
    entry.section = FieldText(head.substr(kKeyField, kSectionField));
    entry.kind = static_cast<uint8_t>(head[kKeyField + kSectionField]);
    entry.head = std::string(head);
    entry.data = std::string(bytes.substr(dataStart, dataLength));
    entries.push_back(std::move(entry));
    pos = dataStart + dataLength;
  }
  return entries;
}

std::string FormatSettings(const std::vector<TSettingsEntry>& entries) {
  std::string out(kHeader);
  for (const TSettingsEntry& entry : entries) {
    out.append(kEntryMark);
    // The head is written as it stands, its length field included, so whoever builds an entry must
    // keep that field equal to data.size().
    out.append(entry.head);
    out.append(kDataMark);
    out.append(entry.data);
  }
  out.append(kHeader);
  return out;
}

TSettingsEntry MakeTextEntry(std::string_view section, std::string_view key,
                             std::string_view text) {
  TSettingsEntry entry;
  // The head is built by appending, so the order of key, section, kind and length is the file's
  // layout.
  PutField(entry.head, key, kKeyField);
  PutField(entry.head, section, kSectionField);
  entry.head.push_back(static_cast<char>(kTextKind));
  entry.data = std::string(text.substr(0, text.find('\0')));
  entry.data.push_back('\0');
  // Can only follow once data is finished, since the length counts the zero byte: "20" is stored
  // with length 3.
  PutLong(entry.head, static_cast<uint32_t>(entry.data.size()));
  // Read back from the head, so that a shortened key or section looks just as it would after
  // parsing.
  entry.key = FieldText(entry.head.substr(0, kKeyField));
  entry.section = FieldText(entry.head.substr(kKeyField, kSectionField));
  entry.kind = kTextKind;
  return entry;
}

TSettingsPresence LoadSettings(const std::filesystem::path& file, TSettingsValues& values) {
  TSettingsPresence present;
  const std::optional<std::string> bytes = ReadWholeFile(file);
  if (!bytes) return present;
  const std::vector<TSettingsEntry> entries = ParseSettings(*bytes);
  if (std::optional<std::string> text = FindText(entries, kFileNameKey)) {
    values.fileName = std::move(*text);
    present.fileName = true;
  }
  if (std::optional<std::string> text = FindText(entries, kPollRateKey)) {
    // An entry that holds no number still counts as found and gives a rate of 1.
    values.pollRate = PollRateFromText(*text);
    present.pollRate = true;
  }
  if (std::optional<std::string> text = FindText(entries, kAddressKey)) {
    values.address = std::move(*text);
    present.address = true;
  }
  return present;
}

bool SaveSettings(const std::filesystem::path& file, const TSettingsValues& values) {
  std::vector<TSettingsEntry> entries;
  if (std::optional<std::string> bytes = ReadWholeFile(file)) entries = ParseSettings(*bytes);
  // Drops duplicates and entries of other kinds as well. An old text entry left in front of the
  // new ones would win the next load, which takes the first match.
  std::erase_if(entries, [](const TSettingsEntry& entry) {
    return IsOurs(entry, kFileNameKey) || IsOurs(entry, kPollRateKey) || IsOurs(entry, kAddressKey);
  });
  entries.push_back(MakeTextEntry(kSection, kFileNameKey, values.fileName));
  entries.push_back(MakeTextEntry(kSection, kPollRateKey, std::to_string(values.pollRate)));
  entries.push_back(MakeTextEntry(kSection, kAddressKey, values.address));
  const std::string bytes = FormatSettings(entries);

  std::error_code error;
  const std::filesystem::path folder = file.parent_path();
  // An error here is not checked; if the folder is still missing, opening the new file fails and
  // the save returns false.
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  const std::filesystem::path fresh = FreshPath(file);
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a full disk may show only now; the stream is
    // therefore tested after it and before the rename.
    out.close();
    if (!out) {
      std::filesystem::remove(fresh, error);
      return false;
    }
  }
  // On POSIX this replaces an existing file in one step, so a reader finds either the old contents
  // or the new.
  std::filesystem::rename(fresh, file, error);
  if (error) {
    std::filesystem::remove(fresh, error);
    return false;
  }
  return true;
}

std::filesystem::path SettingsFilePath(const std::filesystem::path& executable,
                                       bool executableFolderWritable,
                                       const std::optional<std::string>& xdgConfigHome,
                                       const std::optional<std::string>& home) {
  std::filesystem::path name = executable.filename();
  name.replace_extension(".oxp");
  if (!executableFolderWritable) {
    // An empty or relative value is not absolute and falls through to the home folder.
    if (xdgConfigHome && std::filesystem::path(*xdgConfigHome).is_absolute()) {
      return std::filesystem::path(*xdgConfigHome) / "tarnwick" / name;
    }
    if (home && !home->empty()) return std::filesystem::path(*home) / ".config" / "tarnwick" / name;
  }
  return executable.parent_path() / name;
}

std::filesystem::path DefaultSettingsFilePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  const auto env = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  // The probe needs the real file name, so the path beside the executable is worked out first as
  // if its folder were writable; the second call then uses the probe's answer.
  const std::filesystem::path beside =
      SettingsFilePath(executable, true, std::nullopt, std::nullopt);
  return SettingsFilePath(executable, CanCreateFileBeside(beside), env("XDG_CONFIG_HOME"),
                          env("HOME"));
}

}  // namespace tarnwick

// The settings file: its exact bytes, round trips of the three settings,
// entries of others kept, keys matched without case on 23 characters,
// damaged files of every kind, and where the file lives when the program's
// folder cannot be written.
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// A fresh, empty folder per test, removed afterwards.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The random number keeps the folder apart from one left by an earlier run or used by another
    // run at the same time.
    dir_ = fs::temp_directory_path() /
           (std::string("tarnwick-settings-") + info->test_suite_name() + "-" + info->name() + "-" +
            std::to_string(std::random_device()()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code error;
    // ReadOnlyFolder takes the write permission from "locked", and without it an ordinary user
    // could not delete the files inside. In tests without that folder the call just sets error,
    // which is ignored; the overload without it would throw.
    fs::permissions(dir_ / "locked", fs::perms::owner_all, error);
    fs::remove_all(dir_, error);
  }

  fs::path dir_;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One entry laid out by hand: "||++", key and section fields, kind, data
// length, "||->", data.
std::string Entry(const std::string& key, const std::string& section, const std::string& data,
                  uint8_t kind = 1) {
  // The parts before the data take 4 + 24 + 64 + 1 + 4 + 4 = 101 bytes.
  std::string out = "||++";
  // The key may have at most 24 characters and the section 64: a longer one would wrap the
  // unsigned subtraction, and std::string would throw.
  out += key + std::string(24 - key.size(), '\0');
  out += section + std::string(64 - section.size(), '\0');
  out += static_cast<char>(kind);
  const auto length = static_cast<uint32_t>(data.size());
  // The length goes low byte first: "20" with its closing zero is 3 bytes, stored as 03 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(length >> shift & 0xFF);
  return out + "||->" + data;
}

// Text data carries a closing zero that counts in its length, so an empty text is one byte, not
// none.
std::string Text(const std::string& text) {
  return text + std::string(1, '\0');
}

const std::string kHeader = std::string("03") + std::string(14, '\0');
const std::string kSection = "Form1\\oxPersist1";

std::string File(const std::vector<std::string>& entries) {
  std::string out = kHeader;
  for (const std::string& e : entries) out += e;
  return out + kHeader;
}

TEST_F(SettingsTest, FirstStartKeepsDefaultsAndSaveWritesTheThreeEntries) {
  const fs::path file = dir_ / "tarnwick.oxp";
  TSettingsValues values{"", 20, "10.0.0.7"};
  const TSettingsPresence present = LoadSettings(file, values);
  EXPECT_FALSE(present.fileName || present.pollRate || present.address);
  EXPECT_EQ(values.fileName, "");
  EXPECT_EQ(values.pollRate, 20);
  EXPECT_EQ(values.address, "10.0.0.7");

  ASSERT_TRUE(SaveSettings(file, values));
  // An empty file name is still stored, as a lone zero byte, and the rate is stored as decimal
  // text. The order is fixed: file name, rate, address.
  EXPECT_EQ(ReadFile(file), File({Entry("JvFilenameEdit1_FileNam", kSection, Text("")),
                                  Entry("SpinEdit1_Value", kSection, Text("20")),
                                  Entry("Edit1_Text", kSection, Text("10.0.0.7"))}));
  EXPECT_FALSE(fs::exists(dir_ / "tarnwick.oxp.new"));
}

TEST_F(SettingsTest, RoundTrip) {
  const fs::path file = dir_ / "tarnwick.oxp";
  const TSettingsValues cases[] = {
      {"/home/op/board values.xls", 5, "192.168.1.40"},
      {"/srv/Übersicht/Tafel.xls", 999, ""},
      {"", 1, "board.local"},
  };
  // The rounds share one file, so from the second round on the save meets its own earlier entries.
  for (const TSettingsValues& saved : cases) {
    SCOPED_TRACE(saved.fileName);
    ASSERT_TRUE(SaveSettings(file, saved));
    // None of these values is among the saved ones, so a setting that was not loaded cannot pass
    // by chance.
    TSettingsValues loaded{"initial", 20, "initial"};
    const TSettingsPresence present = LoadSettings(file, loaded);
    EXPECT_TRUE(present.fileName && present.pollRate && present.address);
    EXPECT_EQ(loaded.fileName, saved.fileName);
    EXPECT_EQ(loaded.pollRate, saved.pollRate);
    EXPECT_EQ(loaded.address, saved.address);
    EXPECT_EQ(ParseSettings(ReadFile(file)).size(), 3u);  // replaced, not added
  }
}

// Text that is not wholly a number counts as 0 and is then raised to 1, as for "12x" and " 12".
// The number must fit 32 bits before it is clamped: "2147483647" gives 999, but "99999999999" does
// not fit, counts as no number and gives 1.
TEST(PollRateFromText, WholeNumbersBroughtIntoRange) {
  const std::pair<const char*, int> cases[] = {
      {"20", 20},
      {"0", 1},
      {"5000", 999},
      {"999", 999},
      {"1000", 999},
      {"1", 1},
      {"-5", 1},
      {"+7", 7},
      {"", 1},
      {"abc", 1},
      {"12x", 1},
      {" 12", 1},
      {"99999999999", 1},
      {"2147483647", 999},
      {"007", 7},
      {"1.5", 1},
      {"-2147483648", 1},
  };
  for (const auto& [text, rate] : cases) EXPECT_EQ(PollRateFromText(text), rate) << text;
}

TEST_F(SettingsTest, StoredPollRateIsClamped) {
  const fs::path file = dir_ / "tarnwick.oxp";
  for (const auto& [stored, loaded] : {std::pair{0, 1}, {5000, 999}, {-3, 1}, {77, 77}}) {
    ASSERT_TRUE(SaveSettings(file, {"f.xls", stored, "1.2.3.4"}));
    TSettingsValues values;
    LoadSettings(file, values);
    EXPECT_EQ(values.pollRate, loaded) << stored;
  }
}

TEST_F(SettingsTest, OtherEntriesKeptInOrderAndOursMoveToTheEnd) {
  const fs::path file = dir_ / "tarnwick.oxp";
  // otherC has one of our keys in another section, otherB and otherD have our section with other
  // keys: key and section must both match before an entry is replaced.
  const std::string otherA = Entry("Width", "Form2\\oxPersist1", Text("640"));
  // The explicit length 3 keeps the zero in the middle; as a plain literal the data would end
  // after its first byte.
  const std::string otherB = Entry("Blob", kSection, std::string("\x01\x00\x02", 3), 7);
  const std::string otherC = Entry("Edit1_Text", "Form1\\other", Text("not ours"));
  const std::string otherD = Entry("Caption", kSection, Text("kept"));
  WriteFile(file, File({otherA, Entry("Edit1_Text", kSection, Text("old")), otherB,
                        Entry("SpinEdit1_Value", kSection, Text("3")), otherC, otherD}));

  ASSERT_TRUE(SaveSettings(file, {"new.xls", 42, "10.1.1.1"}));
  // Our two old entries are gone from their places and all three follow the others, the file name
  // too, although it had no entry before.
  EXPECT_EQ(ReadFile(file), File({otherA, otherB, otherC, otherD,
                                  Entry("JvFilenameEdit1_FileNam", kSection, Text("new.xls")),
                                  Entry("SpinEdit1_Value", kSection, Text("42")),
                                  Entry("Edit1_Text", kSection, Text("10.1.1.1"))}));
}

// "JvFilenameEdit1_FileName" has 24 characters, one more than is compared, so it equals its stored
// form ending in FileNam. Shorter keys are compared whole: a missing letter or a trailing blank
// makes them differ.
TEST(SameSettingsKey, CaselessOnTheFirst23Characters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"JvFilenameEdit1_FileName", "JvFilenameEdit1_FileNam", true},
      {"JvFilenameEdit1_FileName", "JVFILENAMEEDIT1_FILENAM", true},
      {"JvFilenameEdit1_FileNameXYZ", "jvfilenameedit1_filenamE", true},
      {"Edit1_Text", "EDIT1_TEXT", true},
      {"Edit1_Text", "Edit1_Tex", false},
      {"Edit1_Text", "Edit1_Text ", false},
      {"SpinEdit1_Value", "SpinEdit2_Value", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameSettingsKey(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST_F(SettingsTest, LoadMatchesKeysAndSectionWithoutCase) {
  const fs::path file = dir_ / "tarnwick.oxp";
  // Of the four Edit1_Text entries the first is in another section, the second has kind 2 instead
  // of 1, the third is taken and the fourth comes too late.
  WriteFile(file, File({Entry("JVFILENAMEEDIT1_FILENAM", "form1\\OXPERSIST1", Text("upper.xls")),
                        Entry("spinedit1_value", kSection, Text("15")),
                        Entry("Edit1_Text", "Form9\\oxPersist1", Text("wrong section")),
                        Entry("Edit1_Text", kSection, Text("binary"), 2),
                        Entry("Edit1_Text", kSection, Text("1.1.1.1")),
                        Entry("Edit1_Text", kSection, Text("second"))}));
  TSettingsValues values{"", 20, "initial"};
  const TSettingsPresence present = LoadSettings(file, values);
  EXPECT_TRUE(present.fileName && present.pollRate && present.address);
  EXPECT_EQ(values.fileName, "upper.xls");
  EXPECT_EQ(values.pollRate, 15);
  EXPECT_EQ(values.address, "1.1.1.1");  // the first text entry of our section

  // A save replaces every one of ours, whatever their case or kind.
  ASSERT_TRUE(SaveSettings(file, values));
  const std::vector<TSettingsEntry> entries = ParseSettings(ReadFile(file));
  // Five of the six entries were ours, the one of kind 2 and the duplicate included; the one left
  // and three new ones make 4.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].section, "Form9\\oxPersist1");
  EXPECT_EQ(entries[1].key, "JvFilenameEdit1_FileNam");
}

TEST_F(SettingsTest, MissingKeysLeaveInitialValues) {
  const fs::path file = dir_ / "tarnwick.oxp";
  WriteFile(file, File({Entry("SpinEdit1_Value", kSection, Text("abc"))}));
  TSettingsValues values{"keep.xls", 20, "keep"};
  const TSettingsPresence present = LoadSettings(file, values);
  EXPECT_FALSE(present.fileName);
  // Presence means that the entry was found, not that its text was usable: "abc" still counts and
  // replaces the initial 20.
  EXPECT_TRUE(present.pollRate);
  EXPECT_FALSE(present.address);
  EXPECT_EQ(values.fileName, "keep.xls");
  EXPECT_EQ(values.pollRate, 1);  // not a whole number: 0, brought up to 1
  EXPECT_EQ(values.address, "keep");
}

// Every cut of a valid file gives exactly the entries wholly present.
TEST(ParseSettings, EveryTruncation) {
  const std::vector<std::string> entries = {
      Entry("JvFilenameEdit1_FileNam", kSection, Text("a.xls")),
      Entry("Other", "Form2\\x", Text("")),
      Entry("SpinEdit1_Value", kSection, Text("12")),
      Entry("Edit1_Text", kSection, Text("1.2.3.4")),
  };
  const std::string valid = File(entries);
  for (size_t length = 0; length <= valid.size(); ++length) {
    SCOPED_TRACE(length);
    // Counts the entries that end within the cut. The first one takes 101 + 6 bytes after the 16
    // of the header, so it ends at 123: a cut at 122 gives 0 entries, one at 123 gives 1.
    size_t whole = 0;
    for (size_t end = kHeader.size(); whole < entries.size(); ++whole) {
      end += entries[whole].size();
      if (end > length) break;
    }
    if (length < kHeader.size()) whole = 0;
    const std::vector<TSettingsEntry> parsed =
        ParseSettings(std::string_view(valid).substr(0, length));
    ASSERT_EQ(parsed.size(), whole);
    for (size_t i = 0; i < whole; ++i) {
      // head is the raw 93 bytes between the two marks (key, section, kind and length), so putting
      // the marks back must give the entry byte for byte.
      EXPECT_EQ("||++" + parsed[i].head + "||->" + parsed[i].data, entries[i]);
    }
  }
}

TEST(ParseSettings, DamagedFiles) {
  const std::string first = Entry("SpinEdit1_Value", kSection, Text("12"));
  std::string huge = Entry("Edit1_Text", kSection, Text("1.2.3.4"));
  // This is the top byte of the length, so 8 becomes 0x7F000008, which is still positive as a
  // signed 32-bit number.
  huge[4 + 24 + 64 + 1 + 3] = '\x7F';  // a data length far beyond the end
  std::string badData = Entry("Edit1_Text", kSection, Text("x"));
  // The data mark follows the 4 bytes of the opening mark and the 93 of the head.
  badData.replace(4 + 93, 4, "||-X");
  struct Case {
    const char* name;
    std::string bytes;
    size_t entries;
  };
  // Parsing stops at the first damage and keeps what came before. It does not look for a later
  // entry: "DataMarkMissing" has a whole one after the bad one and still gives 1. The closing
  // header is not required, as "NoTrailer" shows.
  const Case cases[] = {
      {"Empty", "", 0},
      {"HeaderOnly", kHeader, 0},
      {"WrongHeader", "04" + std::string(14, '\0') + first + kHeader, 0},
      {"LengthBeyondTheEnd", kHeader + first + huge + kHeader, 1},
      {"LastEntryOneByteShort", kHeader + first + first.substr(0, first.size() - 1), 1},
      {"DataMarkMissing", kHeader + first + badData + first + kHeader, 1},
      {"GarbageAfterAnEntry", kHeader + first + "||+-garbage", 1},
      {"NoTrailer", kHeader + first, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSettings(c.bytes).size(), c.entries) << c.name;

  std::mt19937 rng(5);
  for (int round = 0; round < 500; ++round) {
    std::string bytes = kHeader + first;
    for (int i = rng() % 300; i > 0; --i) bytes += static_cast<char>(rng());
    // Odd rounds put an opening mark before the noise, so that parsing can go on into a random
    // head and length instead of stopping at the mark.
    if (round % 2) bytes.replace(kHeader.size() + first.size(), 0, "||++");
    EXPECT_GE(ParseSettings(bytes).size(), 1u);
  }
}

TEST_F(SettingsTest, DamagedFileLoadsWhatPrecedesAndSaveRepairsIt) {
  const fs::path file = dir_ / "tarnwick.oxp";
  std::string bytes = File({Entry("SpinEdit1_Value", kSection, Text("33")),
                            Entry("Edit1_Text", kSection, Text("1.2.3.4"))});
  // The 20 bytes are the 16 of the closing header and the last 4 of the 8 data bytes of the
  // address.
  bytes.resize(bytes.size() - 20);  // cut inside the second entry
  WriteFile(file, bytes);
  TSettingsValues values{"", 20, "initial"};
  const TSettingsPresence present = LoadSettings(file, values);
  EXPECT_TRUE(present.pollRate);
  EXPECT_FALSE(present.address);
  EXPECT_EQ(values.pollRate, 33);
  EXPECT_EQ(values.address, "initial");

  ASSERT_TRUE(SaveSettings(file, values));
  TSettingsValues again;
  // The repaired file has an address again, but with the caller's value: the text that was cut is
  // lost.
  EXPECT_TRUE(LoadSettings(file, again).address);
  EXPECT_EQ(again.address, "initial");
}

TEST(SettingsFilePath, BesideTheProgramOrInTheConfigFolder) {
  struct Case {
    const char* name;
    const char* executable;
    bool writable;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    const char* expected;
  };
  // A writable program folder wins whatever the environment says. Otherwise an absolute XDG folder
  // is used, then .config under the home folder, and with neither the path is again beside the
  // program, though nothing can be written there.
  const Case cases[] = {
      {"Writable", "/opt/tw/bin/tarnwick", true, "/x", "/home/op", "/opt/tw/bin/tarnwick.oxp"},
      {"ExtensionReplaced", "/opt/tw/Tarnwick.exe", true, {}, {}, "/opt/tw/Tarnwick.oxp"},
      {"Xdg", "/usr/bin/tarnwick", false, "/home/op/cfg", "/home/op",
       "/home/op/cfg/tarnwick/tarnwick.oxp"},
      {"XdgRelativeIgnored", "/usr/bin/tarnwick", false, "cfg", "/home/op",
       "/home/op/.config/tarnwick/tarnwick.oxp"},
      {"XdgEmptyIgnored", "/usr/bin/tarnwick", false, "", "/home/op",
       "/home/op/.config/tarnwick/tarnwick.oxp"},
      {"NoXdg",
       "/usr/bin/tarnwick",
       false,
       {},
       "/home/op",
       "/home/op/.config/tarnwick/tarnwick.oxp"},
      {"NoHomeEither", "/usr/bin/tarnwick", false, {}, {}, "/usr/bin/tarnwick.oxp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsFilePath(c.executable, c.writable, c.xdg, c.home), fs::path(c.expected))
        << c.name;
  }
}

TEST(SettingsFilePath, ThisProcess) {
  // Beside the test binary when a file can be created there, else in the
  // config folder of the environment; the check leaves nothing behind.
  const fs::path executable = fs::read_symlink("/proc/self/exe");
  // Opening an ofstream empties a file that already exists, so the probe gets a random name.
  const fs::path probe =
      executable.parent_path() / ("probe-" + std::to_string(std::random_device()()));
  const bool writable = std::ofstream(probe).is_open();
  std::error_code error;
  fs::remove(probe, error);
  // std::string cannot be built from the null that getenv returns for an unset variable; nullopt
  // also keeps unset apart from empty.
  const auto env = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const fs::path expected =
      SettingsFilePath(executable, writable, env("XDG_CONFIG_HOME"), env("HOME"));
  EXPECT_EQ(expected.filename(), "settings_tests.oxp");
  EXPECT_EQ(DefaultSettingsFilePath(), expected);
  EXPECT_FALSE(fs::exists(executable.parent_path() / "settings_tests.oxp.new"));
}

TEST_F(SettingsTest, SaveCreatesTheConfigFolder) {
  const fs::path file = dir_ / "config" / "tarnwick" / "tarnwick.oxp";
  ASSERT_TRUE(SaveSettings(file, {"f.xls", 9, "a"}));
  TSettingsValues values;
  LoadSettings(file, values);
  EXPECT_EQ(values.pollRate, 9);
}

TEST_F(SettingsTest, FailedSaveLeavesTheOldFile) {
  const fs::path file = dir_ / "tarnwick.oxp";
  ASSERT_TRUE(SaveSettings(file, {"old.xls", 5, "old"}));
  const std::string before = ReadFile(file);
  // The new file cannot be created where the save wants it.
  fs::create_directories(dir_ / "tarnwick.oxp.new" / "occupied");
  // The path is taken by a folder that is not empty, so it can neither be opened as a file nor be
  // cleared by a plain remove.
  EXPECT_FALSE(SaveSettings(file, {"new.xls", 6, "new"}));
  EXPECT_EQ(ReadFile(file), before);

  // A folder that is a file.
  WriteFile(dir_ / "plain", "x");
  EXPECT_FALSE(SaveSettings(dir_ / "plain" / "tarnwick.oxp", {"f", 1, "a"}));
  EXPECT_EQ(ReadFile(dir_ / "plain"), "x");
}

TEST_F(SettingsTest, ReadOnlyFolder) {
  const fs::path locked = dir_ / "locked";
  fs::create_directories(locked);
  const fs::path file = locked / "tarnwick.oxp";
  ASSERT_TRUE(SaveSettings(file, {"old.xls", 5, "old"}));
  const std::string before = ReadFile(file);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (std::ofstream(locked / "probe").is_open()) {
    GTEST_SKIP() << "permissions do not stop writes here (running as root)";
  }
  // The old file itself is still writable; the save fails because it needs to create a new file in
  // the folder.
  EXPECT_FALSE(SaveSettings(file, {"new.xls", 6, "new"}));
  EXPECT_EQ(ReadFile(file), before);
  TSettingsValues values;
  EXPECT_TRUE(LoadSettings(file, values).fileName);
  EXPECT_EQ(values.fileName, "old.xls");
}

}  // namespace
}  // namespace tarnwick

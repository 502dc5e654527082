// Decoding the shared-string table from hand-laid record groups: strings cut
// across CONTINUE bodies (with the character width changing at the cut),
// formatting runs and extension blocks that run on into the next body, empty
// strings, and damaged tables cut or inflated in every way a file can be.
#include "reader/sst_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/blob_array.h"
#include "base/host_conversions.h"
#include "support/biff_builder.h"

namespace tarnwick {
namespace {

using test::ByteWriter;
using Bytes = std::vector<uint8_t>;

// A record group of the given bodies; an empty body leaves its position
// without a blob, as the record loop does.
std::unique_ptr<TXLSBlobArray> Group(const std::vector<Bytes>& bodies) {
  auto group = std::make_unique<TXLSBlobArray>();
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (bodies[i].empty()) {
      group->SetBlob(static_cast<uint32_t>(i), nullptr);
      continue;
    }
    auto blob = std::make_unique<TXLSBlob>(static_cast<uint32_t>(bodies[i].size()));
    std::memcpy(blob->Data(), bodies[i].data(), bodies[i].size());
    blob->SetDataLength(static_cast<uint32_t>(bodies[i].size()));
    group->SetBlob(static_cast<uint32_t>(i), std::move(blob));
  }
  return group;
}

struct Decoded {
  uint32_t completed = 0;
  uint32_t announced = 0;
  std::vector<std::u16string> strings;  // positions 1..wanted
};

Decoded Decode(const std::vector<Bytes>& bodies, size_t wanted) {
  Decoded out;
  TXLSSharedStrings strings;
  EXPECT_EQ(ReadSST(*Group(bodies), strings, out.completed, out.announced), 1);
  for (size_t k = 1; k <= wanted; ++k)
    out.strings.emplace_back(strings.Item(static_cast<uint32_t>(k)));
  return out;
}

Bytes Sst(uint32_t unique, ByteWriter strings) {
  ByteWriter w;
  w.U32(unique + 5).U32(unique).Raw(strings.Data());
  return w.Data();
}

// An 8-bit string without runs or extension.
ByteWriter& Plain(ByteWriter& w, std::u16string_view text) {
  return w.U16(static_cast<uint16_t>(text.size())).U8(0).Latin1(text);
}

struct Case {
  const char* name;
  std::vector<Bytes> bodies;
  std::vector<std::u16string> expected;  // positions 1.. (more than decoded: empty)
  uint32_t completed;
  uint32_t announced;
};

std::vector<Case> WellFormedCases() {
  std::vector<Case> cases;
  {
    ByteWriter s;
    Plain(s, u"one");
    s.U16(4).U8(0).Latin1(u"ab");  // cut after two 8-bit characters
    ByteWriter c;
    c.U8(1).Utf16(u"Жд");
    Plain(c, u"end");
    cases.push_back({"Split8BitThenUtf16", {Sst(3, s), c.Data()}, {u"one", u"abЖд", u"end"}, 3, 3});
  }
  {
    ByteWriter s;
    s.U16(5).U8(1).Utf16(u"中文");  // cut after two UTF-16 characters
    ByteWriter c1;
    c1.U8(0).Latin1(u"x");
    ByteWriter c2;
    c2.U8(1).Utf16(u"ДЖ");
    Plain(c2, u"z");
    cases.push_back(
        {"SplitTwiceWidthChanging", {Sst(2, s), c1.Data(), c2.Data()}, {u"中文xДЖ", u"z"}, 2, 2});
  }
  {
    ByteWriter s;
    s.U16(4).U8(0x08).U16(2).Latin1(u"rich");  // characters end the body
    ByteWriter c;
    // The runs, looking like a string header to catch a reader that takes
    // them for one.
    c.U16(2).U8(0).U8('z').U16(1).U16(3);
    Plain(c, u"next");
    cases.push_back({"RunsStartTheContinue", {Sst(2, s), c.Data()}, {u"rich", u"next"}, 2, 2});
  }
  {
    ByteWriter s;
    s.U16(3).U8(0x04).U32(10).Latin1(u"ext").U32(0x00030003);  // 4 of 10 extension bytes
    ByteWriter c;
    c.U16(3).U8(0).U8('q').U16(0);  // the other 6
    Plain(c, u"after");
    cases.push_back({"ExtensionCrossesBoundary", {Sst(2, s), c.Data()}, {u"ext", u"after"}, 2, 2});
  }
  {
    ByteWriter s;
    s.U16(3).U8(0x0D).U16(3).U32(5).Utf16(u"все").U32(1).U32(2);  // 2 of 3 runs
    ByteWriter c;
    c.U32(3).U8(9).U8(9).U8(9).U8(9).U8(9);  // last run, then the extension
    Plain(c, u"tail");
    cases.push_back(
        {"RunsAndExtensionCrossBoundary", {Sst(2, s), c.Data()}, {u"все", u"tail"}, 2, 2});
  }
  {
    ByteWriter s;
    Plain(s, u"first");
    ByteWriter c;
    Plain(c, u"second");  // a string that starts the CONTINUE has no option byte before it
    cases.push_back(
        {"StringStartsTheContinue", {Sst(2, s), c.Data()}, {u"first", u"second"}, 2, 2});
  }
  {
    ByteWriter c;
    Plain(c, u"only");
    cases.push_back({"CountsAloneInFirstBody", {Sst(1, {}), c.Data()}, {u"only"}, 1, 1});
  }
  {
    ByteWriter s;
    Plain(s, u"a");
    s.U16(0).U8(0);
    Plain(s, u"b");
    cases.push_back({"EmptyStringInTheMiddle", {Sst(3, s)}, {u"a", u"", u"b"}, 3, 3});
  }
  {
    // An empty string reads only its count and option byte, whatever the
    // option byte says.
    ByteWriter s;
    Plain(s, u"a");
    s.U16(0).U8(0x0C);
    Plain(s, u"b");
    cases.push_back({"EmptyStringIgnoresItsFlags", {Sst(3, s)}, {u"a", u"", u"b"}, 3, 3});
  }
  {
    ByteWriter s;
    Plain(s, u"é");  // 8-bit text goes through the host code page
    s.U16(1).U8(0).U8(0x80);
    cases.push_back({"AnsiThroughCodePage", {Sst(2, s)}, {u"é", u"€"}, 2, 2});
  }
  {
    ByteWriter s;
    Plain(s, u"a");
    Plain(s, u"b");
    Plain(s, u"c");
    cases.push_back({"StringsBeyondTheCountAreNotRead", {Sst(2, s)}, {u"a", u"b", u""}, 2, 2});
  }
  return cases;
}

std::vector<Case> DamagedCases() {
  std::vector<Case> cases;
  {
    ByteWriter s;
    Plain(s, u"a");
    Plain(s, u"bc");
    ByteWriter w;
    w.U32(0xFFFFFFFF).U32(0xFFFFFFFF).Raw(s.Data());
    cases.push_back({"BillionsAnnouncedFewPresent", {w.Data()}, {u"a", u"bc", u""}, 2, 0xFFFFFFFF});
  }
  {
    ByteWriter s;
    Plain(s, u"a");
    s.U16(7);  // count only: the header is cut by the end of the body
    ByteWriter c;
    c.U8(0).Latin1(u"abcdefg");
    cases.push_back({"HeaderCutByBodyEnd", {Sst(2, s), c.Data()}, {u"a", u""}, 1, 2});
  }
  {
    ByteWriter s;
    Plain(s, u"a");
    s.U16(2).U8(0x08).U8(1);  // half a run count
    cases.push_back({"RunCountCut", {Sst(2, s)}, {u"a", u""}, 1, 2});
  }
  {
    ByteWriter s;
    Plain(s, u"a");
    s.U16(2).U8(0x04).U16(1);  // half an extension size
    cases.push_back({"ExtensionSizeCut", {Sst(2, s)}, {u"a", u""}, 1, 2});
  }
  {
    ByteWriter s;
    s.U16(1000).U8(0).Latin1(u"abc");  // characters run out with no CONTINUE
    cases.push_back({"CharactersRunOut", {Sst(1, s)}, {u"abc"}, 0, 1});
  }
  {
    ByteWriter s;
    s.U16(1000).U8(1).Utf16(u"ab");
    ByteWriter c;
    c.U8(0).Latin1(u"cd");
    cases.push_back({"SplitStringRunsOutInContinue", {Sst(2, s), c.Data()}, {u"abcd", u""}, 0, 2});
  }
  {
    ByteWriter s;
    s.U16(2).U8(0x04).U32(0xFFFFFFFF).Latin1(u"xy");
    ByteWriter c;
    Plain(c, u"never");
    cases.push_back({"HugeExtensionEndsTheGroup", {Sst(2, s), c.Data()}, {u"xy", u""}, 1, 2});
  }
  {
    ByteWriter s;
    s.U16(2).U8(0x08).U16(0xFFFF).Latin1(u"xy");
    ByteWriter c;
    Plain(c, u"never");
    cases.push_back({"HugeRunCountEndsTheGroup", {Sst(2, s), c.Data()}, {u"xy", u""}, 1, 2});
  }
  {
    ByteWriter s;
    s.U16(4).U8(0).Latin1(u"ab");
    ByteWriter c;
    c.U8(0).Latin1(u"cd");
    Plain(c, u"lost");
    cases.push_back(
        {"EmptyContinueEndsTheGroup", {Sst(2, s), Bytes{}, c.Data()}, {u"ab", u""}, 0, 2});
  }
  {
    // Only the whole UTF-16 units of a cut body count; the stray byte is
    // dropped and the rest of the string comes from the next body.
    ByteWriter s;
    s.U16(3).U8(1).Utf16(u"a").U8('b');
    ByteWriter c;
    c.U8(0).Latin1(u"cd");
    cases.push_back({"OddByteAtCut", {Sst(1, s), c.Data()}, {u"acd"}, 1, 1});
  }
  {
    // An option byte with no characters after it at the start of a CONTINUE.
    ByteWriter s;
    s.U16(2).U8(0).Latin1(u"a");
    cases.push_back({"ContinueWithOnlyOptionByte", {Sst(1, s), Bytes{0}}, {u"a"}, 0, 1});
  }
  cases.push_back({"BodyShorterThanCounts", {Bytes{1, 0, 0, 0, 2}}, {u""}, 0, 0});
  cases.push_back({"NoFirstBody", {Bytes{}}, {u""}, 0, 0});
  return cases;
}

void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Decoded d = Decode(c.bodies, c.expected.size());
  EXPECT_EQ(d.completed, c.completed);
  EXPECT_EQ(d.announced, c.announced);
  EXPECT_EQ(d.strings, c.expected);
}

TEST(ReadSST, WellFormedTables) {
  for (const Case& c : WellFormedCases()) Check(c);
}

TEST(ReadSST, DamagedTables) {
  for (const Case& c : DamagedCases()) Check(c);
}

// Lays strings out the way a writer may: bodies of at most `limit` bytes, a
// string header never cut, characters cut anywhere between characters (the
// next body starting with an option byte whose width is chosen at random
// when the rest fits in 8 bits), runs and extension blocks cut anywhere.
struct Extended {
  std::u16string text;
  bool wide;
  uint16_t runs;
  uint32_t extension;
};

class Layout {
 public:
  Layout(size_t limit, std::mt19937& rng) : limit_(limit), rng_(rng) { bodies_.emplace_back(); }

  std::vector<Bytes> Lay(const std::vector<Extended>& strings) {
    Put32(static_cast<uint32_t>(strings.size() * 2));
    Put32(static_cast<uint32_t>(strings.size()));
    for (const Extended& s : strings) LayOne(s);
    return bodies_;
  }

 private:
  size_t Room() const { return limit_ - bodies_.back().size(); }
  void Put(uint8_t b) { bodies_.back().push_back(b); }
  void Put16(uint16_t v) {
    Put(v & 0xFF);
    Put(v >> 8);
  }
  void Put32(uint32_t v) {
    Put16(v & 0xFFFF);
    Put16(v >> 16);
  }

  void LayOne(const Extended& s) {
    const bool empty = s.text.empty();
    const size_t header = 3 + (!empty && s.runs ? 2 : 0) + (!empty && s.extension ? 4 : 0);
    if (Room() < header) bodies_.emplace_back();
    Put16(static_cast<uint16_t>(s.text.size()));
    if (empty) {
      Put(0);
      return;
    }
    Put((s.wide ? 1 : 0) | (s.runs ? 8 : 0) | (s.extension ? 4 : 0));
    if (s.runs) Put16(s.runs);
    if (s.extension) Put32(s.extension);
    bool wide = s.wide;
    for (size_t i = 0; i < s.text.size();) {
      const size_t fit = Room() / (wide ? 2 : 1);
      if (fit == 0) {
        bodies_.emplace_back();
        bool narrowOk = true;
        for (size_t j = i; j < s.text.size(); ++j) narrowOk = narrowOk && s.text[j] < 0x100;
        wide = !narrowOk || rng_() % 2 == 0;
        Put(wide ? 1 : 0);
        continue;
      }
      for (size_t k = 0; k < fit && i < s.text.size(); ++k, ++i) {
        if (wide) {
          Put16(s.text[i]);
        } else {
          Put(static_cast<uint8_t>(s.text[i]));
        }
      }
    }
    for (size_t tail = size_t{s.runs} * 4 + s.extension; tail > 0; --tail) {
      if (Room() == 0) bodies_.emplace_back();
      Put(0xAB);
    }
  }

  size_t limit_;
  std::mt19937& rng_;
  std::vector<Bytes> bodies_;
};

std::vector<Extended> RandomStrings(std::mt19937& rng, size_t count) {
  // Characters that Windows-1252 maps to themselves, and some beyond 8 bits.
  const std::u16string narrow = u"abcXYZ 019éüßÿ¡";
  const std::u16string beyond = u"ЖдŁő中文∑";
  std::vector<Extended> strings;
  for (size_t n = 0; n < count; ++n) {
    Extended s{};
    const size_t length = rng() % 5 == 0 ? 0 : rng() % 40;
    s.wide = rng() % 3 == 0;
    for (size_t i = 0; i < length; ++i) {
      if (s.wide && rng() % 2 == 0) {
        s.text += beyond[rng() % beyond.size()];
      } else {
        s.text += narrow[rng() % narrow.size()];
      }
    }
    s.runs = rng() % 3 == 0 ? static_cast<uint16_t>(1 + rng() % 6) : 0;
    s.extension = rng() % 4 == 0 ? 1 + rng() % 30 : 0;
    strings.push_back(s);
  }
  return strings;
}

TEST(ReadSST, RandomLayoutsDecodeEveryString) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const std::vector<Extended> strings = RandomStrings(rng, 1 + rng() % 30);
    const size_t limit = 12 + rng() % 60;
    const std::vector<Bytes> bodies = Layout(limit, rng).Lay(strings);
    const Decoded d = Decode(bodies, strings.size() + 1);
    ASSERT_EQ(d.completed, strings.size());
    ASSERT_EQ(d.announced, strings.size());
    for (size_t k = 0; k < strings.size(); ++k) EXPECT_EQ(d.strings[k], strings[k].text) << k;
    EXPECT_EQ(d.strings.back(), u"");
  }
}

// 8-bit texts of every length up to 40, all ASCII or with a high byte at
// an edge of an eight-byte block or in between, decode through the code
// page's table alike whether ASCII is widened eight bytes at a time (a code
// page keeping ASCII as it is, as the default does) or byte by byte (one
// whose byte 0x7F, which no text holds, is another character).
TEST(ReadSST, EightBitTextsDecodeAlikeWithAndWithoutTheAsciiSteps) {
  std::vector<Bytes> texts;
  for (size_t length = 0; length <= 40; ++length) {
    Bytes ascii(length);
    for (size_t i = 0; i < length; ++i) ascii[i] = static_cast<uint8_t>('a' + i % 26);
    texts.push_back(ascii);
    for (size_t high : {size_t{0}, size_t{7}, size_t{8}, length / 2, length - 1}) {
      if (high >= length) continue;
      for (uint8_t byte : {uint8_t{0x80}, uint8_t{0x9F}, uint8_t{0xE9}}) {
        Bytes mixed = ascii;
        mixed[high] = byte;
        texts.push_back(mixed);
      }
    }
  }
  ByteWriter w;
  for (const Bytes& text : texts) w.U16(static_cast<uint16_t>(text.size())).U8(0).Raw(text);
  const std::vector<Bytes> bodies = {Sst(static_cast<uint32_t>(texts.size()), w)};
  THostSettings other = DefaultHostSettings();
  other.CodePage[0x7F] = u'\u2302';
  for (const THostSettings& settings : {DefaultHostSettings(), other}) {
    SetHostSettings(settings);
    const Decoded d = Decode(bodies, texts.size());
    ASSERT_EQ(d.completed, texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
      std::u16string expected;
      for (uint8_t byte : texts[k]) expected += settings.CodePage[byte];
      EXPECT_EQ(d.strings[k], expected) << k;
    }
  }
  SetHostSettings(DefaultHostSettings());
}

// Every cut of every body of a valid table: the strings completed are the
// right ones, the one in progress holds a beginning of its text, and the
// positions after it are empty.
TEST(ReadSST, EveryTruncationYieldsAPrefix) {
  std::mt19937 rng(99);
  const std::vector<Extended> strings = RandomStrings(rng, 25);
  const std::vector<Bytes> valid = Layout(40, rng).Lay(strings);
  ASSERT_GT(valid.size(), 3u);
  for (size_t cutBody = 0; cutBody < valid.size(); ++cutBody) {
    for (size_t length = 0; length < valid[cutBody].size(); ++length) {
      SCOPED_TRACE(testing::Message() << "body " << cutBody << " cut to " << length);
      std::vector<Bytes> bodies(valid.begin(), valid.begin() + cutBody + 1);
      bodies.back().resize(length);
      const Decoded d = Decode(bodies, strings.size());
      ASSERT_LE(d.completed, strings.size());
      for (size_t k = 0; k < d.completed; ++k) ASSERT_EQ(d.strings[k], strings[k].text) << k;
      if (d.completed < strings.size()) {
        const std::u16string& partial = d.strings[d.completed];
        ASSERT_EQ(strings[d.completed].text.substr(0, partial.size()), partial);
      }
      for (size_t k = d.completed + 1; k < strings.size(); ++k) ASSERT_EQ(d.strings[k], u"") << k;
    }
  }
}

// A table cut inside a string and then read on from a second group (which
// announces the count of all four) into the same strings: the cut string
// goes on with the second group's first string and the rest follow it.
TEST(ReadSST, ASecondGroupGoesOnWithTheCutString) {
  TXLSSharedStrings strings;
  uint32_t completed = 0;
  uint32_t announced = 0;
  ByteWriter first;
  Plain(first, u"one");
  first.U16(5).U8(0).Latin1(u"tw");  // cut after two of five characters
  ASSERT_EQ(ReadSST(*Group({Sst(3, first)}), strings, completed, announced), 1);
  EXPECT_EQ(completed, 1u);
  EXPECT_EQ(strings.Count(), 2u);
  EXPECT_EQ(strings.Item(2), u"tw");

  ByteWriter second;
  Plain(second, u"o");
  second.U16(0).U8(0);  // an empty string
  Plain(second, u"three");
  ASSERT_EQ(ReadSST(*Group({Sst(4, second)}), strings, completed, announced), 1);
  EXPECT_EQ(completed, 4u);
  ASSERT_EQ(strings.Count(), 4u);
  EXPECT_EQ(strings.Item(1), u"one");
  EXPECT_EQ(strings.Item(2), u"two");
  EXPECT_EQ(strings.Item(3), u"");
  EXPECT_EQ(strings.Item(4), u"three");
  EXPECT_EQ(strings.Item(0), u"");
  EXPECT_EQ(strings.Item(5), u"");
  EXPECT_EQ(strings.Item(UINT32_MAX), u"");
}

TEST(ReadSST, BillionsAnnouncedAcrossManyBodies) {
  // Every body a run of empty strings: the work stays with the bytes present.
  std::vector<Bytes> bodies;
  ByteWriter first;
  first.U32(0xFFFFFFFF).U32(0xFFFFFFFF);
  for (int i = 0; i < 100; ++i) first.U16(0).U8(0);
  bodies.push_back(first.Data());
  for (int b = 0; b < 50; ++b) {
    ByteWriter c;
    for (int i = 0; i < 100; ++i) c.U16(0).U8(0);
    bodies.push_back(c.Data());
  }
  const Decoded d = Decode(bodies, 1);
  EXPECT_EQ(d.completed, 5100u);
  EXPECT_EQ(d.announced, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tarnwick

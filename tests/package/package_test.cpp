// The package layer on archives written by the test ZIP writer: every
// layout read back, each damage refused with its reason, the inflate
// bounds, and the XML parser's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/part_stream.h"
#include "package/relationships.h"
#include "package/xml_part.h"
#include "package/zip_archive.h"
#include "support/cfb_writer.h"
#include "support/zip_writer.h"

namespace tarnwick {
namespace {

using test::BuildZip;
using test::ZipEntryData;
using test::ZipLayout;
using test::ZipOptions;

// The whole part as a text, and the status that ended the stream.
TPartStatus ReadAll(const TZipArchive& archive, const TZipEntry& entry, std::string& out,
                    uint64_t bound = TPartStream::kAbsoluteBound) {
  TPartStream stream(archive, entry, bound);
  for (;;) {
    const uint8_t* data = nullptr;
    size_t length = 0;
    const TPartStatus status = stream.Next(data, length);
    if (status != TPartStatus::Ok) return status;
    out.append(reinterpret_cast<const char*>(data), length);
  }
}

std::string Pattern(size_t size) {
  std::string text;
  for (size_t k = 0; k < size; ++k) text += static_cast<char>('a' + (k * 7 + k / 13) % 26);
  return text;
}

struct LayoutCase {
  const char* name;
  bool deflate;
  bool data_descriptor;
  bool zip64;
  std::string comment;
};

TEST(ZipArchiveTest, EveryLayoutReadsBack) {
  const LayoutCase cases[] = {
      {"stored", false, false, false, ""},
      {"deflate", true, false, false, ""},
      {"data descriptor", true, true, false, ""},
      {"zip64", true, false, true, ""},
      {"zip64 stored with descriptor", false, true, true, ""},
      {"comment after the end record", true, false, false, std::string(300, 'c')},
  };
  const std::string big = Pattern(300000);  // more than one inflate piece
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ZipOptions options;
    options.zip64 = c.zip64;
    options.comment = c.comment;
    const std::vector<uint8_t> bytes = BuildZip({{"xl/One.xml", big, c.deflate, c.data_descriptor},
                                                 {"two", "second", c.deflate, c.data_descriptor}},
                                                options);
    std::string reason;
    const auto archive = TZipArchive::Open(bytes, reason);
    ASSERT_NE(archive, nullptr) << reason;
    const TZipEntry* one = archive->Find("/XL/one.XML");  // case and a leading slash
    ASSERT_NE(one, nullptr);
    std::string text;
    EXPECT_EQ(ReadAll(*archive, *one, text), TPartStatus::End);
    EXPECT_EQ(text, big);
    text.clear();
    EXPECT_EQ(ReadAll(*archive, *archive->Find("two"), text), TPartStatus::End);
    EXPECT_EQ(text, "second");
    EXPECT_EQ(archive->Find("three"), nullptr);
  }
}

// Each damage of a sound two-entry archive and the reason it is refused with.
TEST(ZipArchiveTest, DamagedDirectoriesAreRefusedWithTheirReason) {
  ZipLayout layout;
  const std::vector<uint8_t> sound =
      BuildZip({{"a.xml", Pattern(1000)}, {"b.xml", Pattern(500)}}, {}, &layout);
  struct Damage {
    const char* reason;
    std::function<void(std::vector<uint8_t>&)> apply;
  };
  const Damage damages[] = {
      {"no end of central directory record", [&](auto& b) { b[layout.end_offset] = 'X'; }},
      {"central directory outside the file",
       [&](auto& b) { test::PutLe32(b, layout.end_offset + 16, 0x7FFFFFFF); }},
      {"central directory outside the file",
       [&](auto& b) { test::PutLe32(b, layout.end_offset + 12, 0x7FFFFFFF); }},
      {"more entries than the central directory holds",
       [&](auto& b) { test::PutLe16(b, layout.end_offset + 10, 60000); }},
      {"central directory entry 1 damaged", [&](auto& b) { b[layout.central_offsets[1]] = 'X'; }},
      {"local header of b.xml outside the file or damaged",
       [&](auto& b) { test::PutLe32(b, layout.central_offsets[1] + 42, 0xFFFFFFF0); }},
      {"local header of b.xml outside the file or damaged",
       [&](auto& b) { test::PutLe32(b, layout.central_offsets[1] + 42, 5); }},
      {"data of a.xml outside the file",
       [&](auto& b) { test::PutLe32(b, layout.central_offsets[0] + 20, 0x10000000); }},
      {"entries a.xml and b.xml overlap",
       [&](auto& b) {
         const uint64_t a_data = layout.local_offsets[0] + 30 + 5;
         test::PutLe32(b, layout.central_offsets[0] + 20,
                       static_cast<uint32_t>(layout.local_offsets[1] - a_data + 10));
       }},
      {"two entries named A.xml", [&](auto& b) { b[layout.central_offsets[1] + 46] = 'A'; }},
  };
  for (const Damage& damage : damages) {
    std::vector<uint8_t> bytes = sound;
    damage.apply(bytes);
    std::string reason;
    EXPECT_EQ(TZipArchive::Open(bytes, reason), nullptr) << damage.reason;
    EXPECT_EQ(reason, damage.reason);
  }
}

// Every truncation of a sound archive either opens (a truncation that
// leaves a valid end record cannot) or is refused; none reads outside.
TEST(ZipArchiveTest, EveryTruncationIsRefused) {
  const std::vector<uint8_t> sound = BuildZip({{"a.xml", Pattern(200)}, {"b", "x"}});
  for (size_t length = 0; length < sound.size(); ++length) {
    std::string reason;
    const auto archive =
        TZipArchive::Open(std::vector<uint8_t>(sound.begin(), sound.begin() + length), reason);
    EXPECT_EQ(archive, nullptr) << length;
    EXPECT_FALSE(reason.empty());
  }
}

TEST(PartStreamTest, BoundsStopABombAndSayWhichBound) {
  const std::string zeros(32 * 1024 * 1024, '\0');  // inflates 1000-fold
  const std::vector<uint8_t> bytes =
      BuildZip({{"bomb", zeros}, {"liar", zeros, true, false, 1000}});
  std::string reason;
  const auto archive = TZipArchive::Open(bytes, reason);
  ASSERT_NE(archive, nullptr) << reason;
  ASSERT_LT(archive->Size() * TPartStream::kRelativeBound, zeros.size());
  std::string text;
  EXPECT_EQ(ReadAll(*archive, *archive->Find("bomb"), text), TPartStatus::RelativeBound);
  EXPECT_LE(text.size(), archive->Size() * TPartStream::kRelativeBound);
  text.clear();
  EXPECT_EQ(ReadAll(*archive, *archive->Find("bomb"), text, 100000), TPartStatus::AbsoluteBound);
  EXPECT_LE(text.size(), 100000u);
  text.clear();
  EXPECT_EQ(ReadAll(*archive, *archive->Find("liar"), text), TPartStatus::LongerThanStated);
  EXPECT_NE(DescribePartStatus(TPartStatus::RelativeBound).find("relative bound"),
            std::string::npos);
  EXPECT_NE(DescribePartStatus(TPartStatus::AbsoluteBound).find("absolute bound"),
            std::string::npos);
}

TEST(PartStreamTest, DamagedDeflateDataAndUnknownMethodsAreReported) {
  ZipLayout layout;
  std::vector<uint8_t> bytes =
      BuildZip({{"a", Pattern(5000)}, {"b", Pattern(100), false}}, {}, &layout);
  for (size_t k = 0; k < 40; ++k) bytes[layout.local_offsets[0] + 31 + k] ^= 0x5A;
  test::PutLe16(bytes, layout.central_offsets[1] + 10, 12);  // bzip2
  std::string reason;
  const auto archive = TZipArchive::Open(bytes, reason);
  ASSERT_NE(archive, nullptr) << reason;
  std::string text;
  EXPECT_EQ(ReadAll(*archive, *archive->Find("a"), text), TPartStatus::Corrupt);
  EXPECT_EQ(ReadAll(*archive, *archive->Find("b"), text), TPartStatus::Unreadable);
}

class CountingHandler final : public IXmlPartHandler {
 public:
  bool Start(std::string_view name, const char**) override {
    names += std::string(name) + " ";
    return true;
  }
  bool End(std::string_view) override { return true; }
  bool Text(std::string_view piece) override {
    text += piece;
    return true;
  }
  std::string names, text;
};

TEST(XmlPartTest, HostileDocumentsAreRefused) {
  const std::string deep = std::string(300 * 3, ' ');
  std::string nested;
  for (int k = 0; k < 300; ++k) nested += "<a>";
  struct Case {
    const char* name;
    std::string xml;
    TXmlStatus status;
  };
  const Case cases[] = {
      {"plain, prefixed names", "<x:root xmlns:x='u'><x:c>t&amp;u</x:c></x:root>", TXmlStatus::Ok},
      {"entity expansion",
       "<!DOCTYPE r [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;'>]><r>&b;&b;</r>",
       TXmlStatus::Doctype},
      {"external entity", "<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r>&e;</r>",
       TXmlStatus::Doctype},
      {"external DTD", "<!DOCTYPE r SYSTEM 'http://127.0.0.1:1/x.dtd'><r/>", TXmlStatus::Doctype},
      {"undeclared entity", "<r>&e;</r>", TXmlStatus::Malformed},
      {"deep nesting", nested, TXmlStatus::TooDeep},
      {"not well-formed", "<r><c></r>", TXmlStatus::Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto archive = [&] {
      std::string reason;
      return TZipArchive::Open(BuildZip({{"p.xml", c.xml}}), reason);
    }();
    ASSERT_NE(archive, nullptr);
    CountingHandler handler;
    const TXmlResult result = ReadXmlPart(*archive, *archive->Find("p.xml"), handler);
    EXPECT_EQ(result.Status, c.status) << result.Reason;
    EXPECT_EQ(handler.text.find("root:"), std::string::npos);
    if (c.status == TXmlStatus::Ok) {
      EXPECT_EQ(handler.names, "root c ");
      EXPECT_EQ(handler.text, "t&u");
    } else {
      EXPECT_NE(result.Reason.find("p.xml: "), std::string::npos);
    }
  }
}

TEST(RelationshipsTest, TargetsResolveAgainstTheSourceFolder) {
  struct Case {
    const char* source;
    const char* target;
    const char* part;
  };
  const Case cases[] = {
      {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/worksheets/sheet1.xml", "../comments1.xml", "xl/comments1.xml"},
      {"xl/worksheets/sheet1.xml", "./../../../x.xml", "x.xml"},
      {"", "xl/workbook.xml", "xl/workbook.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveTarget(c.source, c.target), c.part) << c.target;
  EXPECT_EQ(RelationshipsPartName("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(RelationshipsPartName(""), "_rels/.rels");
}

}  // namespace
}  // namespace tarnwick

// The worksheet parts' XML scanner against expat: the same events for
// every document of a table, whatever the pieces it is fed in; and its
// refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/xml_part.h"
#include "package/xml_scanner.h"
#include "package/zip_archive.h"
#include "support/zip_writer.h"

namespace tarnwick {
namespace {

// Every event as a line: start with its attributes, text, end; adjacent
// texts joined (both parsers may split a text anywhere).
class TRecorder final : public IXmlPartHandler {
 public:
  bool Start(std::string_view name, const char** attrs) override {
    Flush();
    events += "<" + std::string(name);
    for (; attrs[0]; attrs += 2) events += " " + std::string(attrs[0]) + "=[" + attrs[1] + "]";
    events += ">\n";
    return true;
  }
  bool End(std::string_view name) override {
    Flush();
    events += "</" + std::string(name) + ">\n";
    return true;
  }
  bool Text(std::string_view piece) override {
    text += piece;
    return true;
  }
  std::string Events() {
    Flush();
    return events;
  }

 private:
  void Flush() {
    if (!text.empty()) events += "text[" + text + "]\n";
    text.clear();
  }
  std::string events;
  std::string text;
};

TXmlResult WithExpat(const std::string& xml, TRecorder& recorder) {
  std::string reason;
  const auto archive = TZipArchive::Open(test::BuildZip({{"p.xml", xml}}), reason);
  return ReadXmlPart(*archive, *archive->Find("p.xml"), recorder);
}

TEST(XmlScannerTest, SameEventsAsExpatInPiecesOfEverySize) {
  const std::string documents[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"u\" xmlns:r=\"v\">"
      "<sheetData><row r=\"1\" ht='12.75'><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
      "<c r=\"B1\"><f>IF(A1&gt;1,\"a&amp;b\",&quot;&apos;)</f><v>2</v></c></row></sheetData>"
      "<mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/></mergeCells></worksheet>\n",
      "<r><!-- a comment with <tags> --><t xml:space = 'preserve' > two  words </t>"
      "<![CDATA[<raw & text>]]><x a=\"&#65;&#x42;&#x3b1;&#x1F600;\"/></r>",
      "<x:root xmlns:x=\"n\"><x:c x:r=\"A1\">\xce\xb1\xce\xb2&#13;&#10;</x:c></x:root>",
      // Plain and decoded values side by side, the other quote in a value,
      // an empty value, prefixed names.
      "<r xmlns:x=\"n\" a=\"x'y\" b='&amp;&lt;' c=\"plain\" d='q\"q' e=\"\">"
      "<x:e x:f=\"1\" g='&#65;' h=\"\">t&amp;u</x:e ></r>",
      // Line ends and white space in texts, values and CDATA, raw and as
      // references.
      "<r a=\"x\r\ny\rz\tw\nv&#13;&#10;&#9;.\" b='\r'>a\r\nb\rc\r\r\nd&#13;e\r"
      "<![CDATA[f\r\ng\r]]>\r\n</r>\r\n",
  };
  for (const std::string& xml : documents) {
    TRecorder expected;
    ASSERT_TRUE(WithExpat(xml, expected).ok()) << xml;
    const std::string want = expected.Events();
    for (size_t piece = 1; piece <= xml.size(); ++piece) {
      TRecorder got;
      const TXmlResult result = ScanXmlText(xml, piece, got);
      ASSERT_TRUE(result.ok()) << result.Reason << " piece " << piece;
      ASSERT_EQ(got.Events(), want) << "piece " << piece;
    }
  }
}

// A text's line ends, wherever the pieces split it; a CR by reference
// stays a CR.
TEST(XmlScannerTest, ReadsTextLineEndsAsOneLineFeed) {
  struct Case {
    std::string text;
    std::string read;
  };
  const Case cases[] = {
      {"a\r\nb", "a\nb"},      {"a\rb", "a\nb"},     {"a\r\r\nb", "a\n\nb"},
      {"a\n\rb", "a\n\nb"},    {"a&#13;b", "a\rb"},  {"a&#13;\nb", "a\r\nb"},
      {"a\r&#10;b", "a\n\nb"}, {"&amp;\r\n", "&\n"}, {"\r", "\n"},
  };
  for (const Case& c : cases) {
    const std::string xml = "<r>" + c.text + "</r>";
    for (size_t piece = 1; piece <= xml.size(); ++piece) {
      TRecorder got;
      ASSERT_TRUE(ScanXmlText(xml, piece, got).ok()) << c.text;
      EXPECT_EQ(got.Events(), "<r>\ntext[" + c.read + "]\n</r>\n") << c.text << " piece " << piece;
    }
  }
}

// A CR LF pair split between two pieces of a part (stored, so that the
// pieces are as long as it is inflated in).
TEST(XmlScannerTest, ReadsALineEndSplitBetweenPartPiecesAsOne) {
  // The CR is the piece's last byte.
  const std::string run(TPartStream::kPieceSize - 4, 'x');
  const std::string xml = "<r>" + run + "\r\ny</r>";
  std::string reason;
  const auto archive = TZipArchive::Open(test::BuildZip({{"p.xml", xml, false}}), reason);
  TRecorder got;
  ASSERT_TRUE(ScanXmlPart(*archive, *archive->Find("p.xml"), got).ok());
  EXPECT_EQ(got.Events(), "<r>\ntext[" + run + "\ny]\n</r>\n");
}

TEST(XmlScannerTest, RefusesWhatIsNotWellFormedOrHostile) {
  std::string deep;
  for (int k = 0; k < kMaxDepth + 1; ++k) deep += "<a>";
  struct Case {
    const char* name;
    std::string xml;
    TXmlStatus status;
  };
  const Case cases[] = {
      {"doctype", "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", TXmlStatus::Doctype},
      {"unknown entity", "<r>&e;</r>", TXmlStatus::Malformed},
      {"unknown entity in a value", "<r a='&e;'/>", TXmlStatus::Malformed},
      {"character reference 0", "<r>&#0;</r>", TXmlStatus::Malformed},
      {"surrogate reference", "<r>&#xD800;</r>", TXmlStatus::Malformed},
      {"mismatched end tag", "<r><c></v></r>", TXmlStatus::Malformed},
      {"end tag without start", "</r>", TXmlStatus::Malformed},
      {"unclosed element", "<r><c>", TXmlStatus::Malformed},
      {"unquoted value", "<r a=1/>", TXmlStatus::Malformed},
      {"'<' in a value", "<r a='<'/>", TXmlStatus::Malformed},
      {"text outside the root", "x<r/>", TXmlStatus::Malformed},
      {"two roots", "<r/><s/>", TXmlStatus::Malformed},
      {"nothing", "", TXmlStatus::Malformed},
      {"too deep", deep, TXmlStatus::TooDeep},
      {"a token longer than the bound", "<r>" + std::string(2 * kMaxTokenBytes, 'x') + "</r>",
       TXmlStatus::Malformed},
  };
  for (const Case& c : cases) {
    TRecorder recorder;
    const TXmlResult result = ScanXmlText(c.xml, 4096, recorder, "p.xml");
    EXPECT_EQ(result.Status, c.status) << c.name;
    EXPECT_NE(result.Reason.find("p.xml: "), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace tarnwick

// Copying a storage (the macro project) into memory: the tree keeps the
// container's shape and order with every stream's bytes; short streams keep
// what could be read; a failure anywhere leaves no tree.
#include "reader/file_storage_load.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cfb_writer.h"

namespace tarnwick {
namespace {

using test::CfbLayout;
using test::CfbWriter;
using test::PatternBytes;
using test::PutLe32;
namespace cfb = test::cfb;

std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

// "name{...}" for a storage, "name=size/length" for a stream.
std::string Describe(const TXLSFileItem& item) {
  if (const auto* storage = dynamic_cast<const TXLSFileStorage*>(&item)) {
    std::string out = Narrow(storage->Name) + "{";
    for (int32_t i = 0; i < storage->Count(); ++i) {
      if (i) out += " ";
      out += Describe(*storage->Items[i]);
    }
    return out + "}";
  }
  const auto& stream = dynamic_cast<const TXLSFileStream&>(item);
  return Narrow(stream.Name) + "=" + std::to_string(stream.Size) + "/" +
         (stream.Data ? std::to_string(stream.Data->DataLength()) : "none");
}

const TXLSFileItem* Find(const TXLSFileStorage& storage, const std::u16string& name) {
  for (const auto& item : storage.Items) {
    if (item->Name == name) return item.get();
  }
  return nullptr;
}

std::vector<uint8_t> DataOf(const TXLSFileItem* item) {
  const auto* stream = dynamic_cast<const TXLSFileStream*>(item);
  EXPECT_NE(stream, nullptr);
  if (!stream || !stream->Data) return {};
  const uint8_t* data = stream->Data->Data();
  return std::vector<uint8_t>(data, data + stream->Data->DataLength());
}

CfbWriter MacroProject() {
  CfbWriter writer;
  writer.AddStream("Workbook", PatternBytes(600))
      .AddStream("_VBA_PROJECT_CUR/PROJECT", PatternBytes(300, 1))
      .AddStream("_VBA_PROJECT_CUR/PROJECTwm", PatternBytes(40, 2))
      .AddStream("_VBA_PROJECT_CUR/VBA/dir", PatternBytes(500, 3))
      .AddStream("_VBA_PROJECT_CUR/VBA/Module1", PatternBytes(6000, 4))
      .AddStream("_VBA_PROJECT_CUR/VBA/_VBA_PROJECT", PatternBytes(7, 5))
      .AddStream("_VBA_PROJECT_CUR/VBA/Nil", {})
      .AddStorage("_VBA_PROJECT_CUR/Empty");
  return writer;
}

TEST(FileStorage, LoadsNestedStoragesInContainerOrder) {
  for (uint16_t version : {3, 4}) {
    auto file = TCompoundFile::OpenBuffer(MacroProject().Build({.major_version = version}));
    ASSERT_NE(file, nullptr);
    auto project = LoadFileStorageFrom(*file, u"_VBA_PROJECT_CUR");
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(Describe(*project),
              "_VBA_PROJECT_CUR{VBA{dir=500/500 Nil=0/0 Module1=6000/6000 _VBA_PROJECT=7/7} "
              "Empty{} PROJECT=300/300 PROJECTwm=40/40}");
    const auto* vba = dynamic_cast<const TXLSFileStorage*>(Find(*project, u"VBA"));
    ASSERT_NE(vba, nullptr);
    EXPECT_EQ(DataOf(Find(*vba, u"Module1")), PatternBytes(6000, 4));
    EXPECT_EQ(DataOf(Find(*vba, u"dir")), PatternBytes(500, 3));
    EXPECT_EQ(DataOf(Find(*project, u"PROJECTwm")), PatternBytes(40, 2));
  }
}

TEST(FileStorage, MissingStorageLeavesNoTree) {
  auto file = TCompoundFile::OpenBuffer(MacroProject().Build());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(LoadFileStorageFrom(*file, u"_VBA_PROJECT"), nullptr);
  TXLSFileStorage storage(u"_VBA_PROJECT");
  uint64_t budget = file->FileBytes();
  EXPECT_EQ(LoadFileStorage(storage, *file, budget), -1);
  EXPECT_EQ(storage.Count(), 0);
  // A stream of that name is no storage.
  EXPECT_EQ(LoadFileStorageFrom(*file, u"Workbook"), nullptr);
}

// A stream whose chain is shorter than its size keeps the bytes read (up to
// the end of its last sector) and its enumerated size; a size of almost
// 4 GB asks for no more memory than the chain holds.
TEST(FileStorage, ShortStreamsKeepOnlyTheBytesRead) {
  struct Case {
    const char* path;
    uint32_t size;
    int32_t expected_size;
    uint32_t expected_length;
  };
  const Case cases[] = {
      {"_VBA_PROJECT_CUR/VBA/Module1", 9000, 9000, 12 * 512},
      {"_VBA_PROJECT_CUR/VBA/Module1", 0xFFFFFFF0, -16, 12 * 512},
      {"_VBA_PROJECT_CUR/VBA/dir", 1000, 1000, 8 * 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CfbLayout layout;
    std::vector<uint8_t> bytes = MacroProject().Build({}, &layout);
    PutLe32(bytes, layout.EntryOffset(c.path) + cfb::kEntrySize, c.size);
    auto file = TCompoundFile::OpenBuffer(std::move(bytes));
    ASSERT_NE(file, nullptr);
    auto project = LoadFileStorageFrom(*file, u"_VBA_PROJECT_CUR");
    ASSERT_NE(project, nullptr);
    const auto* vba = dynamic_cast<const TXLSFileStorage*>(Find(*project, u"VBA"));
    ASSERT_NE(vba, nullptr);
    const std::string name = c.path + std::string("_VBA_PROJECT_CUR/VBA/").size();
    const auto* stream =
        dynamic_cast<const TXLSFileStream*>(Find(*vba, std::u16string(name.begin(), name.end())));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Size, c.expected_size);
    ASSERT_NE(stream->Data, nullptr);
    EXPECT_EQ(stream->Data->DataLength(), c.expected_length);
    EXPECT_LE(stream->Data->Capacity(), c.expected_length);
  }
}

// An element that cannot be opened ends the copy: the storages above it
// stop enumerating and report -1, and LoadFileStorageFrom gives no tree.
TEST(FileStorage, FailureStopsTheCopyAndLeavesNoTree) {
  CfbLayout layout;
  std::vector<uint8_t> bytes = MacroProject().Build({}, &layout);
  bytes[layout.EntryOffset("_VBA_PROJECT_CUR/VBA/dir") + cfb::kEntryType] = 3;  // not a stream
  auto file = TCompoundFile::OpenBuffer(std::move(bytes));
  ASSERT_NE(file, nullptr);
  TXLSFileStorage project(u"_VBA_PROJECT_CUR");
  uint64_t budget = file->FileBytes();
  EXPECT_EQ(LoadFileStorage(project, *file, budget), -1);
  EXPECT_EQ(Describe(project), "_VBA_PROJECT_CUR{VBA{dir=500/none}}");
  EXPECT_EQ(LoadFileStorageFrom(*file, u"_VBA_PROJECT_CUR"), nullptr);
}

TEST(FileStorage, NestingBeyondTheLimitFailsWithoutCrashing) {
  std::string path = "_VBA_PROJECT_CUR/";
  for (uint32_t i = 0; i < TCompoundStorage::kMaxStorageDepth + 5; ++i) path += "s/";
  auto file = TCompoundFile::OpenBuffer(CfbWriter().AddStream(path + "x", PatternBytes(5)).Build());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(LoadFileStorageFrom(*file, u"_VBA_PROJECT_CUR"), nullptr);
}

}  // namespace
}  // namespace tarnwick

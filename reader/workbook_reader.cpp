// The read of one workbook: opening the compound document and its workbook
// stream, the substream state machine the record loop feeds, and the steps
// around the loop (reset before, finishing and the macro project after).
#include "reader/workbook_reader.h"

#include <utility>

#include "base/compiler_hints.h"
#include "base/host_conversions.h"
#include "base/utf8.h"
#include "model/workbook.h"
#include "model/worksheets.h"
#include "reader/compound_file.h"
#include "reader/file_storage_load.h"
#include "reader/rc4_decryptor.h"
#include "reader/record_ids.h"

namespace tarnwick {

namespace {

constexpr uint16_t kSubstreamGlobals = 0x0005;
constexpr uint16_t kSubstreamWorksheet = 0x0010;

}  // namespace

TXLSReader::TXLSReader(TXLSWorkbook& workbook) : workbook_(workbook) {}

TXLSReader::~TXLSReader() = default;

TReadResult TXLSReader::Open(const std::u16string& fileName) {
  TReadResult opened;
  std::unique_ptr<TCompoundFile> root = TCompoundFile::Open(WideToUtf8(fileName), &opened);
  if (!root) return opened;
  return ReadAll(*root);
}

TReadResult TXLSReader::OpenBuffer(std::vector<uint8_t> bytes) {
  TReadResult opened;
  std::unique_ptr<TCompoundFile> root = TCompoundFile::OpenBuffer(std::move(bytes), &opened);
  if (!root) return opened;
  return ReadAll(*root);
}

// The root storage is released by the caller when this returns.
TReadResult TXLSReader::ReadAll(TCompoundFile& root) {
  std::unique_ptr<TCompoundStream> stream = root.OpenStream(u"workbook");
  if (!stream) stream = root.OpenStream(u"book");
  if (!stream) {
    // An encrypted Office Open XML package is a compound document too.
    if (root.OpenStream(u"EncryptionInfo") && root.OpenStream(u"EncryptedPackage"))
      return {TReadCode::Encrypted, "an encrypted Office Open XML workbook"};
    return {TReadCode::NoWorkbookStream, "no Workbook or Book stream"};
  }
  const TReadResult result = ReadStream(*stream);
  stream.reset();
  if (result.Ok()) {
    // A missing or unreadable macro project, or one whose streams would
    // need more bytes than the file holds, leaves the workbook without
    // one; it never changes the result.
    std::unique_ptr<TXLSFileStorage> project =
        LoadFileStorageFrom(root, biff_version_ < 0x600 ? u"_VBA_PROJECT" : u"_VBA_PROJECT_CUR");
    if (project) workbook_.SetMacroStorage(std::move(project));
  }
  return result;
}

TReadResult TXLSReader::ReadStream(TByteSource& stream) {
  workbook_.Reset();
  const TReadResult result = RunRecordLoop(stream, *this);
  cells_.reset();
  // Once for all the values the read stored: nothing reads the stamp
  // while a file is read.
  if (cells_stored_) workbook_.AdvanceRecalcStamp();
  if (!result.Ok()) return result;
  FinishRead();
  // Cells of shared or array formulas refused by the budget keep only
  // their format: the read is not whole, and says so.
  if (shared_formulas_.Refused() > 0)
    return {TReadCode::Malformed,
            "shared or array formulas beyond the read's budget: some of their cells keep only "
            "their format"};
  return result;
}

TReadResult TXLSReader::DispatchGroup(uint16_t id, TXLSBlobArray& group) {
  // Nearly all groups are records of a worksheet: they go there at once
  // (unless they are to be decrypted first).
  if (state_ == kStateWorksheet && id != kRecordEof && !decryptor_) return ReadWorksheet(id, group);
  return RouteGroup(id, group);
}

// Out of line, so that the way of the worksheet records through
// DispatchGroup stays short.
TARNWICK_NOINLINE TReadResult TXLSReader::RouteGroup(uint16_t id, TXLSBlobArray& group) {
  // After a FILEPASS that opened with the default password.
  if (decryptor_) decryptor_->DecryptGroup(id, group);
  if (id == kRecordEof) {
    // Only the worksheet's own EOF ends it; an EOF inside it closes the
    // substream nested there (an embedded chart).
    if (state_ == kStateWorksheet && in_nested_substream_) {
      in_nested_substream_ = false;
      return {};
    }
    cells_.reset();
    state_ = kStateOutside;
    return {};
  }
  switch (state_) {
    case kStateOutside:
      return id == kRecordBof ? ReadBOF(group) : TReadResult();
    case kStateGlobals:
      return ReadGlobals(id, group);
    case kStateWorksheet:
      return ReadWorksheet(id, group);
    default:
      return {};
  }
}

// BOF: version (16 bits) at 0, substream type at 2.
TReadResult TXLSReader::ReadBOF(const TXLSBlobArray& group) {
  const TXLSBlob* body = group.Blob(0);
  if (!body || body->DataLength() <= 4) return {};
  const uint16_t version = body->ReadWord(0);
  const uint16_t type = body->ReadWord(2);
  if (type == kSubstreamGlobals) {
    state_ = kStateGlobals;
    if (version == 0x500 || version == 0x600) biff_version_ = version;
  } else if (type == kSubstreamWorksheet) {
    state_ = kStateWorksheet;
    notes_.NewSheet();
    shared_formulas_.Clear();
    array_formulas_.clear();
    latest_links_.clear();
    frozen_panes_ = false;
    fit_to_page_ = false;
    in_nested_substream_ = false;
    ++sheet_counter_;
    sheet_ = sheet_counter_ <= INT32_MAX ? workbook_.Sheets().Item(static_cast<int>(sheet_counter_))
                                         : nullptr;
    cells_.reset();
    if (sheet_) cells_.emplace(*sheet_);
  }
  // Charts, macro sheets, modules and workspaces stay outside: their
  // records are passed over until their EOF.
  if (biff_version_ == 0) return {TReadCode::Malformed, "BOF before any BIFF version is known"};
  return {};
}

void TXLSReader::FinishRead() {
  TXLSWorkSheets& sheets = workbook_.Sheets();
  if (IXLSWorksheet* first = sheets.Item(first_visible_tab_ + 1)) first->SetFirstVisibleTab();
  if (active_tab_ < sheet_counter_) {
    if (IXLSWorksheet* active = sheets.Item(active_tab_ + 1)) active->Activate();
  }
}

TReadResult ReadWorkbookFile(TXLSWorkbook& workbook, const std::u16string& fileName,
                             int& fileFormat) {
  TXLSReader reader(workbook);
  const TReadResult result = reader.Open(fileName);
  if (result.Ok()) fileFormat = reader.FileFormat();
  if (!result.Ok()) workbook.SetReadReport({result.Reason(), 0});
  return result;
}

TReadResult ReadWorkbookBuffer(TXLSWorkbook& workbook, std::vector<uint8_t> bytes,
                               int& fileFormat) {
  TXLSReader reader(workbook);
  const TReadResult result = reader.OpenBuffer(std::move(bytes));
  if (result.Ok()) fileFormat = reader.FileFormat();
  if (!result.Ok()) workbook.SetReadReport({result.Reason(), 0});
  return result;
}

}  // namespace tarnwick

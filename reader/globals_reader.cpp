// The records of the workbook globals substream: the sheet list, the format
// tables, the shared strings, the external sheet table and the names
// formulas call through, protection, the palette, the window settings and
// the date system; and the FILEPASS record that marks an encrypted workbook.
#include <algorithm>

#include "formula/extern_sheet_record.h"
#include "model/protect.h"
#include "model/workbook.h"
#include "model/worksheets.h"
#include "reader/rc4_decryptor.h"
#include "reader/record_ids.h"
#include "reader/sst_reader.h"
#include "reader/workbook_reader.h"
#include "styles/xf_list.h"

namespace tarnwick {

TReadResult TXLSReader::ReadGlobals(uint16_t id, TXLSBlobArray& group) {
  if (id == kRecordFilePass) return ReadFilePass(group.Blob(0));
  const TXLSBlob* body = group.Blob(0);
  if (!body) return {};
  switch (id) {
    case kRecordProtect:
      ReadProtect(*body);
      break;
    case kRecordPassword:
      ReadPassword(*body);
      break;
    case kRecordExternSheet:
      ReadExternSheet(*body);
      break;
    case kRecordName:
      ReadNameRecordName(*body, Biff8(), workbook_.ExternSheets());
      break;
    case kRecordDateMode:
      ReadDateMode(*body);
      break;
    case kRecordFont:
      return ReadFont(*body);
    case kRecordWindow1:
      ReadWindow1(*body);
      break;
    case kRecordBoundSheet:
      ReadBoundSheet(*body);
      break;
    case kRecordPalette:
      ReadPalette(*body);
      break;
    case kRecordXF:
      ReadXF(*body);
      break;
    case kRecordSST:
      ReadSST(group);
      break;
    case kRecordStyle:
      ReadStyle(*body);
      break;
    case kRecordFormat:
      ReadFormat(*body);
      break;
    default:
      break;
  }
  return {};
}

// FILEPASS: the bodies of most records after it are encrypted (the record
// headers stay plain). A BIFF8 workbook encrypted with RC4 or RC4 CryptoAPI
// under the built-in default password is decrypted from here on, each body
// at its position in the stream; any other encryption (a real password, XOR
// obfuscation, an unknown method, a damaged header) ends the read, so that no
// encrypted body is ever decoded as a plain one. FILEPASS stands right after
// the globals BOF, so the workbook then holds no sheet.
TReadResult TXLSReader::ReadFilePass(const TXLSBlob* body) {
  if (!body) return {TReadCode::Encrypted, "FILEPASS record without body"};
  if (!Biff8()) return {TReadCode::Encrypted, "FILEPASS record before BIFF8"};
  decryptor_ = TRC4Decryptor::FromFilePass(*body);
  if (!decryptor_)
    return {TReadCode::Encrypted, "FILEPASS method or password the default password does not open"};
  return {};
}

// DATEMODE: 1 at 0 means serials count from 1 January 1904.
void TXLSReader::ReadDateMode(const TXLSBlob& body) {
  if (!body.Has(0, 2)) return;
  workbook_.SetDate1904(body.ReadWord(0) == 1);
}

TXLSProtect* TXLSReader::CurrentProtection() {
  if (state_ == kStateGlobals) return &workbook_.Protection();
  if (state_ == kStateWorksheet && sheet_counter_ <= INT32_MAX) {
    if (IXLSWorksheet* sheet = workbook_.Sheets().Item(static_cast<int>(sheet_counter_)))
      return &sheet->Protection();
  }
  return nullptr;
}

// PROTECT: 1 at 0 protects without a password; a password already set
// refuses that and stays.
void TXLSReader::ReadProtect(const TXLSBlob& body) {
  if (!body.Has(0, 2) || body.ReadWord(0) != 1) return;
  if (TXLSProtect* protection = CurrentProtection()) protection->Protect();
}

// PASSWORD: the password verifier at 0, kept as read; 0 means none.
void TXLSReader::ReadPassword(const TXLSBlob& body) {
  if (!body.Has(0, 2)) return;
  TXLSProtect* protection = CurrentProtection();
  if (!protection) return;
  const uint16_t hash = body.ReadWord(0);
  protection->PasswordHash = hash;
  protection->Protected = hash != 0;
  protection->HasPassword = hash != 0;
}

// EXTERNSHEET (BIFF8): the entries of the workbook's own sheets. Entries
// beyond the body are not there to register.
void TXLSReader::ReadExternSheet(const TXLSBlob& body) {
  if (!Biff8()) return;
  ReadExternSheetEntries(body, workbook_.ExternSheets());
}

TReadResult TXLSReader::ReadFont(const TXLSBlob& body) {
  if (workbook_.Styles().ReadFont(body, biff_version_) != 1)
    return {TReadCode::Malformed, "FONT record of the wrong length"};
  return {};
}

// WINDOW1: active tab at 10, first visible tab at 12.
void TXLSReader::ReadWindow1(const TXLSBlob& body) {
  if (!body.Has(0, 16)) return;
  active_tab_ = body.ReadWord(10);
  first_visible_tab_ = body.ReadWord(12);
}

// BOUNDSHEET: visibility at 4 (0 visible, 1 hidden, 2 very hidden), sheet
// type at 5, name at 6 (8-bit count; BIFF8 adds the option byte). Only
// worksheets are added; they meet their substreams by order. A name that
// the collection refuses leaves the default name.
void TXLSReader::ReadBoundSheet(const TXLSBlob& body) {
  if (!body.Has(0, 6) || body.ReadByte(5) != 0) return;
  uint32_t position = 6;
  const std::u16string name = body.ReadString(position, true, Biff8());
  if (position > body.DataLength()) return;
  if (IXLSWorksheet* sheet = workbook_.Sheets().Add()) {
    sheet->SetName(name);
    sheet->SetSheetHidden((body.ReadByte(4) & 0x03) != 0);
  }
}

// PALETTE: entry count at 0, then red, green, blue and a spare byte per
// entry from 2; entry k is colour index k + 1.
void TXLSReader::ReadPalette(const TXLSBlob& body) {
  if (!body.Has(0, 2)) return;
  const uint32_t count = std::min<uint32_t>(body.ReadWord(0), (body.DataLength() - 2) / 4);
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t at = 2 + 4 * k;
    const int32_t color =
        body.ReadByte(at) + body.ReadByte(at + 1) * 256 + body.ReadByte(at + 2) * 65536;
    workbook_.SetColor(static_cast<int32_t>(k + 1), color);
  }
}

void TXLSReader::ReadXF(const TXLSBlob& body) {
  workbook_.Styles().ReadXF(body, biff_version_);
}

void TXLSReader::ReadSST(const TXLSBlobArray& group) {
  const uint32_t before = strings_completed_;
  tarnwick::ReadSST(group, shared_strings_, strings_completed_, strings_announced_);
  // Completed strings never change: each has its hint from here on.
  string_hints_.resize(strings_completed_);
  // The cells take at most these texts anew: the string table makes room
  // for them at once rather than growing as they come.
  workbook_.Strings().Reserve(strings_completed_ - before);
}

void TXLSReader::ReadStyle(const TXLSBlob& body) {
  workbook_.Styles().ReadStyle(body, biff_version_);
}

void TXLSReader::ReadFormat(const TXLSBlob& body) {
  workbook_.Styles().ReadFormat(body, biff_version_);
}

}  // namespace tarnwick

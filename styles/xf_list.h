// The cell-format (XF) table of a workbook, with the font, number-format
// and style tables it owns: the record handlers that fill them from the
// workbook globals, the effective font and number format of an XF, the date
// test of numeric cells, and the derivation of new XFs.
//
// Indexes count from 0; the first 16 XFs are fixed and not use-counted. XF
// index 0 in a lookup or derivation stands for XF 15 (the default cell
// format). An XF index beyond the table (or one whose entry was never
// stored) takes the values of XF 15, or of XF 0 when there is no XF 15,
// or of the default cell XF of a new workbook when the table is empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/key_list.h"
#include "styles/font_list.h"
#include "styles/hex_key.h"
#include "styles/num_format_list.h"
#include "styles/style_list.h"

namespace tarnwick {

class TXLSBlob;

class TXLSXFList : public TXLSKeyList {
 public:
  TXLSXFList();

  TXLSFontList& Fonts() { return fonts_; }
  const TXLSFontList& Fonts() const { return fonts_; }
  TXLSNumFormatList& NumFormats() { return *num_formats_; }
  const TXLSNumFormatList& NumFormats() const { return *num_formats_; }
  TXLSStyles& Styles() { return styles_; }
  const TXLSStyles& Styles() const { return styles_; }

  // Record handlers of the workbook globals. version is the BIFF version
  // of the stream, 0x600 (BIFF8) or 0x500 (BIFF5/7). A FONT or XF record
  // goes to the index equal to the number of such records read before it
  // (counted from 0 since construction or Reset).
  //
  // FONT: 1, or -1 when the body length does not match the name length;
  // the index then holds the font table's default key.
  int ReadFont(const TXLSBlob& body, int version);
  // XF, FORMAT, STYLE: 1. Short bodies are taken, the missing bytes read as
  // 0. A STYLE with an empty user-defined name adds nothing.
  int ReadXF(const TXLSBlob& body, int version);
  int ReadFormat(const TXLSBlob& body, int version);
  int ReadStyle(const TXLSBlob& body, int version);

  int32_t FontRecordsRead() const { return font_records_; }
  int32_t XFRecordsRead() const { return xf_records_; }

  // The tables of a new workbook: six built-in styles, custom formats 5 to
  // 8, fonts 0 to 3 and XFs 0 to 15.
  void AddDefaults();
  // Empties the XF, font and style tables, replaces the number formats by a
  // fresh table of built-in formats only, and restarts the record counts.
  void Reset();

  // Effective attributes: the XF's own value when its own-attribute bit is
  // set; else its parent's (XF 0 for parent 0, otherwise the XF of the
  // style at that place in the style table, XF 0 when there is none) when
  // the parent's bit is clear; else the XF's own value.
  int32_t GetNumFormatIndex(int32_t xfIndex) const;
  std::u16string GetNumFormatText(int32_t xfIndex) const;
  // Whether a number shown with the XF is a date (IsDateFormatText of its
  // effective number format). Every number read through a range asks it
  // (or KnownDateFormat), so a remembered answer is a lookup.
  bool IsDateFormat(int32_t xfIndex) const {
    const int known = KnownDateFormat(xfIndex);
    return known >= 0 ? known == 1 : LearnDateFormat(xfIndex);
  }
  // IsDateFormat when its answer is remembered: 1 a date, 0 not; -1 when
  // only IsDateFormat can tell. For a reader that has a path of its own for
  // the rare question whose answer is still to be found.
  int KnownDateFormat(int32_t xfIndex) const {
    const auto slot = static_cast<uint32_t>(xfIndex);
    if (slot < date_memo_.size() && MemosCurrent()) {
      const uint8_t known = date_memo_[slot];
      if (known <= kDateYes) return known;
    }
    return -1;
  }
  // KnownDateFormat(xfIndex) == 0 for an index above 0, the own XF of a
  // plain number cell: XF 0 and below wrap past the remembered slots, so
  // one compare bounds both.
  bool KnownNotDateAbove0(int32_t xfIndex) const {
    const uint32_t past0 = static_cast<uint32_t>(xfIndex) - 1;
    return past0 < date_memo_past0_ && MemosCurrent() && date_memo_[past0 + 1] == kDateNo;
  }
  int32_t GetFontIndex(int32_t xfIndex) const;

  // The effective font of the XF.
  float FontSize(int32_t xfIndex) const;  // points
  // The colour index; automatic (0x7FFF) is reported as -4105.
  int32_t FontColorIndex(int32_t xfIndex) const;
  bool FontBold(int32_t xfIndex) const;
  bool FontItalic(int32_t xfIndex) const;
  bool FontStrikeout(int32_t xfIndex) const;
  bool FontOutline(int32_t xfIndex) const;
  bool FontShadow(int32_t xfIndex) const;
  bool FontSubscript(int32_t xfIndex) const;
  bool FontSuperscript(int32_t xfIndex) const;
  int32_t FontUnderline(int32_t xfIndex) const;
  int32_t FontFamily(int32_t xfIndex) const;
  int32_t FontCharSet(int32_t xfIndex) const;
  std::u16string FontName(int32_t xfIndex) const;

  // Derivation: the index of an XF equal to xfIndex but with this number
  // format (or font) as its own attribute, found or added through ChangeKey,
  // which moves one use from xfIndex (keepIndex) or from nothing to it.
  int32_t SetNumFormat(int32_t xfIndex, int32_t formatId, bool keepIndex);
  // FindFormat of text, then SetNumFormat.
  int32_t SetNumFormatText(int32_t xfIndex, std::u16string_view text, bool keepIndex);
  int32_t SetFont(int32_t xfIndex, int32_t fontIndex, bool keepIndex);

 private:
  // The key whose values XF xfIndex has, with the rule for indexes beyond
  // the table.
  std::u16string_view XFKey(int32_t xfIndex) const;
  // The effective value of a key field whose own-attribute bit is ownBit.
  uint32_t Effective(int32_t xfIndex, TKeyField field, uint32_t ownBit) const;
  std::u16string_view FontKey(int32_t xfIndex) const;
  bool FontFlag(int32_t xfIndex, TKeyField field) const;
  int32_t Derive(int32_t xfIndex, TKeyField field, uint32_t ownBit, uint32_t value, bool keepIndex);

  // The remembered answers below hold while the XF keys, the style table
  // and the number formats are as they were when they were given. The
  // number formats advance the XF keys' counter (each format table is given
  // it), the style table counts its own changes; both only advance, so
  // their sum moves with any change.
  uint64_t MemoStamp() const { return Generation() + styles_.Generation(); }
  bool MemosCurrent() const { return memo_stamp_ == MemoStamp(); }
  // Forgets the remembered answers when they no longer hold.
  void RefreshMemos() const;
  // IsDateFormat computed, and remembered for the XF indexes a record can
  // name. Rare once the memo is filled, so kept out of the readers' frames.
  bool LearnDateFormat(int32_t xfIndex) const;

  // GetNumFormatIndex of the XF indexes asked for (-1: not yet known).
  mutable std::vector<int32_t> num_format_memo_;
  // IsDateFormat of the XF indexes asked for, as KnownDateFormat gives it.
  static constexpr uint8_t kDateNo = 0, kDateYes = 1, kDateUnknown = 0xFF;
  mutable std::vector<uint8_t> date_memo_;
  // Its slots past slot 0 (0 while it is empty), for KnownNotDateAbove0.
  mutable uint32_t date_memo_past0_ = 0;
  mutable uint64_t memo_stamp_ = 0;

  TXLSStyles styles_;
  // Replaced as a whole by Reset.
  std::unique_ptr<TXLSNumFormatList> num_formats_;
  TXLSFontList fonts_;
  int32_t font_records_ = 0;
  int32_t xf_records_ = 0;
};

}  // namespace tarnwick

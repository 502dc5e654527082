// The ids of the BIFF records the reader handles or must recognise, in one
// place for the record loop, the decryptor and the record handlers.
#pragma once

#include <cstdint>

namespace tarnwick {

inline constexpr uint16_t kRecordFormula = 6;
inline constexpr uint16_t kRecordEof = 10;
inline constexpr uint16_t kRecordProtect = 18;
inline constexpr uint16_t kRecordPassword = 19;
inline constexpr uint16_t kRecordHeader = 20;
inline constexpr uint16_t kRecordFooter = 21;
inline constexpr uint16_t kRecordExternSheet = 23;
inline constexpr uint16_t kRecordName = 24;
inline constexpr uint16_t kRecordVerticalPageBreaks = 26;
inline constexpr uint16_t kRecordHorizontalPageBreaks = 27;
inline constexpr uint16_t kRecordNote = 28;
inline constexpr uint16_t kRecordSelection = 29;
inline constexpr uint16_t kRecordDateMode = 34;
inline constexpr uint16_t kRecordLeftMargin = 38;
inline constexpr uint16_t kRecordRightMargin = 39;
inline constexpr uint16_t kRecordTopMargin = 40;
inline constexpr uint16_t kRecordBottomMargin = 41;
inline constexpr uint16_t kRecordPrintHeaders = 42;
inline constexpr uint16_t kRecordPrintGridlines = 43;
inline constexpr uint16_t kRecordFilePass = 47;
inline constexpr uint16_t kRecordFont = 49;
inline constexpr uint16_t kRecordContinue = 60;
inline constexpr uint16_t kRecordWindow1 = 61;
inline constexpr uint16_t kRecordPane = 65;
inline constexpr uint16_t kRecordDefColWidth = 85;
inline constexpr uint16_t kRecordObj = 93;
inline constexpr uint16_t kRecordColInfo = 125;
inline constexpr uint16_t kRecordWsBool = 129;
inline constexpr uint16_t kRecordHCenter = 131;
inline constexpr uint16_t kRecordVCenter = 132;
inline constexpr uint16_t kRecordBoundSheet = 133;
inline constexpr uint16_t kRecordPalette = 146;
inline constexpr uint16_t kRecordStandardWidth = 153;
inline constexpr uint16_t kRecordScl = 160;
inline constexpr uint16_t kRecordSetup = 161;
inline constexpr uint16_t kRecordMulRK = 189;
inline constexpr uint16_t kRecordMulBlank = 190;
inline constexpr uint16_t kRecordRString = 214;
inline constexpr uint16_t kRecordString = 0x0207;
inline constexpr uint16_t kRecordArray = 0x0221;
inline constexpr uint16_t kRecordXF = 224;
inline constexpr uint16_t kRecordInterfaceHdr = 225;
inline constexpr uint16_t kRecordMergedCells = 229;
inline constexpr uint16_t kRecordMsoDrawing = 236;
// ReadSST takes the announced string count at offset 4 of this body and the strings from offset 8,
// on through the CONTINUE bodies.
inline constexpr uint16_t kRecordSST = 252;
inline constexpr uint16_t kRecordLabelSST = 253;
inline constexpr uint16_t kRecordRRDHead = 312;
inline constexpr uint16_t kRecordUsrExcl = 404;
inline constexpr uint16_t kRecordFileLock = 405;
inline constexpr uint16_t kRecordRRDInfo = 406;
inline constexpr uint16_t kRecordTxo = 438;
inline constexpr uint16_t kRecordHyperlink = 440;
inline constexpr uint16_t kRecordBlank = 513;
inline constexpr uint16_t kRecordNumber = 515;
inline constexpr uint16_t kRecordLabel = 516;
inline constexpr uint16_t kRecordRow = 520;
inline constexpr uint16_t kRecordDefaultRowHeight = 549;
inline constexpr uint16_t kRecordWindow2 = 574;
inline constexpr uint16_t kRecordRK = 638;
inline constexpr uint16_t kRecordStyle = 659;
inline constexpr uint16_t kRecordFormat = 1054;
// Stored as bytes BC 04. Its body goes to TXLSSharedFormulas::Add, which refuses one shorter than
// 10 bytes.
inline constexpr uint16_t kRecordShrFmla = 1212;
inline constexpr uint16_t kRecordHyperlinkTooltip = 2048;
inline constexpr uint16_t kRecordBof = 2057;

}  // namespace tarnwick

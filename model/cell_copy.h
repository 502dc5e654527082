// Copying and clearing single cells with a set of flags, as the range's
// copy, move, insert, delete and clear operations do them.
#pragma once

namespace tarnwick {

class IXLSWorksheet;

enum TXLSCopyFlags : int {
  cfFormats = 1,       // the XF (and merged areas mastered by the cell)
  cfValues = 2,        // kind and value
  cfColumnWidths = 4,  // column widths (ranges only)
  cfNumberFormat = 8,  // only the number format, when cfFormats is not given
  cfComments = 16,     // the comment
};

// Clears what the flags name in the cell at the position, when it exists.
void ClearCell(IXLSWorksheet& sheet, int row, int col, int flags);

// Copies what the flags name from a source position to a destination
// position. A source outside the sheet clears the destination instead. A
// formula is copied with its relative references moved by the distance
// between the two positions when shiftReferences is set, unchanged
// otherwise.
void CopyCell(IXLSWorksheet& source, int sourceRow, int sourceCol, IXLSWorksheet& dest, int destRow,
              int destCol, int flags, bool shiftReferences);

}  // namespace tarnwick

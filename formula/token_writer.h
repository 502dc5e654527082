// Writing a syntax tree as a BIFF token array (saving only).
#pragma once

#include <cstdint>
#include <vector>

#include "formula/extern_sheet.h"
#include "formula/function_table.h"
#include "formula/syntax_item.h"

namespace tarnwick {

// 1 with bytes holding the 16-bit token array length and the tokens in
// postfix order, in BIFF5/7 layouts when biff5, else BIFF8 ones; or -1 for
// a node kind without a token, a function missing from the table or called
// with another count than its fixed one, a 3-D reference without a save
// index (BIFF8, see TXLSExternSheet::PrepareSave) or sheets (BIFF5/7), a
// string longer than 255 characters, an array longer than 65535 bytes, or a
// tree deeper than kMaxTreeDepth.
int32_t WriteTokenArray(const TXLSSyntaxItem& tree, bool biff5, const THashFunc& functions,
                        const TXLSExternSheet* externSheets, std::vector<uint8_t>& bytes);

}  // namespace tarnwick

// What the workbook reader's result codes mean, for messages to the
// operator.
#pragma once

#include <string>

namespace tarnwick {

// "code N (meaning)", e.g. "code -2 (not a compound document, or the file
// cannot be read)".
std::string DescribeOpenResult(int code);

}  // namespace tarnwick

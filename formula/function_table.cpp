// The built-in worksheet function table.
#include "formula/function_table.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace tarnwick {

namespace {

// Answers what the built-in worksheet functions are called, which id each has and how many
// arguments it takes. The constructor copies the constant rows into entries_ and then lays two
// indexes over them, both made of pointers into entries_: by_id_, an array indexed by the id, and
// by_name_, a hash table in which a name whose slot is taken moves on to the next. Lookups only
// read these, so one table, the one Builtin gives, can serve all callers. WithoutFunctionPrefixes
// works on the name alone and uses no table.
constexpr int32_t kVar = kVariableArgCount;
// The operand class of a row holds for the whole call, not for single arguments: SUM has kRef, ABS
// kVal and SUMPRODUCT kArr, and SUMIF has kRef for its criterion as well as for its ranges.
constexpr int32_t kRef = kClassReference;
constexpr int32_t kVal = kClassValue;
constexpr int32_t kArr = kClassArray;

// One row of the table, filled by position, so the fields must stay in the order of the braces
// below. A row may stand anywhere: the ids index an array and the names are hashed, so neither
// search depends on the order. Names and ids must both be unique, though: of two rows with one id
// the later would answer for it, and of two with one name the earlier.
struct TBuiltinFunction {
  // In upper case and without a prefix, since FindFunction compares letter for letter: a row named
  // "Sum" would not be found by "SUM".
  const char* Name;
  // Used directly as an array index, so it must not be negative, and a single large id makes
  // by_id_ as long as that id: 100000 would cost 100001 pointers.
  int32_t Id;
  // A fixed count, such as 2 for ROUND, or kVar, which says that the count varies but not within
  // what limits. 0 is a true count, as for PI and NOW, and must not be read as unknown.
  int32_t ArgCount;
  int32_t ArgClass;
};

// Name, BIFF function id, argument count, operand class of references.
constexpr TBuiltinFunction kBuiltinFunctions[] = {{"COUNT", 0, kVar, kRef},
                                                  {"SUM", 4, kVar, kRef},
                                                  {"AVERAGE", 5, kVar, kRef},
                                                  {"MIN", 6, kVar, kRef},
                                                  {"MAX", 7, kVar, kRef},
                                                  {"ROW", 8, kVar, kRef},
                                                  {"COLUMN", 9, kVar, kRef},
                                                  {"NA", 10, 0, kRef},
                                                  {"STDEV", 12, kVar, kRef},
                                                  {"LOOKUP", 28, kVar, kRef},
                                                  {"INDEX", 29, kVar, kRef},
                                                  {"DCOUNT", 40, 3, kRef},
                                                  {"DSUM", 41, 3, kRef},
                                                  {"DAVERAGE", 42, 3, kRef},
                                                  {"DMIN", 43, 3, kRef},
                                                  {"DMAX", 44, 3, kRef},
                                                  {"DSTDEV", 45, 3, kRef},
                                                  {"VAR", 46, kVar, kRef},
                                                  {"DVAR", 47, 3, kRef},
                                                  {"LINEST", 49, kVar, kRef},
                                                  {"TREND", 50, kVar, kRef},
                                                  {"LOGEST", 51, kVar, kRef},
                                                  {"GROWTH", 52, kVar, kRef},
                                                  {"MIRR", 61, 3, kRef},
                                                  {"IRR", 62, kVar, kRef},
                                                  {"MATCH", 64, kVar, kRef},
                                                  {"AREAS", 75, 1, kRef},
                                                  {"ROWS", 76, 1, kRef},
                                                  {"COLUMNS", 77, 1, kRef},
                                                  {"OFFSET", 78, kVar, kRef},
                                                  {"HLOOKUP", 101, kVar, kRef},
                                                  {"VLOOKUP", 102, kVar, kRef},
                                                  {"ISREF", 105, 1, kRef},
                                                  {"CELL", 125, kVar, kRef},
                                                  {"T", 130, 1, kRef},
                                                  {"N", 131, 1, kRef},
                                                  {"COUNTA", 169, kVar, kRef},
                                                  {"PRODUCT", 183, kVar, kRef},
                                                  {"DPRODUCT", 189, 3, kRef},
                                                  {"STDEVP", 193, kVar, kRef},
                                                  {"VARP", 194, kVar, kRef},
                                                  {"DSTDEVP", 195, 3, kRef},
                                                  {"DVARP", 196, 3, kRef},
                                                  {"DCOUNTA", 199, 3, kRef},
                                                  {"RANK", 216, kVar, kRef},
                                                  {"MEDIAN", 227, kVar, kRef},
                                                  {"DGET", 235, 3, kRef},
                                                  {"FREQUENCY", 252, 2, kRef},
                                                  {"AVEDEV", 269, kVar, kRef},
                                                  {"DEVSQ", 318, kVar, kRef},
                                                  {"GEOMEAN", 319, kVar, kRef},
                                                  {"HARMEAN", 320, kVar, kRef},
                                                  {"SUMSQ", 321, kVar, kRef},
                                                  {"KURT", 322, kVar, kRef},
                                                  {"SKEW", 323, kVar, kRef},
                                                  {"ZTEST", 324, kVar, kRef},
                                                  {"LARGE", 325, 2, kRef},
                                                  {"SMALL", 326, 2, kRef},
                                                  {"QUARTILE", 327, 2, kRef},
                                                  {"PERCENTILE", 328, 2, kRef},
                                                  {"PERCENTRANK", 329, kVar, kRef},
                                                  {"TRIMMEAN", 331, 2, kRef},
                                                  {"SUBTOTAL", 344, kVar, kRef},
                                                  {"SUMIF", 345, kVar, kRef},
                                                  {"COUNTIF", 346, 2, kRef},
                                                  {"COUNTBLANK", 347, 1, kRef},
                                                  // Functions .xls files have no id for, which
                                                  // the XML formats write by name; their ids are
                                                  // those of the binary .xlsb format.
                                                  {"IFERROR", 480, 2, kVal},
                                                  {"AVERAGEIF", 483, kVar, kRef},
                                                  // Functions no binary format has an id
                                                  // for, which .xls files call through a
                                                  // name; their ids are our own.
                                                  {"CEILING.MATH", kOwnFunctionIds, kVar, kVal},
                                                  {"FLOOR.MATH", kOwnFunctionIds + 1, kVar, kVal},
                                                  {"IF", 1, kVar, kVal},
                                                  {"ISNA", 2, 1, kVal},
                                                  {"ISERROR", 3, 1, kVal},
                                                  {"NPV", 11, kVar, kVal},
                                                  {"DOLLAR", 13, kVar, kVal},
                                                  {"FIXED", 14, kVar, kVal},
                                                  {"SIN", 15, 1, kVal},
                                                  {"COS", 16, 1, kVal},
                                                  {"TAN", 17, 1, kVal},
                                                  {"ATAN", 18, 1, kVal},
                                                  {"PI", 19, 0, kVal},
                                                  {"SQRT", 20, 1, kVal},
                                                  {"EXP", 21, 1, kVal},
                                                  {"LN", 22, 1, kVal},
                                                  {"LOG10", 23, 1, kVal},
                                                  {"ABS", 24, 1, kVal},
                                                  {"INT", 25, 1, kVal},
                                                  {"SIGN", 26, 1, kVal},
                                                  {"ROUND", 27, 2, kVal},
                                                  {"REPT", 30, 2, kVal},
                                                  {"MID", 31, 3, kVal},
                                                  {"LEN", 32, 1, kVal},
                                                  {"VALUE", 33, 1, kVal},
                                                  {"TRUE", 34, 0, kVal},
                                                  {"FALSE", 35, 0, kVal},
                                                  {"AND", 36, kVar, kVal},
                                                  {"OR", 37, kVar, kVal},
                                                  {"NOT", 38, 1, kVal},
                                                  {"MOD", 39, 2, kVal},
                                                  {"TEXT", 48, 2, kVal},
                                                  {"PV", 56, kVar, kVal},
                                                  {"FV", 57, kVar, kVal},
                                                  {"NPER", 58, kVar, kVal},
                                                  {"PMT", 59, kVar, kVal},
                                                  {"RATE", 60, kVar, kVal},
                                                  {"RAND", 63, 0, kVal},
                                                  {"DATE", 65, 3, kVal},
                                                  {"TIME", 66, 3, kVal},
                                                  {"DAY", 67, 1, kVal},
                                                  {"MONTH", 68, 1, kVal},
                                                  {"YEAR", 69, 1, kVal},
                                                  {"WEEKDAY", 70, kVar, kVal},
                                                  {"HOUR", 71, 1, kVal},
                                                  {"MINUTE", 72, 1, kVal},
                                                  {"SECOND", 73, 1, kVal},
                                                  {"NOW", 74, 0, kVal},
                                                  {"SEARCH", 82, kVar, kVal},
                                                  {"TRANSPOSE", 83, 1, kVal},
                                                  {"TYPE", 86, 1, kVal},
                                                  {"ATAN2", 97, 2, kVal},
                                                  {"ASIN", 98, 1, kVal},
                                                  {"ACOS", 99, 1, kVal},
                                                  {"CHOOSE", 100, kVar, kVal},
                                                  {"LOG", 109, kVar, kVal},
                                                  {"CHAR", 111, 1, kVal},
                                                  {"LOWER", 112, 1, kVal},
                                                  {"UPPER", 113, 1, kVal},
                                                  {"PROPER", 114, 1, kVal},
                                                  {"LEFT", 115, kVar, kVal},
                                                  {"RIGHT", 116, kVar, kVal},
                                                  {"EXACT", 117, 2, kVal},
                                                  {"TRIM", 118, 1, kVal},
                                                  {"REPLACE", 119, 4, kVal},
                                                  {"SUBSTITUTE", 120, kVar, kVal},
                                                  {"CODE", 121, 1, kVal},
                                                  {"FIND", 124, kVar, kVal},
                                                  {"ISERR", 126, 1, kVal},
                                                  {"ISTEXT", 127, 1, kVal},
                                                  {"ISNUMBER", 128, 1, kVal},
                                                  {"ISBLANK", 129, 1, kVal},
                                                  {"DATEVALUE", 140, 1, kVal},
                                                  {"TIMEVALUE", 141, 1, kVal},
                                                  {"SLN", 142, 3, kVal},
                                                  {"SYD", 143, 4, kVal},
                                                  {"DDB", 144, kVar, kVal},
                                                  {"INDIRECT", 148, kVar, kVal},
                                                  {"CALL", 150, kVar, kVal},
                                                  {"CLEAN", 162, 1, kVal},
                                                  {"IPMT", 167, kVar, kVal},
                                                  {"PPMT", 168, kVar, kVal},
                                                  {"FACT", 184, 1, kVal},
                                                  {"ISNONTEXT", 190, 1, kVal},
                                                  {"TRUNC", 197, kVar, kVal},
                                                  {"ISLOGICAL", 198, 1, kVal},
                                                  {"ROUNDUP", 212, 2, kVal},
                                                  {"ROUNDDOWN", 213, 2, kVal},
                                                  {"ADDRESS", 219, kVar, kVal},
                                                  {"DAYS360", 220, kVar, kVal},
                                                  {"TODAY", 221, 0, kVal},
                                                  {"VDB", 222, kVar, kVal},
                                                  {"SINH", 229, 1, kVal},
                                                  {"COSH", 230, 1, kVal},
                                                  {"TANH", 231, 1, kVal},
                                                  {"ASINH", 232, 1, kVal},
                                                  {"ACOSH", 233, 1, kVal},
                                                  {"ATANH", 234, 1, kVal},
                                                  {"INFO", 244, 1, kVal},
                                                  {"DB", 247, kVar, kVal},
                                                  {"ERROR.TYPE", 261, 1, kVal},
                                                  {"REGISTER.ID", 267, kVar, kVal},
                                                  {"BETADIST", 270, kVar, kVal},
                                                  {"GAMMALN", 271, 1, kVal},
                                                  {"BETAINV", 272, kVar, kVal},
                                                  {"BINOMDIST", 273, 4, kVal},
                                                  {"CHIDIST", 274, 2, kVal},
                                                  {"CHIINV", 275, 2, kVal},
                                                  {"COMBIN", 276, 2, kVal},
                                                  {"CONFIDENCE", 277, 3, kVal},
                                                  {"CRITBINOM", 278, 3, kVal},
                                                  {"EVEN", 279, 1, kVal},
                                                  {"EXPONDIST", 280, 3, kVal},
                                                  {"FDIST", 281, 3, kVal},
                                                  {"FINV", 282, 3, kVal},
                                                  {"FISHER", 283, 1, kVal},
                                                  {"FISHERINV", 284, 1, kVal},
                                                  {"FLOOR", 285, 2, kVal},
                                                  {"GAMMADIST", 286, 4, kVal},
                                                  {"GAMMAINV", 287, 3, kVal},
                                                  {"CEILING", 288, 2, kVal},
                                                  {"HYPGEOMDIST", 289, 4, kVal},
                                                  {"LOGNORMDIST", 290, 3, kVal},
                                                  {"LOGINV", 291, 3, kVal},
                                                  {"NEGBINOMDIST", 292, 3, kVal},
                                                  {"NORMDIST", 293, 4, kVal},
                                                  {"NORMSDIST", 294, 1, kVal},
                                                  {"NORMINV", 295, 3, kVal},
                                                  {"NORMSINV", 296, 1, kVal},
                                                  {"STANDARDIZE", 297, 3, kVal},
                                                  {"ODD", 298, 1, kVal},
                                                  {"PERMUT", 299, 2, kVal},
                                                  {"POISSON", 300, 3, kVal},
                                                  {"TDIST", 301, 3, kVal},
                                                  {"WEIBULL", 302, 4, kVal},
                                                  {"TINV", 332, 2, kVal},
                                                  {"CONCATENATE", 336, kVar, kVal},
                                                  {"POWER", 337, 2, kVal},
                                                  {"RADIANS", 342, 1, kVal},
                                                  {"DEGREES", 343, 1, kVal},
                                                  {"ROMAN", 354, kVar, kVal},
                                                  {"MDETERM", 163, 1, kArr},
                                                  {"MINVERSE", 164, 1, kArr},
                                                  {"MMULT", 165, 2, kArr},
                                                  {"SUMPRODUCT", 228, kVar, kArr},
                                                  {"SUMXMY2", 303, 2, kArr},
                                                  {"SUMX2MY2", 304, 2, kArr},
                                                  {"SUMX2PY2", 305, 2, kArr},
                                                  {"CHITEST", 306, 2, kArr},
                                                  {"CORREL", 307, 2, kArr},
                                                  {"COVAR", 308, 2, kArr},
                                                  {"FORECAST", 309, 3, kArr},
                                                  {"FTEST", 310, 2, kArr},
                                                  {"INTERCEPT", 311, 2, kArr},
                                                  {"PEARSON", 312, 2, kArr},
                                                  {"RSQ", 313, 2, kArr},
                                                  {"STEYX", 314, 2, kArr},
                                                  {"SLOPE", 315, 2, kArr},
                                                  {"TTEST", 316, 4, kArr},
                                                  {"PROB", 317, kVar, kArr},
                                                  {"MODE", 330, kVar, kArr}};

}  // namespace

// Strips prefixes in any mixture of case and order until none is left: "_xlfn._xlws.SORT" takes
// two rounds and gives "SORT", and "_XLFN.CONCAT" takes one. A name that is nothing but prefixes
// ends up empty. The result is a view into the caller's characters, so it is valid only as long as
// they are.
std::string_view WithoutFunctionPrefixes(std::string_view name) {
  // name is captured by reference, so each round tests what the last one left. With a copy the
  // test would go on matching the first prefix, and remove_prefix would run past the end of the
  // name.
  const auto startsWith = [&name](std::string_view prefix) {
    // Keeps the loop within the name, and makes sure that the 6 characters removed after a match
    // exist: "_xlfn", with 5, is returned unchanged.
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      // std::tolower is defined only for values of unsigned char and EOF, so a byte of UTF-8 text
      // above 127 must not reach it as a negative char. Only the name's side is folded: the
      // prefixes have to be given in lower case, or they would never match.
      if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    }
    return true;
  };
  while (startsWith("_xlfn.") || startsWith("_xlws.")) name.remove_prefix(6);
  // The rest keeps its case: "_xlfn.iferror" gives "iferror", which still has to be put in upper
  // case before FindFunction can match it to IFERROR.
  return name;
}

// Ids are small (below 1100), so lookups by id index an array; names are
// found in a fixed open table, which building fills without allocating.
THashFunc::THashFunc() {
  // At most half of the slots are ever taken, so each run of taken slots ends at a free one. The
  // filling loop below stops only there, and FindFunction there or at a match; in a full table the
  // search for an unknown name would never end. Adding rows beyond half of kNameSlots therefore
  // needs a larger table, whose size must be a power of two for the masks to wrap.
  static_assert(std::size(kBuiltinFunctions) * 2 <= kNameSlots, "probes must find free slots");
  entries_.reserve(std::size(kBuiltinFunctions));
  int32_t maxId = 0;
  for (const TBuiltinFunction& f : kBuiltinFunctions) {
    // No pointer to an entry is taken in this loop; that waits until the vector has its final
    // size.
    entries_.push_back({f.Name, f.Id, f.ArgCount, f.ArgClass});
    maxId = std::max(maxId, f.Id);
  }
  // One slot more than the highest id, as ids count from 0: a highest id of 483 would need 484.
  // Ids without a row, such as 53 to 55, keep the nullptr they get here.
  by_id_.assign(static_cast<size_t>(maxId) + 1, nullptr);
  // entry has to be a reference: its address is stored in both indexes, and that of a loop copy
  // would be dead after each round. The addresses hold only while entries_ keeps its elements in
  // place, so nothing may be added to it after this loop.
  for (const THashFuncEntry& entry : entries_) {
    by_id_[static_cast<size_t>(entry.Id)] = &entry;
    // The search for a free slot starts at the name's own slot and moves up by one, going from the
    // last slot back to the first: with 512 slots, (511 + 1) & 511 is 0. Three names that share
    // slot 7 thus land in 7, 8 and 9 if these are free. FindFunction must follow exactly the same
    // path, so the two change together.
    size_t slot = NameSlot(entry.Name);
    while (by_name_[slot]) slot = (slot + 1) & (kNameSlots - 1);
    by_name_[slot] = &entry;
  }
}

const THashFunc& THashFunc::Builtin() {
  // Built during the first call and not again; if several threads make that call together, the
  // language lets one build it while the others wait. After that it is const, and lookups from
  // several threads only read it.
  static const THashFunc table;
  return table;
}

// Gives the entry for a name written exactly as in the table, or nullptr. "sum" and
// "_XLFN.IFERROR" are not found, so prefixes have to be stripped and the case changed first. The
// entry belongs to the table and must not be deleted.
const THashFuncEntry* THashFunc::FindFunction(std::string_view upperName) const {
  // Follows the path on which the constructor placed the name, so the first empty slot proves that
  // it is absent: had it been added, it would have filled that slot. This holds only while no
  // entry is taken out again; an emptied slot would hide the names placed behind it.
  for (size_t slot = NameSlot(upperName); by_name_[slot]; slot = (slot + 1) & (kNameSlots - 1)) {
    // A taken slot proves nothing by itself, as names with other starting slots may have moved
    // into it: if two names of slot 7 hold 7 and 8, a name of slot 8 sits in 9 and is found after
    // one mismatch.
    if (by_name_[slot]->Name == upperName) return by_name_[slot];
  }
  return nullptr;
}

// The name for id, or an empty string when no row has it; formula text relies on this, as
// WriteFunction gives up on an empty name.
const std::string& THashFunc::FunctionName(int32_t id) const {
  // Static, because the function returns a reference: a local string would be gone when the caller
  // reads it.
  static const std::string kNoName;
  const THashFuncEntry* entry = FunctionById(id);
  return entry ? entry->Name : kNoName;
}

// Has three kinds of answer: a fixed count such as 3 for MID, kVariableArgCount for a function
// such as SUM, and kUnknownFunction for an id without a row. A caller must rule out the last two
// before using the result as a number of arguments.
int32_t THashFunc::FunctionArgCount(int32_t id) const {
  const THashFuncEntry* entry = FunctionById(id);
  return entry ? entry->ArgCount : kUnknownFunction;
}

}  // namespace tarnwick

// The lexer of formula text: 8-bit text without its leading "=" into a list
// of tokens for the parser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Token kinds.
inline constexpr int32_t kTokenIdentifier = 1;  // letter, then letters, digits, "_"
inline constexpr int32_t kTokenNumber = 2;      // digits and "."
inline constexpr int32_t kTokenString = 3;      // text between double quotes
inline constexpr int32_t kTokenOpen = 4;
inline constexpr int32_t kTokenClose = 5;
inline constexpr int32_t kTokenSeparator = 6;  // ";"
inline constexpr int32_t kTokenPlus = 7;
inline constexpr int32_t kTokenMinus = 8;
inline constexpr int32_t kTokenMultiply = 9;
inline constexpr int32_t kTokenDivide = 10;
inline constexpr int32_t kTokenReference = 11;  // text with "$" or ":"
inline constexpr int32_t kTokenConcat = 12;
inline constexpr int32_t kTokenEqual = 13;
inline constexpr int32_t kTokenNotEqual = 14;
inline constexpr int32_t kTokenGreater = 15;
inline constexpr int32_t kTokenLess = 16;
inline constexpr int32_t kTokenGreaterEqual = 17;
inline constexpr int32_t kTokenLessEqual = 18;
inline constexpr int32_t kTokenPower = 19;
inline constexpr int32_t kTokenPercent = 20;
inline constexpr int32_t kTokenSheetReference = 21;  // text with "!" or a quoted sheet name

struct TXLSToken {
  int32_t Kind = 0;
  std::string Text;
};

// The token list with a current position. Moving past either end sets the
// end flag; the kind of the current token is then -1.
class TXLSTokens {
 public:
  void Append(int32_t kind, std::string text);
  void Advance();
  void StepBack();
  void Rewind();

  bool AtEnd() const { return end_; }
  int32_t Kind() const { return Peek(0); }
  // The current token's text, or the empty string.
  const std::string& Text() const;
  // The kind of the token n places ahead (negative n: back), or -1.
  int32_t Peek(int32_t n) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }

 private:
  std::vector<TXLSToken> items_;
  int32_t current_ = 0;
  bool end_ = true;
};

class TXLSLexer {
 public:
  explicit TXLSLexer(std::string_view text) : text_(text) {}

  // Appends the tokens of the text to tokens and rewinds them; false when a
  // character is accepted by no rule or a string or quoted sheet name is
  // not closed.
  bool Run(TXLSTokens& tokens);

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Current() const { return text_[pos_]; }
  bool ReadReference(std::string text, int32_t kind, TXLSTokens& tokens);
  bool ReadQuotedName(std::string& text);
  bool ReadString(TXLSTokens& tokens);

  std::string_view text_;
  size_t pos_ = 0;  // 0-based read position
  static constexpr char kDecimalSeparator = '.';
};

}  // namespace tarnwick

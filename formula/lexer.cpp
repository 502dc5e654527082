// Formula text into tokens.
#include "formula/lexer.h"

#include <utility>

namespace tarnwick {

namespace {

// Splits formula text into a flat token list and gives the parser a movable position in it. Run
// walks the text once at pos_, picks a rule by the first character and appends a token; references
// and strings go to the Read helpers, which move the same pos_ and return false to abort the run.
// The list needs a Rewind after filling, because appending does not select a current token.
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsIdentifierChar(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_';
}
bool IsReferenceChar(char c) {
  return IsIdentifierChar(c) || c == '$' || c == ':' || c == '!';
}

// Text() returns a reference, so the empty result has to be an object that outlives the call.
const std::string kNoText;

}  // namespace

// Leaves current_ and end_ alone: a list filled from new still reports AtEnd until Rewind.
void TXLSTokens::Append(int32_t kind, std::string text) {
  items_.push_back({kind, std::move(text)});
}

void TXLSTokens::Advance() {
  if (end_) return;
  // Past the last token current_ equals Count(), which is how StepBack tells this end from the
  // front.
  if (++current_ >= Count()) end_ = true;
}

// Undoes an Advance past the last token: with 3 tokens current_ goes from 3 back to 2 and end_
// clears. Stepping before the first token leaves current_ at -1, and from there just Rewind leads
// back.
void TXLSTokens::StepBack() {
  if (end_ && current_ >= Count() && Count() > 0) {
    current_ = Count() - 1;
    end_ = false;
    return;
  }
  if (end_) return;
  if (--current_ < 0) end_ = true;
}

void TXLSTokens::Rewind() {
  current_ = 0;
  end_ = items_.empty();
}

const std::string& TXLSTokens::Text() const {
  return end_ ? kNoText : items_[static_cast<size_t>(current_)].Text;
}

int32_t TXLSTokens::Peek(int32_t n) const {
  if (end_) return -1;
  // Added in 64 bits, so a large n cannot overflow before the range check.
  const int64_t at = int64_t{current_} + n;
  if (at < 0 || at >= Count()) return -1;
  return items_[static_cast<size_t>(at)].Kind;
}

bool TXLSLexer::Run(TXLSTokens& tokens) {
  while (true) {
    while (!AtEnd() && Current() == ' ') ++pos_;
    if (AtEnd()) break;
    const char c = Current();
    if (IsLetter(c)) {
      std::string text;
      while (!AtEnd() && IsIdentifierChar(Current())) text += text_[pos_++];
      // The character after the name decides: "A1" alone stays an identifier, which the parser may
      // still read as a cell, while "A1:B2" or "A$1" continues as a reference with "A1" or "A"
      // already in text.
      if (!AtEnd() &&
          (Current() == '$' || Current() == ':' || Current() == '!' || Current() == '\'')) {
        if (!ReadReference(std::move(text), kTokenReference, tokens)) return false;
      } else {
        tokens.Append(kTokenIdentifier, std::move(text));
      }
      continue;
    }
    if (c == '$' || c == '\'') {
      if (!ReadReference(std::string(), kTokenReference, tokens)) return false;
      continue;
    }
    if (IsDigit(c) || c == kDecimalSeparator) {
      std::string text;
      // Takes "1.2.3" as a single token; the parser's Number judges whether the text is a number.
      while (!AtEnd() && (IsDigit(Current()) || Current() == kDecimalSeparator))
        text += text_[pos_++];
      tokens.Append(kTokenNumber, std::move(text));
      continue;
    }
    if (c == '"') {
      if (!ReadString(tokens)) return false;
      continue;
    }
    // The operator is consumed before the switch, so next is the character after it; '\0' at the
    // end of the text matches no two-character operator.
    ++pos_;
    const char next = AtEnd() ? '\0' : Current();
    switch (c) {
      case '(':
        tokens.Append(kTokenOpen, "(");
        break;
      case ')':
        tokens.Append(kTokenClose, ")");
        break;
      case ';':
        tokens.Append(kTokenSeparator, ";");
        break;
      case '+':
        tokens.Append(kTokenPlus, "+");
        break;
      case '-':
        tokens.Append(kTokenMinus, "-");
        break;
      case '*':
        tokens.Append(kTokenMultiply, "*");
        break;
      case '/':
        tokens.Append(kTokenDivide, "/");
        break;
      case '&':
        tokens.Append(kTokenConcat, "&");
        break;
      case '^':
        tokens.Append(kTokenPower, "^");
        break;
      case '%':
        tokens.Append(kTokenPercent, "%");
        break;
      case '=':
        tokens.Append(kTokenEqual, "=");
        break;
      case '<':
        if (next == '>') {
          ++pos_;
          tokens.Append(kTokenNotEqual, "<>");
        } else if (next == '=') {
          ++pos_;
          tokens.Append(kTokenLessEqual, "<=");
        } else {
          tokens.Append(kTokenLess, "<");
        }
        break;
      case '>':
        if (next == '=') {
          ++pos_;
          tokens.Append(kTokenGreaterEqual, ">=");
        } else {
          tokens.Append(kTokenGreater, ">");
        }
        break;
      default:
        // Tabs, line breaks and "," end up here too, since blanks are the one kind of spacing
        // skipped. Tokens appended so far stay in the list, not rewound.
        return false;
    }
  }
  tokens.Rewind();
  return true;
}

// Reference text runs over letters, digits, "$", ":", "!" and "_"; a single
// quote takes a sheet name literally up to the next one. "!" or a quoted
// name makes the token sheet-qualified.
bool TXLSLexer::ReadReference(std::string text, int32_t kind, TXLSTokens& tokens) {
  while (!AtEnd()) {
    const char c = Current();
    // Quotes are dropped while "!" is kept: 'My Sheet'!A1 becomes My Sheet!A1, which
    // ParseReferenceText splits at the "!".
    if (c == '\'') {
      if (!ReadQuotedName(text)) return false;
      kind = kTokenSheetReference;
    } else if (IsReferenceChar(c)) {
      if (c == '!') kind = kTokenSheetReference;
      text += c;
      ++pos_;
    } else {
      break;
    }
  }
  tokens.Append(kind, std::move(text));
  return true;
}

bool TXLSLexer::ReadQuotedName(std::string& text) {
  // pos_ is on the opening quote. For 'Q1'!A1 at 0, close is 3, the two characters from 1 are
  // appended and pos_ moves to 4, the "!".
  const size_t close = text_.find('\'', pos_ + 1);
  if (close == std::string_view::npos) return false;
  text.append(text_.substr(pos_ + 1, close - pos_ - 1));
  pos_ = close + 1;
  return true;
}

bool TXLSLexer::ReadString(TXLSTokens& tokens) {
  std::string text;
  ++pos_;
  while (true) {
    if (AtEnd()) return false;
    const char c = text_[pos_++];
    if (c == '"') {
      // A doubled quote stands for one quote inside the string: "a""b" yields a"b. A quote
      // followed by anything else closes it, so "" gives a token with empty text.
      if (!AtEnd() && Current() == '"') {
        text += '"';
        ++pos_;
        continue;
      }
      break;
    }
    text += c;
  }
  tokens.Append(kTokenString, std::move(text));
  return true;
}

}  // namespace tarnwick

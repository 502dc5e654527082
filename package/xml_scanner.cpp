// The scanner: a buffer that holds at most the unfinished token and the
// piece after it, scanned token by token.
#include "package/xml_scanner.h"

#include <array>
#include <string>
#include <vector>

#include "package/zip_archive.h"

namespace tarnwick {

namespace {

enum class TStep { Done, NeedMore, Failed };

// Character classes by byte. The NUL the buffer ends in (std::string's)
// ends every run, so that the loops over a run need not test the size: a
// NUL inside the buffer is passed over where the size says so.
constexpr uint8_t kSpace = 1;     // white space
constexpr uint8_t kEndsName = 2;  // ends a name
// May end a plain attribute value: a quote, "&", "<", white space, NUL.
constexpr uint8_t kEndsValue = 4;
constexpr uint8_t kEndsText = 8;  // may end a plain run of text: "<", "&", CR, NUL
constexpr uint8_t kColon = 16;    // ":", which a qualified name holds
constexpr auto kClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (const unsigned char c : {' ', '\n', '\r', '\t'}) classes[c] = kSpace | kEndsName;
  for (const unsigned char c : {'\n', '\r', '\t'}) classes[c] |= kEndsValue;
  classes['\r'] |= kEndsText;
  for (const unsigned char c : {'>', '/', '=', '\0'}) classes[c] = kEndsName;
  for (const unsigned char c : {'"', '\''}) classes[c] = kEndsValue;
  classes['&'] = kEndsValue | kEndsText;
  classes['<'] = kEndsValue | kEndsText;
  classes['\0'] |= kEndsValue | kEndsText;
  classes[':'] = kColon;
  return classes;
}();

uint8_t ClassOf(char c) {
  return kClasses[static_cast<unsigned char>(c)];
}

// Whether the names are the same, compared in place: names are short, and
// a call to memcmp costs more than the loop.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool IsSpace(char c) {
  return (ClassOf(c) & kSpace) != 0;
}

// Whether c ends a name.
bool EndsName(char c) {
  return (ClassOf(c) & kEndsName) != 0;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Appends text as XML reads its line ends: a CR LF pair and a lone CR as
// one LF.
void AppendLineEnds(std::string_view text, std::string& out) {
  size_t plain = 0;
  for (size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', plain)) {
    out.append(text.substr(plain, at - plain));
    out += '\n';
    plain = at + 1;
    if (plain < text.size() && text[plain] == '\n') ++plain;
  }
  out.append(text.substr(plain));
}

// Appends an attribute value's text as XML reads it (there being no
// declared attribute types): each white space character as a space, a CR
// LF pair as one.
void AppendValueSpaces(std::string_view text, std::string& out) {
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    out += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
  }
}

// Appends text, of a run of text or (when value) of an attribute value,
// with its references replaced and its line ends (and in a value its white
// space) read as XML reads them; a character reference's character is
// kept as it is. False for an unknown entity or a bad character reference.
bool Unescape(std::string_view text, std::string& out, bool value) {
  const auto append_plain = [&out, value](std::string_view plain) {
    if (value)
      AppendValueSpaces(plain, out);
    else
      AppendLineEnds(plain, out);
  };
  size_t plain = 0;
  for (size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', plain)) {
    append_plain(text.substr(plain, at - plain));
    const size_t semicolon = text.find(';', at);
    if (semicolon == std::string_view::npos || semicolon - at > 12) return false;
    const std::string_view name = text.substr(at + 1, semicolon - at - 1);
    if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      uint32_t code = 0;
      const std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return false;
      for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
          digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
          digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
          digit = c - 'A' + 10;
        if (digit < 0) return false;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        if (code > 0x10FFFF) return false;
      }
      if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
      AppendUtf8(out, code);
    } else {
      return false;
    }
    plain = semicolon + 1;
  }
  append_plain(text.substr(plain));
  return true;
}

class TScanner {
 public:
  explicit TScanner(IXmlPartHandler& handler) : handler_(handler) {}

  // Takes the next piece (empty at the end) and scans what it completes.
  TXmlStatus Feed(std::string_view piece, bool last) {
    KeepOpenNames();
    buffer_.erase(0, position_);
    position_ = 0;
    buffer_.append(piece);
    for (;;) {
      const TStep step = Token(last);
      if (step == TStep::Failed) return status_;
      if (step == TStep::NeedMore) break;
    }
    if (last) {
      if (position_ < buffer_.size() || depth_ != 0 || !seen_root_) return TXmlStatus::Malformed;
      return TXmlStatus::Ok;
    }
    if (buffer_.size() - position_ > kMaxTokenBytes) return TXmlStatus::Malformed;
    return TXmlStatus::Ok;
  }

 private:
  // Moves the names of the open elements that lie in the buffer to
  // open_names_, before the buffer lets go of what it has scanned: each
  // is kept at most once, and most elements end within their piece.
  void KeepOpenNames() {
    for (TOpen& open : open_) {
      if (!open.InBuffer) continue;
      const size_t start = open_names_.size();
      open_names_.append(buffer_, open.Start, open.Length);
      open.Start = start;
      open.InBuffer = false;
    }
  }

  TStep Fail(TXmlStatus status) {
    status_ = status;
    return TStep::Failed;
  }

  // One token from position_: Done when one was taken, NeedMore when the
  // buffer ends first.
  TStep Token(bool last) {
    const size_t size = buffer_.size();
    if (position_ >= size) return TStep::NeedMore;
    const char* data = buffer_.data();
    if (data[position_] != '<') {
      // One pass to the next "<", noting whether a "&" or a CR comes
      // first.
      size_t end = position_;
      bool escaped = false;
      for (;;) {
        while (!(ClassOf(data[end]) & kEndsText)) ++end;
        if (end >= size || data[end] == '<') break;
        escaped = true;
        ++end;
      }
      if (end == size && !last) return TStep::NeedMore;
      const std::string_view text(data + position_, end - position_);
      if (depth_ == 0) {
        for (const char c : text)
          if (!IsSpace(c)) return Fail(TXmlStatus::Malformed);
      } else if (!EmitText(text, escaped)) {
        return TStep::Failed;
      }
      position_ = end;
      return TStep::Done;
    }
    if (size - position_ < 2) return TStep::NeedMore;
    const char second = data[position_ + 1];
    if (second == '/') return EndTag();
    if (second == '?') return Skip("?>");
    if (second == '!') {
      if (size - position_ < 9) return TStep::NeedMore;
      const std::string_view head(data + position_, 9);
      if (head.starts_with("<!--")) return Skip("-->");
      if (head == "<![CDATA[") return CData();
      return Fail(TXmlStatus::Doctype);
    }
    return StartTag();
  }

  // text, holding a "&" or a CR when escaped.
  bool EmitText(std::string_view text, bool escaped) {
    if (!escaped) {
      if (!handler_.Text(text)) return Stop();
      return true;
    }
    scratch_.clear();
    if (!Unescape(text, scratch_, false)) {
      status_ = TXmlStatus::Malformed;
      return false;
    }
    if (!handler_.Text(scratch_)) return Stop();
    return true;
  }

  bool Stop() {
    status_ = TXmlStatus::Stopped;
    return false;
  }

  TStep Skip(std::string_view terminator) {
    const size_t end = buffer_.find(terminator, position_ + 2);
    if (end == std::string::npos) return TStep::NeedMore;
    position_ = end + terminator.size();
    return TStep::Done;
  }

  TStep CData() {
    const size_t end = buffer_.find("]]>", position_ + 9);
    if (end == std::string::npos) return TStep::NeedMore;
    if (depth_ == 0) return Fail(TXmlStatus::Malformed);
    std::string_view text(buffer_.data() + position_ + 9, end - position_ - 9);
    if (text.find('\r') != std::string_view::npos) {
      scratch_.clear();
      AppendLineEnds(text, scratch_);
      text = scratch_;
    }
    if (!text.empty() && !handler_.Text(text)) return Fail(TXmlStatus::Stopped);
    position_ = end + 3;
    return TStep::Done;
  }

  TStep EndTag() {
    const char* data = buffer_.data();
    const size_t size = buffer_.size();
    size_t end = position_ + 2;
    while (end < size && data[end] != '>') ++end;
    if (end == size) return TStep::NeedMore;
    std::string_view name(data + position_ + 2, end - position_ - 2);
    while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
    if (depth_ == 0) return Fail(TXmlStatus::Malformed);
    const TOpen open = open_.back();
    const std::string_view open_name(
        (open.InBuffer ? buffer_.data() : open_names_.data()) + open.Start, open.Length);
    if (!SameName(open_name, name)) return Fail(TXmlStatus::Malformed);
    position_ = end + 1;
    --depth_;
    if (!handler_.End(name.substr(open.Prefix))) return Fail(TXmlStatus::Stopped);
    if (!open.InBuffer) open_names_.resize(open.Start);
    open_.pop_back();
    return TStep::Done;
  }

  // Where the name at at ends (the buffer's size when it runs to the end),
  // with the classes of its characters or-ed into classes.
  size_t NameEnd(size_t at, uint8_t& classes) const {
    const char* data = buffer_.data();
    for (;; ++at) {
      const uint8_t of = ClassOf(data[at]);
      if (of & kEndsName) break;
      classes |= of;
    }
    return at;
  }

  // Moves end, just past a value's opening quote, to its closing quote in
  // one pass, refusing a "<" and noting in escaped whether a "&", white
  // space other than a blank or the other quote is met.
  TStep ValueEnd(char quote, size_t& end, bool& escaped) {
    const char* data = buffer_.data();
    const size_t size = buffer_.size();
    for (;;) {
      while (!(ClassOf(data[end]) & kEndsValue)) ++end;
      if (end >= size) return TStep::NeedMore;
      const char c = data[end];
      if (c == quote) return TStep::Done;
      if (c == '<') return Fail(TXmlStatus::Malformed);
      escaped = true;  // decoded, though it be only the other quote
      ++end;
    }
  }

  // The attributes read, as attrs_: their names and values NUL-ended.
  void SetAttributes() {
    const char* data = buffer_.data();
    // Grown, never shrunk: the array's end is its nullptr.
    if (attrs_.size() < 2 * attributes_.size() + 1) attrs_.resize(2 * attributes_.size() + 1);
    const char** attr = attrs_.data();
    for (const TAttribute& read : attributes_) {
      buffer_[read.NameEnd] = '\0';
      *attr++ = data + read.Name;
      if (read.ValueEnd == kDecoded) {
        *attr++ = values_.data() + read.Value;
      } else {
        buffer_[read.ValueEnd] = '\0';
        *attr++ = data + read.Value;
      }
    }
    *attr = nullptr;
  }

  TStep StartTag() {
    const char* data = buffer_.data();
    const size_t size = buffer_.size();
    size_t at = position_ + 1;
    const size_t name_start = at;
    uint8_t classes = 0;  // of the name's characters
    at = NameEnd(at, classes);
    if (at >= size) return TStep::NeedMore;
    if (at == name_start) return Fail(TXmlStatus::Malformed);
    const std::string_view name(data + name_start, at - name_start);
    // Attributes: name = "value" or 'value'. A name, and a value without
    // references or white space other than blanks, is read where it lies:
    // the byte after it (a blank, the "=", the closing quote) becomes its
    // NUL once the whole tag is read. Another value is decoded into
    // values_, ending in a NUL. The pointers are set once the tag is
    // complete.
    values_.clear();
    attributes_.clear();
    for (;;) {
      while (IsSpace(data[at])) ++at;
      if (at >= size) return TStep::NeedMore;
      if (data[at] == '>' || data[at] == '/') break;
      const size_t attr_start = at;
      while (!EndsName(data[at])) ++at;
      if (at >= size) return TStep::NeedMore;
      if (at == attr_start) return Fail(TXmlStatus::Malformed);
      const size_t attr_end = at;
      while (IsSpace(data[at])) ++at;
      if (at >= size) return TStep::NeedMore;
      if (data[at] != '=') return Fail(TXmlStatus::Malformed);
      ++at;
      while (IsSpace(data[at])) ++at;
      if (at >= size) return TStep::NeedMore;
      const char quote = data[at];
      if (quote != '"' && quote != '\'') return Fail(TXmlStatus::Malformed);
      size_t value_end = at + 1;
      bool escaped = false;
      if (const TStep step = ValueEnd(quote, value_end, escaped); step != TStep::Done) return step;
      if (!escaped) {
        attributes_.push_back({attr_start, attr_end, at + 1, value_end});
      } else {
        attributes_.push_back({attr_start, attr_end, values_.size(), kDecoded});
        if (!Unescape(std::string_view(data + at + 1, value_end - at - 1), values_, true))
          return Fail(TXmlStatus::Malformed);
        values_ += '\0';
      }
      at = value_end + 1;
      if (at < size && !IsSpace(data[at]) && data[at] != '>' && data[at] != '/')
        return Fail(TXmlStatus::Malformed);
    }
    bool empty = false;
    if (data[at] == '/') {
      if (at + 1 >= size) return TStep::NeedMore;
      if (data[at + 1] != '>') return Fail(TXmlStatus::Malformed);
      empty = true;
      ++at;
    }
    position_ = at + 1;
    if (depth_ == 0 && seen_root_) return Fail(TXmlStatus::Malformed);
    seen_root_ = true;
    if (++depth_ > kMaxDepth) return Fail(TXmlStatus::TooDeep);
    SetAttributes();
    const std::string_view local = classes & kColon ? LocalName(name) : name;
    if (!handler_.Start(local, attrs_.data())) return Fail(TXmlStatus::Stopped);
    if (empty) {
      --depth_;
      if (!handler_.End(local)) return Fail(TXmlStatus::Stopped);
    } else {
      open_.push_back({name_start, name.size(), name.size() - local.size(), true});
    }
    return TStep::Done;
  }

  IXmlPartHandler& handler_;
  std::string buffer_;
  size_t position_ = 0;
  int depth_ = 0;
  bool seen_root_ = false;
  TXmlStatus status_ = TXmlStatus::Ok;
  // The open elements: where each qualified name starts, its length and
  // that of its prefix (with its ":"). A name lies in the buffer where its
  // start tag was read until the buffer lets go of it (KeepOpenNames),
  // then in open_names_, which holds the outer ones one after the other.
  struct TOpen {
    size_t Start;
    size_t Length;
    size_t Prefix;
    bool InBuffer;
  };
  std::string open_names_;
  std::vector<TOpen> open_;
  // The tag's attributes: where each name and value begins and ends in the
  // buffer (the end becomes its NUL), or for a value decoded into values_
  // where it begins there.
  static constexpr size_t kDecoded = SIZE_MAX;
  struct TAttribute {
    size_t Name;
    size_t NameEnd;
    size_t Value;
    size_t ValueEnd;  // kDecoded for a value in values_
  };
  std::string values_;
  std::vector<TAttribute> attributes_;
  std::vector<const char*> attrs_;
  std::string scratch_;
};

}  // namespace

TXmlResult ScanXmlPart(const TZipArchive& archive, const TZipEntry& entry, IXmlPartHandler& handler,
                       uint64_t absoluteBound) {
  TXmlResult result;
  TScanner scanner(handler);
  TPartStream stream(archive, entry, absoluteBound);
  for (;;) {
    const uint8_t* data = nullptr;
    size_t length = 0;
    const TPartStatus part = stream.Next(data, length);
    result.Part = part;
    if (part != TPartStatus::Ok && part != TPartStatus::End) {
      result.Status = TXmlStatus::PartFailed;
      result.Reason = entry.Name + ": " + DescribePartStatus(part);
      return result;
    }
    const bool last = part == TPartStatus::End;
    result.Status =
        scanner.Feed(std::string_view(reinterpret_cast<const char*>(data), length), last);
    if (result.Status != TXmlStatus::Ok || last) break;
  }
  if (result.Status != TXmlStatus::Ok)
    result.Reason = entry.Name + ": " + DescribeXmlStatus(result.Status);
  return result;
}

TXmlResult ScanXmlText(std::string_view text, size_t pieceSize, IXmlPartHandler& handler,
                       std::string_view name) {
  TXmlResult result;
  TScanner scanner(handler);
  if (pieceSize == 0) pieceSize = 1;
  for (size_t at = 0;; at += pieceSize) {
    const bool last = at >= text.size();
    const std::string_view piece = last ? std::string_view() : text.substr(at, pieceSize);
    result.Status = scanner.Feed(piece, last);
    if (result.Status != TXmlStatus::Ok || last) break;
  }
  if (result.Status != TXmlStatus::Ok)
    result.Reason = std::string(name) + ": " + DescribeXmlStatus(result.Status);
  return result;
}

}  // namespace tarnwick

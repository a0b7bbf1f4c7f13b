/*
 * Models the conversion step by step on 1-based positions, where each text ends at its first zero
 * byte. ConvertText lowers ASCII letters, replaces each digit with a two-byte numeral, splits the
 * result into units and appends each unit's escape. Each step writes the input box and reads it
 * back, so the next step starts from what the box holds. The searches and the replacement walk the
 * text by WalkRule: at a lead byte they step over two bytes, so no match starts on a second byte.
 */
#include "tests/literal_model/literal_model.h"

#include "engine/escape_table.h"

namespace uescape::literal {
namespace {

// A text is what comes before its first zero byte. The steps only read
// their arguments, so they look at them in place rather than copy them.
std::string_view AsText(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

int Byte(std::string_view text, Position oneBased) {
  return static_cast<unsigned char>(text[static_cast<std::size_t>(oneBased - 1)]);
}

int Fold(int byte) { return byte >= 0x41 && byte <= 0x5A ? byte + 0x20 : byte; }

// Callers ensure that text holds subtext.size() bytes from q onwards.
bool Compare(std::string_view text, Position q, std::string_view subtext, bool fold) {
  const Position s = static_cast<Position>(subtext.size());
  for (Position i = 1; i <= s; ++i) {
    int a = Byte(text, q + i - 1);
    int b = Byte(subtext, i);
    if (fold) {
      a = Fold(a);
      b = Fold(b);
    }
    if (a != b) return false;
  }
  return true;
}

// The shared search: stretch [first, last] (1-based, inclusive), walked from
// `first`.
Position Search(std::string_view text, std::string_view subtext, Position first, Position last,
                bool fold, bool wantLast, WalkRule rule) {
  const Position s = static_cast<Position>(subtext.size());
  const bool stretchHasBytes = last >= first;
  // An empty subtext is found at 1 whenever the stretch has any byte, wherever the stretch starts.
  if (s == 0) return stretchHasBytes ? 1 : -1;
  Position result = -1;
  Position q = first;
  // In 64 bits: a start position near the top of the 32-bit range must not
  // wrap around.
  while (static_cast<long long>(q) + s - 1 <= last) {
    if (Compare(text, q, subtext, fold)) {
      result = q;
      if (!wantLast) return result;
    }
    // Stepping over the whole pair means the byte after a lead byte is never tried as a start.
    q += Byte(text, q) >= rule.firstLeadByte ? 2 : 1;
  }
  return result;
}

}  // namespace

Text LowerCaseText(const Text& input, WalkRule rule) {
  Text copy(AsText(input));
  const Position length = static_cast<Position>(copy.size());
  Position q = 1;
  while (q <= length) {
    const int byte = Byte(copy, q);
    if (byte >= rule.firstLeadByte) {
      // A lead byte at the very end is kept as it is. The byte after a lead byte is never lowered,
      // even when it lies in 0x41 to 0x5A.
      if (q == length) break;
      q += 2;
    } else {
      if (byte >= 0x41 && byte <= 0x5A) copy[static_cast<std::size_t>(q - 1)] = static_cast<char>(byte + 0x20);
      q += 1;
    }
  }
  return copy;
}

Text ReplaceSubtext(const Text& input, const Text& subtextIn,
                    std::optional<Text> replacementIn, std::optional<Position> start,
                    std::optional<Position> limit, std::optional<bool> caseSensitive,
                    WalkRule rule) {
  const std::string_view text = AsText(input);
  const std::string_view subtext = AsText(subtextIn);
  const std::string_view replacement =
      replacementIn ? AsText(*replacementIn) : std::string_view();
  const Position L = static_cast<Position>(text.size());
  const Position S = static_cast<Position>(subtext.size());
  Position b = 0;
  if (start) b = *start < 1 ? 0 : *start - 1;
  // Empty text or subtext, a start past the end, or a limit of 0 give the text back unchanged; a
  // start below 1 counts from the first byte.
  if (L == 0 || S == 0 || b >= L || (limit && *limit == 0)) return Text(text);
  const bool fold = !caseSensitive.value_or(false);
  Text output;
  // Room for the longest output: every place the subtext could stand replaced.
  output.reserve(text.size() + text.size() / subtext.size() * replacement.size());
  output.append(text, 0, static_cast<std::size_t>(b));
  Position q = b;  // bytes consumed so far; the byte at q is Byte(text, q + 1)
  Position r = L - b;
  int made = 0;
  // r counts the bytes not yet consumed; once fewer than S remain, no match can fit, and the tail
  // is copied after the loop.
  while (r >= S) {
    if (Compare(text, q + 1, subtext, fold)) {
      output += replacement;
      q += S;
      r -= S;
      ++made;
      // A limit below 0 puts no bound on the number of replacements.
      if (limit && *limit > 0 && made == *limit) break;
      continue;
    }
    const int byte = Byte(text, q + 1);
    // A lead byte that is the last byte is consumed without being copied, so it is dropped from
    // the output.
    if (byte >= rule.firstLeadByte && q + 1 == L) {
      q += 1;
      r -= 1;
      break;
    }
    if (byte >= rule.firstLeadByte) {
      output.push_back(text[static_cast<std::size_t>(q)]);
      output.push_back(text[static_cast<std::size_t>(q) + 1]);
      q += 2;
      r -= 2;
    } else {
      output.push_back(text[static_cast<std::size_t>(q)]);
      q += 1;
      r -= 1;
    }
  }
  output.append(text, static_cast<std::size_t>(q));
  return output;
}

Position FindSubtext(const Text& input, const Text& subtextIn, std::optional<Position> start,
                     std::optional<bool> ignoreCase, WalkRule rule) {
  const std::string_view text = AsText(input);
  const Position L = static_cast<Position>(text.size());
  Position first = 1;
  // A start below 1, or none at all, searches from the first byte; a start above L leaves nothing
  // to search and gives -1 for a nonempty subtext.
  if (start && *start >= 1) first = *start;  // above L: empty stretch
  return Search(text, AsText(subtextIn), first, L, ignoreCase.value_or(false), false, rule);
}

Position FindSubtextLast(const Text& input, const Text& subtextIn,
                         std::optional<Position> start, std::optional<bool> ignoreCase,
                         WalkRule rule) {
  const std::string_view text = AsText(input);
  const Position L = static_cast<Position>(text.size());
  Position last = L;
  // A match must lie wholly before *start. For example, start 4 on "abcabc" limits the search to
  // bytes 1 to 3, so "bc" is found at 2. A start of 1 or less searches nothing, and a start past L
  // + 1 searches everything.
  if (start) {
    if (*start <= 1) last = 0;
    else if (*start <= L + 1) last = *start - 1;
  }
  return Search(text, AsText(subtextIn), 1, last, ignoreCase.value_or(false), true, rule);
}

Text TextMid(const Text& input, Position start, Position count) {
  const std::string_view text = AsText(input);
  const Position L = static_cast<Position>(text.size());
  if (start < 1 || start > L || count <= 0) return Text();
  return Text(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

std::string TextToBytes(const Text& text) { return std::string(AsText(text)); }

Position BytesLength(const std::string& bytes) { return static_cast<Position>(bytes.size()); }

std::string BytesMid(const std::string& bytes, Position start, Position count) {
  const Position length = BytesLength(bytes);
  if (start < 1) start = 1;
  if (start > length) start = length + 1;
  if (count < 0) count = 0;
  // Example: with length 5, start 4 and count 10, count becomes 2, which gives bytes 4 and 5; the
  // sum is taken in 64 bits so that a huge count cannot wrap.
  if (static_cast<long long>(start) + count - 1 > length) count = length - start + 1;
  if (count == 0) return std::string();
  return bytes.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

Text BytesToText(const std::string& bytes) { return Text(AsText(bytes)); }

Position SplitUnits(const Text& text, std::vector<Text>& units) {
  units.clear();
  const std::string B = TextToBytes(text);
  const Position n = BytesLength(B);
  units.reserve(static_cast<std::size_t>(n));
  Position e = 1;
  while (e <= n) {
    Position d = 1;
    // The last byte is always a unit of its own, even if it is a lead byte or CR; this pair test
    // uses 0x81 itself, not the rule.
    if (e < n) {
      const int byte = Byte(B, e);
      if (byte >= 0x81) d = 2;
      else if (byte == 0x0D && Byte(B, e + 1) == 0x0A) d = 2;
    }
    units.push_back(BytesToText(BytesMid(B, e, d)));
    e += d;
  }
  return static_cast<Position>(units.size());
}

Text EscapeOfUnit(const Text& unit, WalkRule rule) {
  const Text T = BytesToText(std::string(EscapeTable()));
  // Searching from the end finds the unit's last place in the table, and walking by the rule keeps
  // a match from starting on a second byte.
  const Position P = FindSubtextLast(T, unit, std::nullopt, false, rule);
  if (P == -1) return Text();
  // A match within the first six bytes has P - 6 below 1, so W is empty and the check below
  // returns empty.
  const Text W = TextMid(T, P - 6, 6);
  if (FindSubtext(W, "\\u", std::nullopt, false, rule) == -1) return Text();
  return W;
}

void ConvertText(TextBox& input, TextBox& output, WalkRule rule, UnitLookup lookup) {
  if (lookup == nullptr) lookup = &EscapeOfUnit;
  static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const kNumerals[] = {"\xC1\xE3", "\xD2\xBB", "\xB6\xFE", "\xC8\xFD",
                                          "\xCB\xC4", "\xCE\xE5", "\xC1\xF9", "\xC6\xDF",
                                          "\xB0\xCB", "\xBE\xC5"};
  std::vector<Text> units;
  auto read = [&input] {
    const auto text = input.GetText();
    return Text(text.data(), text.size());
  };
  auto write = [&input](const Text& text) { input.SetText(uescape::Text(text.data(), text.size())); };
  write(LowerCaseText(read(), rule));
  for (int i = 0; i < 10; ++i) {
    // The replacement is case-sensitive, with no start and no limit, so every occurrence of the
    // digit is replaced from the first byte on.
    write(ReplaceSubtext(read(), kDigits[i], Text(kNumerals[i]), std::nullopt, std::nullopt,
                         true, rule));
  }
  const Position count = SplitUnits(read(), units);
  for (Position i = 1; i <= count; ++i) {
    const Text W = lookup(units[static_cast<std::size_t>(i - 1)], rule);
    // A unit that the lookup has no escape for adds nothing to the output.
    if (!W.empty()) output.AppendText(W);
  }
}

}  // namespace uescape::literal

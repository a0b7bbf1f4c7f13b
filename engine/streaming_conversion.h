// The conversion in one pass, for texts that come in pieces: what one
// click appends for a text (normalised, split into units, each unit looked
// up), without a box to write into. The normalisation, the splitting and
// the lookup go over each byte once, together, 64 bytes at a time, and
// whatever a cut between two pieces leaves open is carried to the next
// piece: a lead byte whose second byte has not come yet (the normalisation
// drops it if the text ends there), and a CR whose unit the splitting has
// not closed.
//
// Both walks pair a lead byte (0x81 or above) with the byte after it and
// take every other byte, 0x80 included, on its own, so wherever one begins
// a character the other does too: a capital or a digit that begins one is
// looked up as what the normalisation makes of it, and nothing else
// changes.
//
// Unlike a box's text, the bytes may hold NUL, which is then a one-byte
// character like any other (one that yields nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/escape_index.h"

namespace uescape {

// The most that Convert writes for `bytes` bytes of input, or Finish
// writes for none: one escape for every byte and the two it may have
// carried, and room for the last entry's whole 8-byte store.
constexpr std::size_t StreamingOutputRoom(std::size_t bytes) {
  return (bytes + 2) * kEscapeLength + sizeof(EscapeEntry);
}

class StreamingConversion {
 public:
  // What a cut leaves open, as plain values: a piece converted by another
  // conversion (on another thread) can go on from where this one stopped.
  struct Carry {
    // A lead byte that begins a character whose second byte has not
    // come: kept back, since it is dropped if the text ends after it.
    // -1: none.
    std::int16_t heldLead = -1;
    // A lead byte or a CR, normalised, that begins a unit whose end the
    // splitting has not seen. -1: none.
    std::int16_t openUnit = -1;

    bool operator==(const Carry&) const = default;
  };

  StreamingConversion() = default;
  explicit StreamingConversion(Carry carry) : carry_(carry) {}

  // Converts the next `bytes` of the text into `out`, which has room for
  // StreamingOutputRoom(bytes.size()) bytes, and returns the end of what
  // it wrote.
  char* Convert(std::string_view bytes, char* out);

  // The text ends here: writes what its last bytes yield (room:
  // StreamingOutputRoom(0)) and returns the end. The conversion is then
  // ready for the next text.
  char* Finish(char* out);

  const Carry& carry() const { return carry_; }
  // Both walks begin a character at the next byte: what comes before no
  // longer matters.
  bool AtCleanCut() const { return carry_ == Carry{}; }

 private:
  static char* ConvertBlocks(const unsigned char* bytes, std::size_t length, std::size_t& at, char* out);
  char* Normalise(unsigned char byte, char* out);
  char* Split(unsigned char byte, char* out);

  Carry carry_;
};

// A whole text in one pass, as the conversion would make it of a box's text.
std::string ConvertInOnePass(std::string_view bytes);

}  // namespace uescape

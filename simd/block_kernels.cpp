// The block kernels, written once over Highway and compiled here for each
// of the targets that hwy/foreach_target.h names (each in a namespace of
// its own, with the instruction set enabled for its functions alone); the
// table at the end lists them, best first, for simd_targets.cpp to choose
// from. Only Highway's headers are used: the choice is this program's own,
// so that the native, Windows and WebAssembly builds choose alike and none
// needs Highway's library.
#include "simd/block_kernels.h"

#include <array>
#include <bit>

#include "simd/compiled_targets.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "simd/block_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/cache_control.h"
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace uescape::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most 64 lanes of bytes, so that one vector's mask fits one block's.
using ByteTag = hn::CappedTag<std::uint8_t, kBlockBytes>;

// A mask's lanes as bits, lane i in bit i. (Highway 1.0.3 makes the
// bits of a WebAssembly mask of bytes through memory and a multiplication;
// the instruction that gives them at once serves that target better.)
template <class D, class M>
HWY_INLINE std::uint64_t BitsOf(D d, M mask) {
#if HWY_TARGET == HWY_WASM
  if constexpr (sizeof(hn::TFromD<D>) == 1 && hn::MaxLanes(D()) == 16) {
    return static_cast<std::uint16_t>(wasm_i8x16_bitmask(mask.raw));
  }
#elif HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
  // A mask register holds the bits already.
  if constexpr (sizeof(hn::TFromD<D>) == 1 && hn::MaxLanes(D()) == 64) {
    return static_cast<std::uint64_t>(mask.raw);
  }
#endif
  std::uint8_t bytes[8] = {};
  hn::StoreMaskBits(d, mask, bytes);
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < (hn::Lanes(d) + 7) / 8; ++i) bits |= std::uint64_t{bytes[i]} << (8 * i);
  return bits;
}

// Each conversion's first look at a block is through the kernel that
// scans it (ScanUtf8, EscapeValues or BytesBetween), which asks here for
// the bytes some blocks on. A text in memory is read once, front to back,
// but the processor's own prefetching does not keep up with the kernels:
// asking 1 KiB ahead made the conversions of a 32 MiB text 5 to 19%
// faster. (A prefetch never faults: one past the end of what is mapped is
// dropped. WebAssembly has no prefetch; there this does nothing.)
HWY_INLINE void PrefetchAhead(const unsigned char* block) { hwy::Prefetch(block + 1024); }

// The lanes from `low` to `high`, both included: a lane is in the range
// when lane - low, wrapping, is at most high - low.
template <class D, class V>
HWY_INLINE auto Between(D d, V x, std::uint8_t low, std::uint8_t high) {
  const auto offsets = hn::Sub(x, hn::Set(d, low));
  return hn::Eq(hn::SaturatedSub(offsets, hn::Set(d, static_cast<std::uint8_t>(high - low))), hn::Zero(d));
}

std::uint64_t BytesBetween(const unsigned char* block, unsigned char low, unsigned char high) {
  PrefetchAhead(block);
  const ByteTag d;
  const std::size_t lanes = hn::Lanes(d);
  std::uint64_t mask = 0;
  for (std::size_t at = 0; at < kBlockBytes; at += lanes) {
    mask |= BitsOf(d, Between(d, hn::LoadU(d, block + at), low, high)) << at;
  }
  return mask;
}

// The top bit of each lane, lane i in bit i. (WebAssembly's instruction
// takes them from the bytes themselves; through a comparison, the
// compiler makes an arithmetic shift of them first, which is five
// instructions on x86.)
template <class D, class V>
HWY_INLINE std::uint64_t TopBits(D, V x) {
#if HWY_TARGET == HWY_WASM
  if constexpr (hn::MaxLanes(D()) == 16) return static_cast<std::uint16_t>(wasm_i8x16_bitmask(x.raw));
#endif
  const hn::RebindToSigned<D> signedBytes;
  return BitsOf(signedBytes, hn::Lt(hn::BitCast(signedBytes, x), hn::Zero(signedBytes)));
}

// Adds the top four bits of the bytes `x` of the lanes at `at` to their
// masks. Shifting 16-bit lanes brings each byte's lower bits to its top
// as well as shifting bytes would, and needs no mask (which WebAssembly's
// byte shifts do, made again for each on x86).
template <class D, class V>
HWY_INLINE void AddTopFourBits(D d, V x, std::size_t at, std::uint64_t& bit7, std::uint64_t& bit6,
                               std::uint64_t& bit5, std::uint64_t& bit4) {
  bit7 |= TopBits(d, x) << at;
#if HWY_TARGET == HWY_SCALAR
  // One byte a vector: doubling it does the same.
  const V x2 = hn::Add(x, x);
  const V x4 = hn::Add(x2, x2);
  bit6 |= TopBits(d, x2) << at;
  bit5 |= TopBits(d, x4) << at;
  bit4 |= TopBits(d, hn::Add(x4, x4)) << at;
#else
  const hn::Repartition<std::uint16_t, D> d16;
  const auto pairs = hn::BitCast(d16, x);
  bit6 |= TopBits(d, hn::BitCast(d, hn::ShiftLeft<1>(pairs))) << at;
  bit5 |= TopBits(d, hn::BitCast(d, hn::ShiftLeft<2>(pairs))) << at;
  bit4 |= TopBits(d, hn::BitCast(d, hn::ShiftLeft<3>(pairs))) << at;
#endif
}

// Most kinds of byte are told by their top four bits; their masks are put
// together from those four once, for the whole block. The bytes of the
// other kinds (C0, C1, E0, ED and F0 to FF) are rare in text, so a block
// is first only asked whether it has any (ScanUtf8, below); one that has
// is scanned again in full here.
Utf8BlockBytes ScanUtf8WithRareBytes(const unsigned char* block) {
  const ByteTag d;
  const std::size_t lanes = hn::Lanes(d);
  std::uint64_t bit7 = 0, bit6 = 0, bit5 = 0, bit4 = 0, c0OrC1 = 0;
  Utf8BlockBytes bytes{};
  for (std::size_t at = 0; at < kBlockBytes; at += lanes) {
    const auto x = hn::LoadU(d, block + at);
    AddTopFourBits(d, x, at, bit7, bit6, bit5, bit4);
    c0OrC1 |= BitsOf(d, hn::Eq(hn::And(x, hn::Set(d, 0xFE)), hn::Set(d, 0xC0))) << at;
    bytes.fourByteLeads |= BitsOf(d, Between(d, x, 0xF0, 0xF4)) << at;
    // E0 must not begin an overlong form, nor ED a surrogate; F0 must not
    // begin an overlong form, nor F4 a code point past U+10FFFF: each is
    // told by the byte after it.
    const auto next = hn::LoadU(d, block + at + 1);
    const auto bad =
        hn::Or(hn::Or(hn::And(hn::Eq(x, hn::Set(d, 0xE0)), Between(d, next, 0x80, 0x9F)),
                      hn::And(hn::Eq(x, hn::Set(d, 0xED)), Between(d, next, 0xA0, 0xBF))),
               hn::Or(hn::And(hn::Eq(x, hn::Set(d, 0xF0)), Between(d, next, 0x80, 0x8F)),
                      hn::And(hn::Eq(x, hn::Set(d, 0xF4)), Between(d, next, 0x90, 0xBF))));
    bytes.badSecondBytes |= BitsOf(d, bad) << at;
    bytes.carriageReturns |= BitsOf(d, hn::Eq(x, hn::Set(d, '\r'))) << at;
    bytes.lineFeeds |= BitsOf(d, hn::Eq(x, hn::Set(d, '\n'))) << at;
  }
  bytes.high = bit7;                                              // 1xxxxxxx
  bytes.continuations = bit7 & ~bit6;                             // 10xxxxxx
  bytes.twoByteLeads = bit7 & bit6 & ~bit5 & ~c0OrC1;             // 110xxxxx but C0 and C1
  bytes.threeByteLeads = bit7 & bit6 & bit5 & ~bit4;              // 1110xxxx
  bytes.otherHigh = c0OrC1 | (bit7 & bit6 & bit5 & bit4);         // C0, C1, 1111xxxx
  return bytes;
}

Utf8BlockBytes ScanUtf8(const unsigned char* block) {
  PrefetchAhead(block);
  const ByteTag d;
  const std::size_t lanes = hn::Lanes(d);
  std::uint64_t bit7 = 0, bit6 = 0, bit5 = 0, bit4 = 0;
  Utf8BlockBytes bytes{};
  auto rare = hn::Zero(d);
  for (std::size_t at = 0; at < kBlockBytes; at += lanes) {
    const auto x = hn::LoadU(d, block + at);
    AddTopFourBits(d, x, at, bit7, bit6, bit5, bit4);
    // C0 and C1, E0 and ED (F0 to FF have all four top bits).
    const auto c0OrC1 = hn::Eq(hn::And(x, hn::Set(d, 0xFE)), hn::Set(d, 0xC0));
    const auto e0OrEd = hn::Or(hn::Eq(x, hn::Set(d, 0xE0)), hn::Eq(x, hn::Set(d, 0xED)));
    rare = hn::Or(rare, hn::VecFromMask(d, hn::Or(c0OrC1, e0OrEd)));
    bytes.carriageReturns |= BitsOf(d, hn::Eq(x, hn::Set(d, '\r'))) << at;
    bytes.lineFeeds |= BitsOf(d, hn::Eq(x, hn::Set(d, '\n'))) << at;
  }
  if ((bit7 & bit6 & bit5 & bit4) != 0 || !hn::AllFalse(d, hn::MaskFromVec(rare))) {
    return ScanUtf8WithRareBytes(block);
  }
  bytes.high = bit7;                             // 1xxxxxxx
  bytes.continuations = bit7 & ~bit6;            // 10xxxxxx
  bytes.twoByteLeads = bit7 & bit6 & ~bit5;      // 110xxxxx
  bytes.threeByteLeads = bit7 & bit6 & bit5;     // 1110xxxx (none is 1111xxxx here)
  return bytes;
}

// Each place's byte and the two after it give the code point of a
// sequence of one, two or three bytes at once. Where a vector holds 16
// bytes, the code points' low and high bytes are worked out a byte a lane,
// 16 places at a time, and interleaved into 16-bit code points in order;
// wider vectors interleave within each 128-bit block only, so they widen
// each place's bytes to 16-bit lanes first.
#if HWY_TARGET != HWY_SCALAR
template <class D8>
HWY_INLINE void CodePointsOf16Places(D8 d, const unsigned char* at, std::uint16_t* codePoints) {
  const hn::RebindToSigned<D8> signedBytes;
  const hn::Repartition<std::uint16_t, D8> d16;
  const auto lead = hn::LoadU(d, at);
  const auto low6 = hn::Set(d, 0x3F);
  const auto second = hn::And(hn::LoadU(d, at + 1), low6);
  const auto third = hn::And(hn::LoadU(d, at + 2), low6);
  // A three-byte sequence: 1110aaaa 10bbbbcc 10dddddd is aaaabbbb ccdddddd.
  const auto threeLow = hn::Or(hn::ShiftLeft<6>(second), third);
  const auto threeHigh = hn::Or(hn::ShiftLeft<4>(lead), hn::ShiftRight<2>(second));
  // A two-byte sequence: 110aaabb 10cccccc is 00000aaa bbcccccc.
  const auto twoLow = hn::Or(hn::ShiftLeft<6>(lead), second);
  const auto twoHigh = hn::And(hn::ShiftRight<2>(lead), hn::Set(d, 0x07));
  // As signed bytes, ASCII is not negative and E0 to FF are above -33;
  // ASCII is chosen first, so the second test needs no upper bound.
  const auto asSigned = hn::BitCast(signedBytes, lead);
#if HWY_TARGET == HWY_WASM
  // The compiler makes a test of the sign (the other targets', below) an
  // arithmetic shift, which V8 makes five instructions on x86; a
  // saturating subtraction and a comparison, which the compiler leaves as
  // they are, are two.
  const auto ascii = hn::Eq(hn::SaturatedSub(lead, hn::Set(d, 0x7F)), hn::Zero(d));
#else
  const auto ascii = hn::RebindMask(d, hn::Gt(asSigned, hn::Set(signedBytes, -1)));
#endif
  const auto three = hn::RebindMask(d, hn::Gt(asSigned, hn::Set(signedBytes, -33)));
  const auto low = hn::IfThenElse(ascii, lead, hn::IfThenElse(three, threeLow, twoLow));
  const auto high = hn::IfThenZeroElse(ascii, hn::IfThenElse(three, threeHigh, twoHigh));
  hn::StoreU(hn::BitCast(d16, hn::InterleaveLower(d, low, high)), d16, codePoints);
  hn::StoreU(hn::BitCast(d16, hn::InterleaveUpper(d, low, high)), d16, codePoints + hn::Lanes(d16));
}
#endif

void CodePoints(const unsigned char* block, std::uint16_t codePoints[kBlockBytes]) {
#if HWY_TARGET != HWY_SCALAR
  if constexpr (hn::MaxLanes(ByteTag()) == 16) {
    const ByteTag d;
    for (std::size_t place = 0; place < kBlockBytes; place += 16) {
      CodePointsOf16Places(d, block + place, codePoints + place);
    }
    return;
  }
#endif
  const hn::CappedTag<std::uint16_t, kBlockBytes> d;
  const hn::Rebind<std::uint8_t, decltype(d)> bytesOf;
  const std::size_t lanes = hn::Lanes(d);
  const auto low6 = hn::Set(d, 0x3F);
  for (std::size_t place = 0; place < kBlockBytes; place += lanes) {
    const auto lead = hn::PromoteTo(d, hn::LoadU(bytesOf, block + place));
    const auto second = hn::And(hn::PromoteTo(d, hn::LoadU(bytesOf, block + place + 1)), low6);
    const auto third = hn::And(hn::PromoteTo(d, hn::LoadU(bytesOf, block + place + 2)), low6);
    const auto two = hn::Or(hn::ShiftLeft<6>(hn::And(lead, hn::Set(d, 0x1F))), second);
    const auto three =
        hn::Or(hn::Or(hn::ShiftLeft<12>(lead), hn::ShiftLeft<6>(second)), third);  // the lead's top bits shift out
    const auto chosen = hn::IfThenElse(hn::Lt(lead, hn::Set(d, 0x80)), lead,
                                       hn::IfThenElse(hn::Gt(lead, hn::Set(d, 0xDF)), three, two));
    hn::StoreU(chosen, d, codePoints + place);
  }
}

// Each byte's value as a hexadecimal digit (either case), with the lanes
// that are one.
template <class D, class V>
HWY_INLINE V HexValues(D d, V x, hn::Mask<D>& isHex) {
  const auto digit = hn::Sub(x, hn::Set(d, '0'));
  const auto letter = hn::Sub(hn::Or(x, hn::Set(d, 0x20)), hn::Set(d, 'a'));
  const auto isDigit = hn::Eq(hn::SaturatedSub(digit, hn::Set(d, 9)), hn::Zero(d));
  const auto isLetter = hn::Eq(hn::SaturatedSub(letter, hn::Set(d, 5)), hn::Zero(d));
  isHex = hn::Or(isDigit, isLetter);
  return hn::IfThenElse(isDigit, digit, hn::Add(letter, hn::Set(d, 10)));
}

// Where an escape starts among the lanes at `at`, with the values of the
// four digits after each lane (whatever its bytes).
template <class D, class V>
HWY_INLINE hn::Mask<D> EscapeDigits(D d, const unsigned char* at, V& first, V& second, V& third, V& fourth) {
  hn::Mask<D> isHex[4];
  first = HexValues(d, hn::LoadU(d, at + 2), isHex[0]);
  second = HexValues(d, hn::LoadU(d, at + 3), isHex[1]);
  third = HexValues(d, hn::LoadU(d, at + 4), isHex[2]);
  fourth = HexValues(d, hn::LoadU(d, at + 5), isHex[3]);
  const auto backslashU = hn::And(hn::Eq(hn::LoadU(d, at), hn::Set(d, '\\')), hn::Eq(hn::LoadU(d, at + 1), hn::Set(d, 'u')));
  return hn::And(hn::And(backslashU, hn::And(isHex[0], isHex[1])), hn::And(isHex[2], isHex[3]));
}

#if HWY_TARGET == HWY_AVX3_DL
// Each byte of ASCII as a hexadecimal digit, or 0x80.
constexpr auto kHexDigitValues = [] {
  std::array<std::uint8_t, 128> values{};
  for (std::size_t byte = 0; byte < values.size(); ++byte) {
    const auto c = static_cast<char>(byte);
    values[byte] = c >= '0' && c <= '9'   ? static_cast<std::uint8_t>(c - '0')
                   : c >= 'a' && c <= 'f' ? static_cast<std::uint8_t>(c - 'a' + 10)
                   : c >= 'A' && c <= 'F' ? static_cast<std::uint8_t>(c - 'A' + 10)
                                          : 0x80;
  }
  return values;
}();

// Half `half` of the 16-bit lanes whose low bytes are `low` and high bytes
// `high`, in order, in one two-vector permutation.
template <int half>
HWY_INLINE __m512i InterleavedWords(__m512i low, __m512i high) {
  // Place p's low byte, then its high byte (lane p of the second vector).
  HWY_ALIGN static constexpr auto kInterleaved = [] {
    std::array<std::uint8_t, 128> indices{};
    for (std::size_t place = 0; place < kBlockBytes; ++place) {
      indices[2 * place] = static_cast<std::uint8_t>(place);
      indices[2 * place + 1] = static_cast<std::uint8_t>(kBlockBytes + place);
    }
    return indices;
  }();
  return _mm512_permutex2var_epi8(low, _mm512_load_si512(kInterleaved.data() + 64 * half), high);
}
#endif

EscapeBlockBytes EscapeValues(const unsigned char* block, std::uint16_t values[kBlockBytes]) {
  PrefetchAhead(block);
  const ByteTag d;
  const std::size_t lanes = hn::Lanes(d);
  EscapeBlockBytes bytes{};
#if HWY_TARGET == HWY_AVX3_DL
  // A byte's value as a digit is one lookup in a 128-byte table (VBMI's
  // two-vector permutation), and each value's two bytes are put together
  // in the lanes' order by another: the comparisons, blends and widenings
  // this takes on other targets all run on the one port that shuffles,
  // which decoding's block conversion needs as well.
  {
    HWY_ALIGN static constexpr std::array<std::uint8_t, 128> kTable = kHexDigitValues;
    const __m512i lowTable = _mm512_load_si512(kTable.data()), highTable = _mm512_load_si512(kTable.data() + 64);
    const __m512i topBit = _mm512_set1_epi8(static_cast<char>(0x80)), nibble = _mm512_set1_epi8(0x0F);
    auto digits = [&](const unsigned char* at) {
      const __m512i x = _mm512_loadu_si512(at);
      return _mm512_or_si512(_mm512_permutex2var_epi8(lowTable, x, highTable), _mm512_and_si512(x, topBit));
    };
    const __m512i first = digits(block + 2), second = digits(block + 3);
    const __m512i third = digits(block + 4), fourth = digits(block + 5);
    const __m512i here = _mm512_loadu_si512(block);
    const std::uint64_t notDigits =
        _mm512_movepi8_mask(_mm512_or_si512(_mm512_or_si512(first, second), _mm512_or_si512(third, fourth)));
    bytes.escapes = _mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8('\\')) &
                    _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(block + 1), _mm512_set1_epi8('u')) & ~notDigits;
    bytes.high = _mm512_movepi8_mask(here);
    auto pair = [&](__m512i top, __m512i bottom) {
      return _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(top, nibble), 4), _mm512_and_si512(bottom, nibble));
    };
    const __m512i highBytes = pair(first, second), lowBytes = pair(third, fourth);
    _mm512_storeu_si512(values, InterleavedWords<0>(lowBytes, highBytes));
    _mm512_storeu_si512(values + 32, InterleavedWords<1>(lowBytes, highBytes));
    return bytes;
  }
#endif
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
  // On 16-byte vectors, each byte's value as a digit is worked out once,
  // and the four digits after each place are the values shifted along
  // (from the next 16 bytes' too); each value's high byte (the first two
  // digits) and low byte (the last two) are made a byte a lane and
  // interleaved in order, as the code points are. (Not in the portable
  // target, whose vectors are loops of plain C++ that do better the
  // other way.)
  if constexpr (hn::MaxLanes(ByteTag()) == 16) {
    const hn::Repartition<std::uint16_t, ByteTag> d16;
    // A digit's value, or a value with its top bit set.
    auto digits = [&](const unsigned char* at) {
      hn::Mask<ByteTag> isHex;
      const auto values = HexValues(d, hn::LoadU(d, at), isHex);
      return hn::Or(values, hn::AndNot(hn::VecFromMask(d, isHex), hn::Set(d, 0x80)));
    };
    hn::Vec<ByteTag> here = digits(block);
#if HWY_TARGET == HWY_WASM
    // A loop in WebAssembly, not its four steps written out: V8 compiles
    // the module again, and its code for the steps (as the compiler
    // unrolls them) made decoding 11% slower. The other kernels' loops
    // gain from the unrolling there.
#pragma clang loop unroll(disable)
#endif
    for (std::size_t at = 0; at < kBlockBytes; at += lanes) {
      // After the block, only the five bytes it may read: the 16 that end
      // with them, moved down to the front.
      const hn::Vec<ByteTag> next = at + lanes < kBlockBytes
                                        ? digits(block + at + lanes)
                                        : hn::ShiftRightBytes<11>(d, digits(block + kBlockBytes + 5 - lanes));
      const auto first = hn::CombineShiftRightBytes<2>(d, next, here);
      const auto second = hn::CombineShiftRightBytes<3>(d, next, here);
      const auto third = hn::CombineShiftRightBytes<4>(d, next, here);
      const auto fourth = hn::CombineShiftRightBytes<5>(d, next, here);
      const auto bytesHere = hn::LoadU(d, block + at);
      const auto backslashU =
          hn::And(hn::Eq(bytesHere, hn::Set(d, '\\')), hn::Eq(hn::LoadU(d, block + at + 1), hn::Set(d, 'u')));
      const std::uint64_t notDigits = TopBits(d, hn::Or(hn::Or(first, second), hn::Or(third, fourth)));
      bytes.escapes |= (BitsOf(d, backslashU) & ~notDigits) << at;
      bytes.high |= TopBits(d, bytesHere) << at;
      const auto high = hn::Or(hn::ShiftLeft<4>(first), second);
      const auto low = hn::Or(hn::ShiftLeft<4>(third), fourth);
      hn::StoreU(hn::BitCast(d16, hn::InterleaveLower(d, low, high)), d16, values + at);
      hn::StoreU(hn::BitCast(d16, hn::InterleaveUpper(d, low, high)), d16, values + at + hn::Lanes(d16));
      here = next;
    }
    return bytes;
  }
#endif
  // The digits' values at each place, the first digit's to the last's.
  HWY_ALIGN std::uint8_t digits[4][kBlockBytes];
  for (std::size_t at = 0; at < kBlockBytes; at += lanes) {
    hn::Vec<ByteTag> first, second, third, fourth;
    bytes.escapes |= BitsOf(d, EscapeDigits(d, block + at, first, second, third, fourth)) << at;
    bytes.high |= TopBits(d, hn::LoadU(d, block + at)) << at;
    hn::Store(first, d, digits[0] + at);
    hn::Store(second, d, digits[1] + at);
    hn::Store(third, d, digits[2] + at);
    hn::Store(fourth, d, digits[3] + at);
  }
  const hn::CappedTag<std::uint16_t, kBlockBytes> d16;
  const hn::Rebind<std::uint8_t, decltype(d16)> bytesOf;
  for (std::size_t place = 0; place < kBlockBytes; place += hn::Lanes(d16)) {
    const auto value = hn::Or(
        hn::Or(hn::ShiftLeft<12>(hn::PromoteTo(d16, hn::Load(bytesOf, digits[0] + place))),
               hn::ShiftLeft<8>(hn::PromoteTo(d16, hn::Load(bytesOf, digits[1] + place)))),
        hn::Or(hn::ShiftLeft<4>(hn::PromoteTo(d16, hn::Load(bytesOf, digits[2] + place))),
               hn::PromoteTo(d16, hn::Load(bytesOf, digits[3] + place))));
    hn::StoreU(value, d16, values + place);
  }
  return bytes;
}

std::size_t AsciiPrefix(const unsigned char* bytes, std::size_t size) {
  const ByteTag d;
  const hn::RebindToSigned<ByteTag> signedBytes;
  const std::size_t lanes = hn::Lanes(d);
  std::size_t at = 0;
  for (; size - at >= lanes; at += lanes) {
    // A byte of 80 or above is negative as a signed byte.
    const auto high = hn::Lt(hn::BitCast(signedBytes, hn::LoadU(d, bytes + at)), hn::Zero(signedBytes));
    const std::intptr_t first = hn::FindFirstTrue(signedBytes, high);
    if (first >= 0) return at + static_cast<std::size_t>(first);
  }
  while (at < size && bytes[at] < 0x80) ++at;
  return at;
}

#if HWY_TARGET == HWY_AVX3_DL
// The 16-bit lanes of places 0 to 31 (`low`) and 32 to 63 (`high`) at the
// places `starts`, packed together at `to` (two compressions of 32 lanes,
// 64 places stored whatever the count); returns how many.
HWY_INLINE std::size_t PackedWords(__m512i low, __m512i high, std::uint64_t starts, std::uint16_t* to) {
  const auto lowStarts = static_cast<__mmask32>(starts);
  _mm512_storeu_si512(to, _mm512_maskz_compress_epi16(lowStarts, low));
  const std::size_t lowCount = static_cast<std::size_t>(std::popcount(static_cast<std::uint32_t>(lowStarts)));
  _mm512_storeu_si512(to + lowCount, _mm512_maskz_compress_epi16(static_cast<__mmask32>(starts >> 32), high));
  return static_cast<std::size_t>(std::popcount(starts));
}

// The code points of the sequences at the places `starts`, packed together
// at `to` as PackedWords packs them.
std::size_t PackedCodePoints(const unsigned char* block, std::uint64_t starts, std::uint16_t* to) {
  // The code points' low and high bytes at every place, a byte a lane (as
  // on 16-byte vectors: see CodePoints), put in order by two permutations
  // and packed by the starts, all in registers.
  const __m512i lead = _mm512_loadu_si512(block);
  const __m512i low6 = _mm512_set1_epi8(0x3F);
  const __m512i second = _mm512_and_si512(_mm512_loadu_si512(block + 1), low6);
  const __m512i third = _mm512_and_si512(_mm512_loadu_si512(block + 2), low6);
  // Bytes shifted: 16-bit lanes shifted, less the bits from the byte beside.
  auto left = [](__m512i x, int by) {
    return _mm512_and_si512(_mm512_sll_epi16(x, _mm_cvtsi32_si128(by)), _mm512_set1_epi8(static_cast<char>(0xFF << by)));
  };
  auto right = [](__m512i x, int by) {
    return _mm512_and_si512(_mm512_srl_epi16(x, _mm_cvtsi32_si128(by)), _mm512_set1_epi8(static_cast<char>(0xFF >> by)));
  };
  const __mmask64 three = _mm512_cmpge_epu8_mask(lead, _mm512_set1_epi8(static_cast<char>(0xE0)));
  const __mmask64 ascii = ~_mm512_movepi8_mask(lead);
  __m512i low = _mm512_mask_blend_epi8(three, _mm512_or_si512(left(lead, 6), second), _mm512_or_si512(left(second, 6), third));
  low = _mm512_mask_blend_epi8(ascii, low, lead);
  __m512i high = _mm512_mask_blend_epi8(three, _mm512_and_si512(right(lead, 2), _mm512_set1_epi8(0x07)),
                                        _mm512_or_si512(left(lead, 4), right(second, 2)));
  high = _mm512_maskz_mov_epi8(~ascii, high);
  return PackedWords(InterleavedWords<0>(low, high), InterleavedWords<1>(low, high), starts, to);
}

std::size_t PackedUnitEntries(const unsigned char* block, std::uint64_t starts, const UnitRows& rows,
                              std::uint16_t* to) {
  // Each table looked up for every byte at once: two two-vector
  // permutations (each over 128 bytes), one for the bytes below 80 and one
  // for the others, chosen by the top bit.
  const __m512i first = _mm512_loadu_si512(block);
  const __mmask64 upper = _mm512_movepi8_mask(first);
  auto lookUp = [&](const ByteTable& table) {
    const __m512i lower = _mm512_permutex2var_epi8(_mm512_load_si512(table.values), first,
                                                   _mm512_load_si512(table.values + 64));
    const __m512i higher = _mm512_permutex2var_epi8(_mm512_load_si512(table.values + 128), first,
                                                    _mm512_load_si512(table.values + 192));
    return _mm512_mask_blend_epi8(upper, lower, higher);
  };
  const __m512i low = lookUp(rows.rowLow), high = lookUp(rows.rowHigh);
  const __m512i added = _mm512_and_si512(_mm512_loadu_si512(block + 1), lookUp(rows.mask));
  const __m512i zero = _mm512_setzero_si512();
  return PackedWords(_mm512_add_epi16(InterleavedWords<0>(low, high), InterleavedWords<0>(added, zero)),
                     _mm512_add_epi16(InterleavedWords<1>(low, high), InterleavedWords<1>(added, zero)), starts, to);
}

// The code points eight at a time: each code point's two bytes are spread
// over 8 (low, low, high, high, low, low, low, low: the first byte kept
// for ASCII, the next four for the escape's digits), the digits' nibbles
// taken and made hexadecimal digits, "\u" put in front of each escape,
// and then the bytes that count (six of an escape, one of ASCII) packed
// together in one instruction and stored.
char* OwnEscapesOfCodePoints(const std::uint16_t* packed, std::size_t count, char* out) {
  HWY_ALIGN static constexpr std::uint8_t kSpread[64] = {
      0,  0,  1,  1,  0,  0,  0,  0,  2,  2,  3,  3,  2,  2,  2,  2,  4,  4,  5,  5,  4,  4,
      4,  4,  6,  6,  7,  7,  6,  6,  6,  6,  8,  8,  9,  9,  8,  8,  8,  8,  10, 10, 11, 11,
      10, 10, 10, 10, 12, 12, 13, 13, 12, 12, 12, 12, 14, 14, 15, 15, 14, 14, 14, 14};
  const __m512i spread = _mm512_load_si512(kSpread);
  const __m512i hexDigits =
      _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>("0123456789ABCDEF")));
  const __m512i backslashU = _mm512_set1_epi64(std::int64_t{'u'} << 8 | '\\');
  const __m512i lowNibble = _mm512_set1_epi8(0x0F);
  // Of each 8 bytes: those whose digit is a high nibble (the first and
  // third), the two of "\u"; each byte's place in its 8, to tell the
  // bytes that count by comparing them with the character's length.
  constexpr std::uint64_t kHighNibbles = 0x1414141414141414;
  constexpr std::uint64_t kBackslashU = 0x0303030303030303;
  const __m512i placeInEight = _mm512_set1_epi64(0x0706050403020100);
  const __m512i escapeLength = _mm512_set1_epi8(6), asciiLength = _mm512_set1_epi8(1);
  for (std::size_t done = 0; done < count; done += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + done));
    // The characters that are ASCII, one bit each: the masks stay in mask
    // registers, where a mask made in a general register would have to be
    // moved over through the port that shuffles.
    const __mmask8 ascii = _mm_cmplt_epu16_mask(eight, _mm_set1_epi16(0x80));
    const __m512i spreadOut = _mm512_permutexvar_epi8(spread, _mm512_castsi128_si512(eight));
    const __m512i nibbles =
        _mm512_and_si512(_mm512_mask_blend_epi8(kHighNibbles, spreadOut, _mm512_srli_epi16(spreadOut, 4)), lowNibble);
    __m512i bytes = _mm512_shuffle_epi8(hexDigits, nibbles);
    bytes = _mm512_mask_blend_epi8(kBackslashU, bytes, backslashU);
    // An ASCII character's 8 bytes are its spread bytes, the first of them its own.
    bytes = _mm512_mask_blend_epi64(ascii, bytes, spreadOut);
    __m512i lengths = _mm512_mask_blend_epi64(ascii, escapeLength, asciiLength);
    if (count - done < 8) lengths = _mm512_maskz_mov_epi64(static_cast<__mmask8>((1u << (count - done)) - 1), lengths);
    const __mmask64 counted = _mm512_cmplt_epu8_mask(placeInEight, lengths);
    const auto length = static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(counted)));
    // All 64 bytes but for the last eight, whose store is masked: the next
    // eight's store overwrites what lies past the escapes, and a mask
    // made for each store was 3% slower.
    const __m512i escapes = _mm512_maskz_compress_epi8(counted, bytes);
    if (count - done > 8) {
      _mm512_storeu_si512(out, escapes);
    } else {
      _mm512_mask_storeu_epi8(out, (std::uint64_t{1} << length) - 1, escapes);
    }
    out += length;
  }
  return out;
}

// Every place's value as the bytes of its UTF-8, in three vectors (the
// first byte, the second, the third), each moved on to where it goes:
// the second one place after its escape's start, the third two. Over the
// block's bytes, an escape's start takes its first byte and the next two
// places its others; then the bytes that count (the bytes outside
// escapes, and as many of an escape's six as its UTF-8 has) are packed
// together in one instruction and stored.
char* Utf8OfEscapeBlock(const unsigned char* block, std::uint64_t escapes, const std::uint16_t values[kBlockBytes],
                        std::size_t& taken, char* out) {
  // An escape in the block's last five places runs past it; the block is
  // taken up to the first, and the next goes on from there.
  const std::uint64_t late = escapes >> (kBlockBytes - 5);
  const std::size_t end = late != 0 ? kBlockBytes - 5 + static_cast<std::size_t>(std::countr_zero(late)) : kBlockBytes;
  const std::uint64_t inBlock = end == kBlockBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << end) - 1;
  escapes &= inBlock;
  const __m512i low = _mm512_loadu_si512(values);
  const __m512i high = _mm512_loadu_si512(values + 32);
  auto bits = [](__mmask32 lowHalf, __mmask32 highHalf) {
    return std::uint64_t{lowHalf} | std::uint64_t{highHalf} << 32;
  };
  const __m512i surrogateBits = _mm512_set1_epi16(static_cast<short>(0xF800));
  const __m512i surrogate = _mm512_set1_epi16(static_cast<short>(0xD800));
  const std::uint64_t surrogates = bits(_mm512_cmpeq_epi16_mask(_mm512_and_si512(low, surrogateBits), surrogate),
                                        _mm512_cmpeq_epi16_mask(_mm512_and_si512(high, surrogateBits), surrogate));
  if ((surrogates & escapes) != 0) return nullptr;
  const __m512i twoBytes = _mm512_set1_epi16(0x80), threeBytes = _mm512_set1_epi16(0x800);
  const std::uint64_t two = bits(_mm512_cmpge_epu16_mask(low, twoBytes), _mm512_cmpge_epu16_mask(high, twoBytes));
  const std::uint64_t three =
      bits(_mm512_cmpge_epu16_mask(low, threeBytes), _mm512_cmpge_epu16_mask(high, threeBytes));
  // The UTF-8 bytes of 32 values, in 16-bit lanes.
  const __m512i low6 = _mm512_set1_epi16(0x3F), continuation = _mm512_set1_epi16(0x80);
  // The masks of two- and three-byte characters above, 32 lanes at a time.
  auto utf8 = [&](__m512i v, __mmask32 isTwo, __mmask32 isThree, __m512i& first, __m512i& second, __m512i& third) {
    first = _mm512_mask_blend_epi16(isTwo, v, _mm512_or_si512(_mm512_srli_epi16(v, 6), _mm512_set1_epi16(0xC0)));
    first = _mm512_mask_blend_epi16(isThree, first, _mm512_or_si512(_mm512_srli_epi16(v, 12), _mm512_set1_epi16(0xE0)));
    const __m512i middle = _mm512_mask_blend_epi16(isThree, v, _mm512_srli_epi16(v, 6));
    second = _mm512_or_si512(_mm512_and_si512(middle, low6), continuation);
    third = _mm512_or_si512(_mm512_and_si512(v, low6), continuation);
  };
  __m512i first[2], second[2], third[2];
  utf8(low, static_cast<__mmask32>(two), static_cast<__mmask32>(three), first[0], second[0], third[0]);
  utf8(high, static_cast<__mmask32>(two >> 32), static_cast<__mmask32>(three >> 32), first[1], second[1], third[1]);
  // Each byte's lanes narrowed to bytes and moved on by none, one or two
  // places, each in one two-vector permutation.
  auto narrowedOn = [](const __m512i halves[2], const std::uint8_t* indices) {
    return _mm512_permutex2var_epi8(halves[0], _mm512_load_si512(indices), halves[1]);
  };
  HWY_ALIGN static constexpr std::uint8_t kNoneOn[64] = {
      0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42,
      44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70, 72, 74, 76, 78, 80, 82, 84, 86,
      88, 90, 92, 94, 96, 98, 100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122, 124, 126};
  HWY_ALIGN static constexpr std::uint8_t kOneOn[64] = {
      0,  0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40,
      42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70, 72, 74, 76, 78, 80, 82, 84,
      86, 88, 90, 92, 94, 96, 98, 100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122, 124};
  HWY_ALIGN static constexpr std::uint8_t kTwoOn[64] = {
      0,  0,  0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38,
      40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70, 72, 74, 76, 78, 80, 82,
      84, 86, 88, 90, 92, 94, 96, 98, 100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122};
  __m512i bytes = _mm512_loadu_si512(block);
  bytes = _mm512_mask_blend_epi8(escapes << 2, bytes, narrowedOn(third, kTwoOn));
  bytes = _mm512_mask_blend_epi8(escapes << 1, bytes, narrowedOn(second, kOneOn));
  bytes = _mm512_mask_blend_epi8(escapes, bytes, narrowedOn(first, kNoneOn));
  const std::uint64_t covered = escapes | escapes << 1 | escapes << 2 | escapes << 3 | escapes << 4 | escapes << 5;
  const std::uint64_t counted = (~covered | escapes | (escapes & two) << 1 | (escapes & three) << 2) & inBlock;
  const auto length = static_cast<unsigned>(std::popcount(counted));
  const std::uint64_t stored = length == kBlockBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
  _mm512_mask_storeu_epi8(out, stored, _mm512_maskz_compress_epi8(counted, bytes));
  taken = end;
  return out + length;
}
#endif

}  // namespace uescape::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace uescape::simd {

// The kernels of a target, with the block conversions that only the
// targets that pack lanes in one instruction have (null elsewhere).
#define UESCAPE_KERNELS_OF(target, packedCodePoints, packedUnitEntries, ownEscapesOfCodePoints, utf8OfEscapeBlock) \
  BlockKernels {                                                                                              \
    &target::BytesBetween, &target::ScanUtf8, &target::CodePoints, &target::EscapeValues,                    \
        &target::AsciiPrefix, packedCodePoints, packedUnitEntries, ownEscapesOfCodePoints, utf8OfEscapeBlock  \
  }
#define UESCAPE_PACKING_KERNELS_OF(target)                                                            \
  UESCAPE_KERNELS_OF(target, &target::PackedCodePoints, &target::PackedUnitEntries,                   \
                     &target::OwnEscapesOfCodePoints, &target::Utf8OfEscapeBlock)
#define UESCAPE_TABLE_KERNELS_OF(target) UESCAPE_KERNELS_OF(target, nullptr, nullptr, nullptr, nullptr)

// Best first.
constexpr CompiledTarget kCompiledTargets[] = {
#if HWY_TARGETS & HWY_AVX3_DL
    {"avx512vbmi2", Isa::kAvx512Vbmi2, UESCAPE_PACKING_KERNELS_OF(N_AVX3_DL)},
#endif
#if HWY_TARGETS & HWY_AVX3
    {"avx512", Isa::kAvx512, UESCAPE_TABLE_KERNELS_OF(N_AVX3)},
#endif
#if HWY_TARGETS & HWY_AVX2
    {"avx2", Isa::kAvx2, UESCAPE_TABLE_KERNELS_OF(N_AVX2)},
#endif
#if HWY_TARGETS & HWY_SSE4
    {"sse4", Isa::kSse4, UESCAPE_TABLE_KERNELS_OF(N_SSE4)},
#endif
#if HWY_TARGETS & HWY_SSSE3
    {"ssse3", Isa::kSsse3, UESCAPE_TABLE_KERNELS_OF(N_SSSE3)},
#endif
#if HWY_TARGETS & HWY_NEON
    {"neon", Isa::kNeon, UESCAPE_TABLE_KERNELS_OF(N_NEON)},
#endif
#if HWY_TARGETS & HWY_WASM
    {"simd128", Isa::kWasmSimd128, UESCAPE_TABLE_KERNELS_OF(N_WASM)},
#endif
// One portable target: Highway's emulation of 128-bit vectors in plain
// C++, or its one-lane vectors where the compiler is one that Highway
// knows to miscompile the emulation.
#if HWY_TARGETS & HWY_EMU128
    {"portable", Isa::kPortable, UESCAPE_TABLE_KERNELS_OF(N_EMU128)},
#elif HWY_TARGETS & HWY_SCALAR
    {"portable", Isa::kPortable, UESCAPE_TABLE_KERNELS_OF(N_SCALAR)},
#endif
};

std::span<const CompiledTarget> CompiledTargets() { return kCompiledTargets; }

}  // namespace uescape::simd
#endif  // HWY_ONCE

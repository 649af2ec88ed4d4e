#pragma once
// A packet body described once: the list of its fields in wire order drives both
// packing and parsing, and the body class carries its command code and, for a
// body this system sends, the class of its return. A body class is then
//
//   struct TQueryFields { uint16_t ResID = 0; static constexpr auto Fields() {...} };
//   class TParse_FT_QUERY_S final : public TSendBody<TQueryFields, 0x3105, TParse_FT_QUERY_R> {};
//
// Reading never passes the end of a body: a body shorter than its fixed part is
// Malformed, and a return code it cannot hold reads as kMalformedReturn (or the
// field's own short value), unless the device's non-zero code is there to read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/BaseParse.h"
#include "net/Bytes.h"

enum class TBodyDirection : char { None = 0, Send = 'S', Return = 'R' };

// One field of the body of fields struct F.
template <class F>
struct TBodyField {
  enum TKind : uint8_t {
    U8,     // one byte
    U16,    // big-endian
    U32,    // big-endian
    Code,   // a return code byte: see the header
    Const,  // a fixed byte, written and skipped
    Bytes,  // exactly Width raw bytes (zero-padded or cut on packing)
    Text,   // the same, trimmed of blanks and control characters on parsing
    IPv4,   // a dotted address as its four bytes
    UpTo,   // at most Width bytes, the rest of the body; not part of the fixed part
    Rest,   // every byte left; not part of the fixed part
  };
  TKind Kind = U8;
  uint8_t F::*Byte = nullptr;
  uint16_t F::*Word = nullptr;
  uint32_t F::*Long = nullptr;
  std::string F::*Str = nullptr;
  size_t Width = 0;
  uint8_t Value = 0;  // Const: the byte; Code: what a body too short to hold the code reads as

  constexpr size_t FixedSize() const {
    switch (Kind) {
      case U8: case Code: case Const: return 1;
      case U16: return 2;
      case U32: case IPv4: return 4;
      case Bytes: case Text: return Width;
      default: return 0;
    }
  }
};

namespace body {

template <class F> constexpr TBodyField<F> U8(uint8_t F::*m) { return {TBodyField<F>::U8, m}; }
template <class F> constexpr TBodyField<F> U16(uint16_t F::*m) { return {TBodyField<F>::U16, nullptr, m}; }
template <class F> constexpr TBodyField<F> U32(uint32_t F::*m) { return {TBodyField<F>::U32, nullptr, nullptr, m}; }
template <class F> constexpr TBodyField<F> Code(uint8_t F::*m, uint8_t whenShort = kMalformedReturn) {
  return {TBodyField<F>::Code, m, nullptr, nullptr, nullptr, 0, whenShort};
}
template <class F> constexpr TBodyField<F> Bytes(std::string F::*m, size_t width) {
  return {TBodyField<F>::Bytes, nullptr, nullptr, nullptr, m, width};
}
template <class F> constexpr TBodyField<F> Text(std::string F::*m, size_t width) {
  return {TBodyField<F>::Text, nullptr, nullptr, nullptr, m, width};
}
template <class F> constexpr TBodyField<F> IPv4(std::string F::*m) {
  return {TBodyField<F>::IPv4, nullptr, nullptr, nullptr, m};
}
template <class F> constexpr TBodyField<F> UpTo(std::string F::*m, size_t width) {
  return {TBodyField<F>::UpTo, nullptr, nullptr, nullptr, m, width};
}
template <class F> constexpr TBodyField<F> Rest(std::string F::*m) {
  return {TBodyField<F>::Rest, nullptr, nullptr, nullptr, m};
}
// A fixed byte belongs to no member, so it fits any body's list.
struct TConstByte {
  uint8_t Value;
  template <class F> constexpr operator TBodyField<F>() const {
    return {TBodyField<F>::Const, nullptr, nullptr, nullptr, nullptr, 0, Value};
  }
};
constexpr TConstByte Const(uint8_t v) { return {v}; }

template <class F, class... A>
constexpr std::array<TBodyField<F>, sizeof...(A)> Layout(A... fields) {
  return {TBodyField<F>(fields)...};
}

template <class F, size_t N>
constexpr size_t FixedSize(const std::array<TBodyField<F>, N>& fields) {
  size_t n = 0;
  for (const auto& f : fields) n += f.FixedSize();
  return n;
}

template <class F, size_t N>
void Pack(const F& v, const std::array<TBodyField<F>, N>& fields, std::string& out) {
  out.clear();
  for (const auto& f : fields) {
    switch (f.Kind) {
      case TBodyField<F>::U8: case TBodyField<F>::Code: PutU8(out, v.*f.Byte); break;
      case TBodyField<F>::Const: PutU8(out, f.Value); break;
      case TBodyField<F>::U16: PutU16(out, v.*f.Word); break;
      case TBodyField<F>::U32: PutU32(out, v.*f.Long); break;
      case TBodyField<F>::Bytes: case TBodyField<F>::Text: PutFixed(out, v.*f.Str, f.Width); break;
      case TBodyField<F>::IPv4: out += IPToBytes(v.*f.Str); break;
      case TBodyField<F>::UpTo: out += (v.*f.Str).substr(0, f.Width); break;
      case TBodyField<F>::Rest: out += v.*f.Str; break;
    }
  }
}

// Fills the fields from `data`; false when the body is shorter than its fixed part.
template <class F, size_t N>
bool Parse(F& v, const std::array<TBodyField<F>, N>& fields, const std::string& data) {
  const TBodyReader r(data);
  const size_t fixed = FixedSize(fields);
  size_t off = 0;
  for (const auto& f : fields) {
    switch (f.Kind) {
      case TBodyField<F>::U8: v.*f.Byte = r.U8(off); break;
      case TBodyField<F>::Code:
        // A non-zero code the device sent is kept even from a short body: a refusal is never masked.
        if (!r.Has(off + 1))
          v.*f.Byte = f.Value;
        else
          v.*f.Byte = r.U8(off) != 0 || r.Has(fixed) ? r.U8(off) : f.Value;
        break;
      case TBodyField<F>::Const: break;
      case TBodyField<F>::U16: v.*f.Word = r.U16(off); break;
      case TBodyField<F>::U32: v.*f.Long = r.U32(off); break;
      case TBodyField<F>::Bytes: v.*f.Str = r.Str(off, f.Width); break;
      case TBodyField<F>::Text: v.*f.Str = TrimCtl(r.Str(off, f.Width)); break;
      case TBodyField<F>::IPv4: v.*f.Str = BytesToIP(r.Str(off, 4)); break;
      case TBodyField<F>::UpTo: v.*f.Str = r.Str(off, f.Width); break;
      case TBodyField<F>::Rest: v.*f.Str = r.Rest(off); break;
    }
    off += f.FixedSize();
  }
  return r.Has(fixed);
}

}  // namespace body

// The class of a body with fields F. `Code` is its registered code (0: built only
// for sending by the device side, never registered). A fields struct may have
// `void AfterParse(size_t bodySize, bool malformed)` for what follows from its fields.
template <class F, TBodyDirection Dir = TBodyDirection::None, uint16_t CodeValue = 0>
class TParseBody : public TBaseParse, public F {
public:
  static constexpr uint16_t Code = CodeValue;
  static constexpr TBodyDirection Direction = Dir;
  TParseBody() : TBaseParse(Code) {}

  void DoPacking() override { body::Pack<F>(*this, F::Fields(), CmdData); }
  void DoParse() override {
    Malformed = !body::Parse<F>(*this, F::Fields(), CmdData);
    if constexpr (requires(F& f) { f.AfterParse(size_t{}, bool{}); }) F::AfterParse(CmdData.size(), Malformed);
  }
};

// A body this system sends, registered with its return class R.
template <class F, uint16_t CodeValue, class R>
class TSendBody : public TParseBody<F, TBodyDirection::Send, CodeValue> {
public:
  using Return = R;
  static_assert(R::Direction == TBodyDirection::Return, "a command's return is a return body");
  static_assert(R::Code == (CodeValue | 0x80), "a return carries its command's sub-code plus 0x80");
};

template <class F, uint16_t CodeValue>
using TReturnBody = TParseBody<F, TBodyDirection::Return, CodeValue>;

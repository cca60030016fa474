#pragma once
// The bytes of a record built by hand, item by item, for comparing stored
// records byte for byte in the figure tests, and the small record and point
// checks those tests share.

#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>
#include <QtEndian>
#include <cstdint>
#include <cstring>

#include "cad/figures/TFigure.h"
#include "cad/foundation/VRTypes.h"
#include "platform/Stream.h"

/// Builds the bytes of a record item by item (little-endian, as stored).
/// The one-argument forms write a bare value; the forms taking a tag write
/// the tag byte first.
struct Bytes {
  QByteArray B;

  // Bare values.
  Bytes& Raw8(uint8_t V)
  {
    B.append(char(V));
    return *this;
  }
  Bytes& U8(uint8_t V) { return Raw8(V); }
  Bytes& Raw16(uint16_t V)
  {
    char c[2];
    qToLittleEndian(V, c);
    B.append(c, 2);
    return *this;
  }
  Bytes& Raw32(uint32_t V)
  {
    char c[4];
    qToLittleEndian(V, c);
    B.append(c, 4);
    return *this;
  }
  Bytes& U32(uint32_t V) { return Raw32(V); }
  Bytes& I32(int32_t V) { return Raw32(static_cast<uint32_t>(V)); }
  Bytes& RawD(double V)
  {
    uint64_t u;
    std::memcpy(&u, &V, 8);
    return Raw64(u);
  }
  Bytes& F64(double V) { return RawD(V); }
  /// A zero-terminated text.
  Bytes& Z(const QByteArray& Text)
  {
    B.append(Text);
    B.append('\0');
    return *this;
  }
  Bytes& Str(const QByteArray& Text) { return Z(Text); }
  Bytes& Raw(const QByteArray& R)
  {
    B.append(R);
    return *this;
  }

  // Tagged items.
  Bytes& U8(uint8_t Tag, uint8_t V) { return Raw8(Tag).Raw8(V); }
  Bytes& I32(uint8_t Tag, int32_t V) { return Raw8(Tag).I32(V); }
  Bytes& D(uint8_t Tag, double V) { return Raw8(Tag).RawD(V); }
  Bytes& S(uint8_t Tag, const QByteArray& Text) { return Raw8(Tag).Z(Text); }
  /// A tagged block: its 32-bit length, then its bytes.
  Bytes& Blob(uint8_t Tag, const QByteArray& Data)
  {
    Raw8(Tag).Raw32(static_cast<uint32_t>(Data.size()));
    B.append(Data);
    return *this;
  }

private:
  Bytes& Raw64(uint64_t V)
  {
    char c[8];
    qToLittleEndian(V, c);
    B.append(c, 8);
    return *this;
  }
};

/// The figure's whole record.
inline QByteArray RecordOf(TFigure& F)
{
  TMemoryStream s;
  F.SaveToStream(s);
  return s.Bytes();
}

/// A figure read back from a record through the factory (nullptr for an unknown class).
inline std::unique_ptr<TFigure> ReadRecord(const QByteArray& Bytes, TVRDrawing* Drawing = nullptr)
{
  TMemoryStream s(Bytes);
  return TFigure::CreateFromStream(s, nullptr, Drawing, 1);
}

inline void ExpectPoint(const TDoublePoint& P, double X, double Y, double Tol = 1e-9)
{
  EXPECT_NEAR(P.X, X, Tol);
  EXPECT_NEAR(P.Y, Y, Tol);
}

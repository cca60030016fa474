#pragma once
// Fields of figures and layers whose writes the drawing must hear of.
//
// What the paint does with a figure out of the view depends on a few of its
// fields (shown or not, layer and layer state, mode, pen, brush and fill,
// closed or open, a group's settings, an arc's angles, the label). Those
// fields are written directly all over the program; each is a TNoted, which
// reads as its value and counts every write that changes it in one
// program-wide edition. A drawing that settled its figures out of view under
// one edition knows that none of those fields changed while it stays.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace figure_edition {

inline std::atomic<uint64_t> Count{0};

/// The edition now: it moves on with every write that changes a noted field.
inline uint64_t Now() { return Count.load(std::memory_order_relaxed); }

/// Moves the edition on, for changes the fields cannot see (a fill object
/// made or dropped, a group's members).
inline void Bump() { Count.fetch_add(1, std::memory_order_relaxed); }

}  // namespace figure_edition

/// A field of a plain value type whose writes that change its bits move the
/// figure edition on (or the edition NoteChange moves). It has the size and
/// alignment of the value; it gives out no address or reference through
/// which the value could change unseen (compound assignments assign the new
/// value whole).
template <typename T, void (*NoteChange)() = figure_edition::Bump>
class TNoted {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  constexpr TNoted() = default;
  constexpr explicit TNoted(T Value) : fValue(Value) {}
  constexpr TNoted(const TNoted&) = default;

  TNoted& operator=(const TNoted& Other) { return *this = Other.fValue; }
  TNoted& operator=(T Value)
  {
    // Bits, not values: 0 and -0 are apart, and a NaN equals itself.
    if (std::memcmp(&fValue, &Value, sizeof(T)) != 0) {
      fValue = Value;
      NoteChange();
    }
    return *this;
  }

  template <typename U>
  TNoted& operator+=(U V) { return *this = static_cast<T>(fValue + V); }
  template <typename U>
  TNoted& operator-=(U V) { return *this = static_cast<T>(fValue - V); }
  template <typename U>
  TNoted& operator*=(U V) { return *this = static_cast<T>(fValue * V); }
  template <typename U>
  TNoted& operator/=(U V) { return *this = static_cast<T>(fValue / V); }
  template <typename U>
  TNoted& operator|=(U V) { return *this = static_cast<T>(fValue | V); }
  template <typename U>
  TNoted& operator&=(U V) { return *this = static_cast<T>(fValue & V); }

  /// Assigns the value whose bytes lie at Bytes (a record item's).
  void AssignBytes(const void* Bytes)
  {
    T value;
    std::memcpy(&value, Bytes, sizeof(T));
    *this = value;
  }

  constexpr operator T() const { return fValue; }
  /// static_cast to an enumeration, as the value allows.
  template <typename E>
    requires std::is_enum_v<E>
  constexpr explicit operator E() const
  {
    return static_cast<E>(fValue);
  }
  constexpr T Value() const { return fValue; }

  T operator->() const
    requires std::is_pointer_v<T>
  {
    return fValue;
  }

  TNoted* operator&() = delete;
  const TNoted* operator&() const = delete;

private:
  T fValue{};
};

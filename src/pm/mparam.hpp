/*
 * Converts between typed values and the pointer-sized integers that messages carry. Integers pass
 * through an unsigned type of their own width first, so a negative value never spills into
 * neighbouring bits. Unpacking must mirror the packing used by the sender, because nothing in the
 * value records its layout.
 */
#pragma once
// Packing and unpacking of message parameters and results.

#include <cstdint>

#include "pm/types.hpp"

inline constexpr MPARAM MPVOID = 0;

constexpr MPARAM MPFROMSHORT(int s) { return static_cast<USHORT>(s); }
// The first value takes bits 0 to 15, the second bits 16 to 31: (5, -1) gives 0xFFFF0005. Without
// the USHORT casts a negative s1 would overwrite the upper half.
constexpr MPARAM MPFROM2SHORT(int s1, int s2) {
  return static_cast<MPARAM>(static_cast<USHORT>(s1)) |
         (static_cast<MPARAM>(static_cast<USHORT>(s2)) << 16);
}
// Keeps the low 32 bits: -1 becomes 0xFFFFFFFF, not all ones in a 64-bit parameter.
constexpr MPARAM MPFROMLONG(std::int64_t l) { return static_cast<ULONG>(l); }
constexpr MPARAM MPFROMCHAR(int c) { return static_cast<UCHAR>(c); }
inline MPARAM MPFROMP(const void* p) { return reinterpret_cast<MPARAM>(p); }
inline MPARAM MPFROMHWND(HWND h) { return reinterpret_cast<MPARAM>(h); }

constexpr USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(mp & 0xFFFF); }
// The result is unsigned, so a packed -1 reads as 65535 until it is cast to SHORT.
constexpr USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>((mp >> 16) & 0xFFFF); }
constexpr ULONG LONGFROMMP(MPARAM mp) { return static_cast<ULONG>(mp); }
constexpr UCHAR CHAR1FROMMP(MPARAM mp) { return static_cast<UCHAR>(mp & 0xFF); }
inline PVOID PVOIDFROMMP(MPARAM mp) { return reinterpret_cast<PVOID>(mp); }
inline HWND HWNDFROMMP(MPARAM mp) { return reinterpret_cast<HWND>(mp); }

constexpr MRESULT MRFROMSHORT(int s) { return static_cast<USHORT>(s); }
constexpr MRESULT MRFROM2SHORT(int s1, int s2) { return MPFROM2SHORT(s1, s2); }
constexpr MRESULT MRFROMLONG(std::int64_t l) { return static_cast<ULONG>(l); }
inline MRESULT MRFROMP(const void* p) { return reinterpret_cast<MRESULT>(p); }
constexpr USHORT SHORT1FROMMR(MRESULT mr) { return static_cast<USHORT>(mr & 0xFFFF); }
constexpr USHORT SHORT2FROMMR(MRESULT mr) { return static_cast<USHORT>((mr >> 16) & 0xFFFF); }
constexpr ULONG LONGFROMMR(MRESULT mr) { return static_cast<ULONG>(mr); }
inline PVOID PVOIDFROMMR(MRESULT mr) { return reinterpret_cast<PVOID>(mr); }

constexpr ULONG MAKEULONG(int low, int high) {
  return static_cast<ULONG>(static_cast<USHORT>(low)) |
         (static_cast<ULONG>(static_cast<USHORT>(high)) << 16);
}
// The high half carries the sign: (0, 0x8000) gives -2147483648.
constexpr LONG MAKELONG(int low, int high) { return static_cast<LONG>(MAKEULONG(low, high)); }
constexpr USHORT LOUSHORT(ULONG l) { return static_cast<USHORT>(l & 0xFFFF); }
constexpr USHORT HIUSHORT(ULONG l) { return static_cast<USHORT>(l >> 16); }

#pragma once
// The user profile: binary values under an application name and a key.
//
// The profile is the INI file verodyne/verodyne.ini in the user's config
// folder ($XDG_CONFIG_HOME, or ~/.config when that is not set). Each
// application name is a group, each key an entry whose value is written as
// hex digits of the bytes, so that a person can read it, e.g.
//
//   [VERODYNE]
//   OPTIONS=00000000...
//
// Writes replace the file atomically and keep every other entry.

#include <string>

#include "pm/types.hpp"

inline constexpr HINI HINI_PROFILE = nullptr;  // the user profile
inline const HINI HINI_USERPROFILE = reinterpret_cast<HINI>(~std::uintptr_t{0});

// Copies the value into the buffer. *pulBufferMax is the buffer's size on
// entry and the number of bytes delivered on return. Returns FALSE when the
// entry is absent or not readable (then *pulBufferMax is 0) and when the
// value is longer than the buffer (then nothing is copied and
// *pulBufferMax is the value's real length). A value shorter than the
// buffer is delivered with its length, so the caller can tell.
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferMax);
// The value's length; FALSE when the entry is absent or not readable.
BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);
// Writes the value; a null pData removes the entry.
BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen);

namespace pm {
// Full name of the profile file for the current environment.
std::string profile_path();
}  // namespace pm

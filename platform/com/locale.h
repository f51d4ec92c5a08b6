// Locale identifiers that automation calls take. Every locale formats and parses numbers,
// booleans and dates the way English (United States) does.
#pragma once

#include "platform/base/types.h"

constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

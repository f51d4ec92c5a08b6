/*
 * Turns SDL keycodes into virtual key codes. Letters, digits, function keys and keypad digits lie
 * in contiguous ranges and are computed by offset; the remaining keys are looked up in a table,
 * and 0 comes back when neither knows the key. A separate test on the same keycodes tells which
 * keys also produce a character.
 */
#include "host/desktop/virtual_keys.h"

#include <SDL.h>

#include <array>
#include <utility>

#include "platform/user/input.h"

namespace ombrix::host::desktop {
namespace {

constexpr WORD kVkOem1 = 0xBA;       // ;:
constexpr WORD kVkOemPlus = 0xBB;    // =+
constexpr WORD kVkOemComma = 0xBC;   // ,<
constexpr WORD kVkOemMinus = 0xBD;   // -_
constexpr WORD kVkOemPeriod = 0xBE;  // .>
constexpr WORD kVkOem2 = 0xBF;       // /?
constexpr WORD kVkOem3 = 0xC0;       // `~
constexpr WORD kVkOem4 = 0xDB;       // [{
constexpr WORD kVkOem5 = 0xDC;       // \|
constexpr WORD kVkOem6 = 0xDD;       // ]}
constexpr WORD kVkOem7 = 0xDE;       // '"

// Several keycodes share one virtual key (left and right Shift, both Enter keys), so the table
// can't be read backwards. The size is written out: an extra entry doesn't compile until it is
// raised, while too large a size leaves zeroed pairs at the end.
constexpr std::array<std::pair<SDL_Keycode, WORD>, 40> kNamedKeys{{
    {SDLK_BACKSPACE, VK_BACK},     {SDLK_TAB, VK_TAB},         {SDLK_RETURN, VK_RETURN},    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},      {SDLK_SPACE, VK_SPACE},     {SDLK_PAGEUP, VK_PRIOR},     {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},            {SDLK_HOME, VK_HOME},       {SDLK_LEFT, VK_LEFT},        {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},        {SDLK_DOWN, VK_DOWN},       {SDLK_INSERT, VK_INSERT},    {SDLK_DELETE, VK_DELETE},
    {SDLK_LSHIFT, VK_SHIFT},       {SDLK_RSHIFT, VK_SHIFT},    {SDLK_LCTRL, VK_CONTROL},    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},          {SDLK_RALT, VK_MENU},       {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_PAUSE, VK_PAUSE},
    {SDLK_SEMICOLON, kVkOem1},     {SDLK_EQUALS, kVkOemPlus},  {SDLK_COMMA, kVkOemComma},   {SDLK_MINUS, kVkOemMinus},
    {SDLK_PERIOD, kVkOemPeriod},   {SDLK_SLASH, kVkOem2},      {SDLK_BACKQUOTE, kVkOem3},   {SDLK_LEFTBRACKET, kVkOem4},
    {SDLK_BACKSLASH, kVkOem5},     {SDLK_RIGHTBRACKET, kVkOem6}, {SDLK_QUOTE, kVkOem7},     {SDLK_KP_PLUS, kVkOemPlus},
    {SDLK_KP_MINUS, kVkOemMinus},  {SDLK_KP_PERIOD, kVkOemPeriod}, {SDLK_KP_DIVIDE, kVkOem2}, {SDLK_KP_MULTIPLY, 0x6A},
}};

}  // namespace

WORD VirtualKeyOf(int keycode) {
  // SDL's letter keycodes are the lowercase characters, the virtual keys the uppercase ones:
  // SDLK_c gives 'A' + 2, which is 'C'.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<WORD>('A' + (keycode - SDLK_a));
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return static_cast<WORD>('0' + (keycode - SDLK_0));
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return static_cast<WORD>(VK_F1 + (keycode - SDLK_F1));
  // SDL numbers the keypad 1 to 9 and then 0, so zero needs its own line below. SDLK_KP_3 gives
  // 0x61 + 2 = 0x63.
  if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) return static_cast<WORD>(0x61 + (keycode - SDLK_KP_1));
  if (keycode == SDLK_KP_0) return 0x60;
  for (const auto& [sdl, virtualKey] : kNamedKeys)
    if (sdl == keycode) return virtualKey;
  return 0;
}

// Keys without a character, such as the arrows, have SDL keycodes with a high bit set and so lie
// above this range.
bool TypesCharacter(int keycode) {
  // SDL's keycodes of printable keys are the characters they carry; Enter, Tab, Backspace and
  // Escape are translated by the platform itself.
  return keycode >= SDLK_SPACE && keycode < SDLK_DELETE && keycode != SDLK_RETURN;
}

}  // namespace ombrix::host::desktop

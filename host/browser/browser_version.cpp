/*
 * Reads a version from text and writes it out as a version resource. ParseBrowserVersion accepts
 * one or two numbers that fit a WORD. BrowserVersionBlock builds a tree of nodes, with the fixed
 * part as root and the string table and translation below it, and has EncodeVersionNode turn the
 * tree into bytes.
 */
#include "host/browser/browser_version.h"

#include <charconv>
#include <cstring>
#include <string>

#include "platform/base/version_block.h"
#include "platform/base/version_info.h"

namespace ombrix::host {
namespace {

using resources::VersionNode;

constexpr char16_t kLanguageAndCodePage[] = u"040904b0";  // English (United States), UTF-16
constexpr WORD kEnglishUnitedStates = 0x0409;
constexpr WORD kUnicodeCodePage = 1200;

std::optional<WORD> ParseWord(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text, as from_chars stops quietly at the first other
  // character: "8x", an empty text and 70000 all give nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0xFFFF) return std::nullopt;
  return static_cast<WORD>(value);
}

void PutWord(std::vector<BYTE>& out, WORD value) {
  // Low byte first, as the resource format stores words.
  out.push_back(static_cast<BYTE>(value));
  out.push_back(static_cast<BYTE>(value >> 8));
}

VersionNode TextValue(std::u16string key, std::u16string_view text) {
  // A text value's length counts characters with the terminating null, not bytes: "8.0" has length
  // 4 and takes 8 bytes.
  VersionNode node{std::move(key), true, {}, static_cast<WORD>(text.size() + 1), {}};
  for (const char16_t c : text) PutWord(node.value, c);
  PutWord(node.value, 0);
  return node;
}

VersionNode FixedPart(const BrowserVersion& version) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  // Major goes in the high word and minor in the low one, so 11.0 is 0x000B0000. The lower two
  // parts of the version stay zero.
  fixed.dwFileVersionMS = fixed.dwProductVersionMS = (DWORD{version.major} << 16) | version.minor;
  fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
  fixed.dwFileOS = VOS_NT_WINDOWS32;
  fixed.dwFileType = VFT_APP;
  VersionNode root{u"VS_VERSION_INFO", false, std::vector<BYTE>(sizeof fixed), sizeof fixed, {}};
  std::memcpy(root.value.data(), &fixed, sizeof fixed);
  return root;
}

}  // namespace

std::optional<BrowserVersion> ParseBrowserVersion(std::string_view text) {
  const std::size_t dot = text.find('.');
  // Without a dot, find gives npos and substr takes the whole text, so "8" becomes 8.0. With a dot
  // the rest must be one number: "8." and "6.0.1" are refused.
  const auto major = ParseWord(text.substr(0, dot));
  if (!major) return std::nullopt;
  if (dot == std::string_view::npos) return BrowserVersion{*major, 0};
  const auto minor = ParseWord(text.substr(dot + 1));
  if (!minor) return std::nullopt;
  return BrowserVersion{*major, *minor};
}

std::vector<BYTE> BrowserVersionBlock(const BrowserVersion& version) {
  const std::string number = std::to_string(version.major) + "." + std::to_string(version.minor);
  // Digits and a dot are plain ASCII, so widening them one by one gives correct UTF-16.
  const std::u16string text(number.begin(), number.end());
  VersionNode root = FixedPart(version);
  VersionNode table{kLanguageAndCodePage, true, {}, 0, {}};
  table.children = {TextValue(u"ProductName", u"Ombrix host browser"), TextValue(u"FileVersion", text),
                    TextValue(u"ProductVersion", text)};
  VersionNode strings{u"StringFileInfo", true, {}, 0, {std::move(table)}};
  // This value is binary, so its length counts bytes: two words, 4 bytes. They must name the same
  // language and code page as the string table's key, where 04b0 is 1200 in hexadecimal.
  VersionNode translation{u"Translation", false, {}, 4, {}};
  PutWord(translation.value, kEnglishUnitedStates);
  PutWord(translation.value, kUnicodeCodePage);
  VersionNode variables{u"VarFileInfo", true, {}, 0, {std::move(translation)}};
  root.children = {std::move(strings), std::move(variables)};
  return resources::EncodeVersionNode(root);
}

}  // namespace ombrix::host

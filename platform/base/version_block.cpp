/*
 * Writes a tree of version nodes depth first into one little-endian byte vector, which starts
 * empty so that alignment counts from the block's start.
 */
#include "platform/base/version_block.h"

#include <cstring>

namespace ombrix::resources {

namespace {

void PutWord(std::vector<BYTE>& out, WORD value) {
  out.push_back(static_cast<BYTE>(value));
  out.push_back(static_cast<BYTE>(value >> 8));
}

void Align(std::vector<BYTE>& out) {
  while (out.size() % 4) out.push_back(0);
}

void Encode(const VersionNode& node, std::vector<BYTE>& out) {
  const std::size_t start = out.size();
  PutWord(out, 0);
  PutWord(out, node.valueLength);
  PutWord(out, node.text ? 1 : 0);
  for (char16_t c : node.key) PutWord(out, c);
  PutWord(out, 0);
  Align(out);
  out.insert(out.end(), node.value.begin(), node.value.end());
  for (const auto& child : node.children) {
    Align(out);
    Encode(child, out);
  }
  // Known only now, so it replaces the zero written first. It covers the children and the padding
  // between them, but not padding that the parent adds after this node.
  const auto length = static_cast<WORD>(out.size() - start);
  out[start] = static_cast<BYTE>(length);
  out[start + 1] = static_cast<BYTE>(length >> 8);
}

}  // namespace

std::vector<BYTE> EncodeVersionNode(const VersionNode& node) {
  std::vector<BYTE> out;
  Encode(node, out);
  return out;
}

}  // namespace ombrix::resources

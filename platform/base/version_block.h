// The binary form of a version resource (VS_VERSIONINFO): nested nodes of length, value
// length, type (1 for text), key, value and children, each 4-aligned. The resource compiler
// writes VERSIONINFO resources with it, and a program builds the version of a module it
// stands in for with it.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::resources {

struct VersionNode {
  std::u16string key;
  bool text = false;
  std::vector<BYTE> value;
  WORD valueLength = 0;  // characters with the NUL for text, bytes otherwise
  std::vector<VersionNode> children;
};

std::vector<BYTE> EncodeVersionNode(const VersionNode& node);

}  // namespace ombrix::resources

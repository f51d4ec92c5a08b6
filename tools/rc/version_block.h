// The binary form of a VERSIONINFO resource (VS_VERSIONINFO): nested nodes of length, value
// length, type (1 for text), key, value and children, each 4-aligned.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::rc {

struct VersionNode {
  std::u16string key;
  bool text = false;
  std::vector<BYTE> value;
  WORD valueLength = 0;  // characters with the NUL for text, bytes otherwise
  std::vector<VersionNode> children;
};

std::vector<BYTE> EncodeVersionNode(const VersionNode& node);

}  // namespace ombrix::rc

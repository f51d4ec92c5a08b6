// Icon files (.ico) as icon resources: each image becomes one RT_ICON resource, and the
// directory becomes the RT_GROUP_ICON resource that names them by id.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::rc {

struct IconResources {
  std::vector<std::vector<BYTE>> images;
  std::vector<std::vector<BYTE>> entries;  // each directory entry up to its image offset

  // The group for the images numbered from firstId on.
  std::vector<BYTE> Group(WORD firstId) const;
};

// Nothing when the file is no icon file; error says why.
std::optional<IconResources> ReadIconFile(const std::string& bytes, std::string& error);

}  // namespace ombrix::rc

// The addresses on the maker's web site that the add-on fetches or opens, and the contact
// address it names. Each is a string value in the settings' "Endpoints" section (so that
// users and tests can point it elsewhere); a missing or empty one takes its default on the
// reserved example domain.
#pragma once

#include <string>

inline constexpr const char16_t* kEndpointsSection = u"Endpoints";

struct EndpointSettings {
  std::u16string UpdateFileUrl;      // the plain-text version file
  std::u16string HomePageUrl;        // the product's home page, also the download page
  std::u16string SuggestionPageUrl;  // opened by "Suggest..."
  std::u16string MakerSiteUrl;       // opened by a click on the maker's picture
  std::u16string ContactAddress;     // named in the debugger's notices
};

// Read afresh from the registry at every call.
EndpointSettings ReadEndpointSettings();

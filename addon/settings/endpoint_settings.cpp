/*
 * Reads the addresses through one lambda, which puts the default in place of an empty string.
 */
#include "addon/settings/endpoint_settings.h"

#include "addon/settings/registry_settings.h"

EndpointSettings ReadEndpointSettings() {
  CRegistrySettings settings(kSettingsBasePath);
  const auto read = [&settings](const char16_t* name, const char16_t* fallback) {
    std::u16string value = settings.ReadString(kEndpointsSection, name);
    return value.empty() ? std::u16string(fallback) : value;
  };
  // The values are matched to the fields by position, so their order must follow the declaration
  // of EndpointSettings.
  return EndpointSettings{
      read(u"UpdateFileUrl", u"https://ombrix.example/version2.txt"),
      read(u"HomePageUrl", u"https://ombrix.example/"),
      read(u"SuggestionPageUrl", u"https://ombrix.example/suggest"),
      read(u"MakerSiteUrl", u"https://maker.ombrix.example/"),
      read(u"ContactAddress", u"support@ombrix.example"),
  };
}

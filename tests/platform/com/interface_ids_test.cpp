/*
 * Compares the id the program attaches to each listed COM interface with its published text. Both
 * sides are compared as strings, so a failure prints two readable GUIDs.
 */
#include <gtest/gtest.h>

#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_ex.h"
#include "platform/com/object_safety.h"
#include "platform/com/object_with_site.h"
#include "platform/com/ole_container.h"
#include "platform/com/ole_window.h"
#include "platform/com/persist.h"
#include "platform/com/type_info.h"

namespace {

// Goes through IidOf, so the test covers the link from the C++ type to its id and not just a
// constant. GUID text is plain ASCII, which is why copying the characters one by one into a narrow
// string loses nothing.
template <class Interface>
std::string TextOf() {
  std::u16string text = ombrix::com::GuidToString(ombrix::com::IidOf<Interface>());
  return std::string(text.begin(), text.end());
}

TEST(InterfaceIds, AreTheDocumentedOnes) {
  // COM clients ask for interfaces by these exact values, so one wrong digit would make
  // QueryInterface miss. An interface added to the program needs a row of its own here to be
  // covered.
  const std::pair<std::string, const char*> cases[] = {
      {TextOf<IUnknown>(), "{00000000-0000-0000-C000-000000000046}"},
      {TextOf<IClassFactory>(), "{00000001-0000-0000-C000-000000000046}"},
      {TextOf<IDispatch>(), "{00020400-0000-0000-C000-000000000046}"},
      {TextOf<IDispatchEx>(), "{A6EF9860-C720-11D0-9337-00A0C90DCAA9}"},
      {TextOf<ITypeInfo>(), "{00020401-0000-0000-C000-000000000046}"},
      {TextOf<ITypeLib>(), "{00020402-0000-0000-C000-000000000046}"},
      {TextOf<IObjectSafety>(), "{CB5BDC81-93C1-11CF-8F20-00805F2CD064}"},
      {TextOf<IServiceProvider>(), "{6D5140C1-7436-11CE-8034-00AA006009FA}"},
      {TextOf<IObjectWithSite>(), "{FC4801A3-2BA9-11CF-A229-00AA003D7352}"},
      {TextOf<IOleWindow>(), "{00000114-0000-0000-C000-000000000046}"},
      {TextOf<IParseDisplayName>(), "{0000011A-0000-0000-C000-000000000046}"},
      {TextOf<IOleContainer>(), "{0000011B-0000-0000-C000-000000000046}"},
      {TextOf<IEnumUnknown>(), "{00000100-0000-0000-C000-000000000046}"},
      {TextOf<IConnectionPointContainer>(), "{B196B284-BAB4-101A-B69C-00AA00341D07}"},
      {TextOf<IEnumConnectionPoints>(), "{B196B285-BAB4-101A-B69C-00AA00341D07}"},
      {TextOf<IConnectionPoint>(), "{B196B286-BAB4-101A-B69C-00AA00341D07}"},
      {TextOf<IEnumConnections>(), "{B196B287-BAB4-101A-B69C-00AA00341D07}"},
      {TextOf<IPersist>(), "{0000010C-0000-0000-C000-000000000046}"},
      {TextOf<IPersistStream>(), "{00000109-0000-0000-C000-000000000046}"},
      {TextOf<IStream>(), "{0000000C-0000-0000-C000-000000000046}"},
      {TextOf<ISequentialStream>(), "{0C733A30-2A1C-11CE-ADE5-00AA0044773D}"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports every wrong id.
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

}  // namespace

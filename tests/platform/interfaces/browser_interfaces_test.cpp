/*
 * Pins the interface identifiers and event numbers declared for the browser to literal values.
 * These are a binary contract with other components, so a mistyped digit would still compile but
 * make an interface query fail or an event go unrecognized.
 */
#include <gtest/gtest.h>

#include "platform/com/guid.h"
#include "platform/interfaces/exdisp.h"
#include "platform/interfaces/mshtml.h"

namespace {

// The text form takes 38 characters and a terminator, so 40 is enough. A failed conversion gives
// an empty string, which then fails the comparison with the expected text.
std::u16string Text(const GUID& guid) {
  OLECHAR buffer[40];
  return StringFromGUID2(guid, buffer, 40) > 0 ? std::u16string(buffer) : std::u16string();
}

// Refers to the declared identifier without copying it, so the table tests the constant itself.
struct NamedId {
  const IID& iid;
  const char16_t* text;
};

TEST(BrowserInterfaces, IdentifiersHaveTheirDocumentedValues) {
  const NamedId ids[] = {
      {IID_IWebBrowser2, u"{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}"},
      {IID_IWebBrowserApp, u"{0002DF05-0000-0000-C000-000000000046}"},
      {DIID_DWebBrowserEvents2, u"{34A715A0-6587-11D0-924A-0020AFC7AC4D}"},
      {SID_SWebBrowserApp, u"{0002DF05-0000-0000-C000-000000000046}"},
      {SID_SShellBrowser, u"{000214E2-0000-0000-C000-000000000046}"},
      {IID_IHTMLDocument2, u"{332C4425-26CB-11D0-B483-00C04FD90119}"},
      {IID_IHTMLDocument3, u"{3050F485-98B5-11CF-BB82-00AA00BDCE0B}"},
      {IID_IHTMLWindow2, u"{332C4427-26CB-11D0-B483-00C04FD90119}"},
      {IID_IHTMLElement, u"{3050F1FF-98B5-11CF-BB82-00AA00BDCE0B}"},
      {IID_IHTMLElementCollection, u"{3050F21F-98B5-11CF-BB82-00AA00BDCE0B}"},
      {IID_IHTMLScriptElement, u"{3050F28B-98B5-11CF-BB82-00AA00BDCE0B}"},
      {IID_IHTMLBaseElement, u"{3050F204-98B5-11CF-BB82-00AA00BDCE0B}"},
  };
  for (const NamedId& id : ids) EXPECT_EQ(Text(id.iid), id.text);
  // Compares addresses, not values: the type's lookup has to return the declared constant itself
  // and not an equal copy.
  EXPECT_EQ(&ombrix::com::IidOf<DWebBrowserEvents2>(), &DIID_DWebBrowserEvents2);
}

TEST(BrowserInterfaces, EventIdsHaveTheirDocumentedValues) {
  EXPECT_EQ(DISPID_BEFORENAVIGATE2, 250);
  EXPECT_EQ(DISPID_NAVIGATECOMPLETE2, 252);
  EXPECT_EQ(DISPID_DOCUMENTCOMPLETE, 259);
  EXPECT_EQ(DISPID_DOWNLOADBEGIN, 106);
  EXPECT_EQ(DISPID_DOWNLOADCOMPLETE, 104);
  EXPECT_EQ(DISPID_PROPERTYCHANGE, 112);
  EXPECT_EQ(DISPID_ONQUIT, 253);
  EXPECT_EQ(DISPID_FILEDOWNLOAD, 270);
  // A ready state and not an event number; it is the value that marks a fully loaded document.
  EXPECT_EQ(READYSTATE_COMPLETE, 4);
}

}  // namespace

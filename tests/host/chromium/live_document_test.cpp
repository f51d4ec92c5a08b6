// The host's document taking the markup of chromium's live one: its title, elements and
// scripts become the new markup's, while an element object held across the change still
// answers for its node (under the address sanitizer this shows a freed node).
#include <gtest/gtest.h>

#include "host/chromium/live_document.h"
#include "host/dom/document_object.h"

namespace ombrix::host::chromium {
namespace {

std::u16string Take(BSTR text) {
  std::u16string copy = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
  SysFreeString(text);
  return copy;
}

com::ComPtr<IHTMLElement> ById(IHTMLDocument2* document, std::u16string id) {
  com::ComPtr<IHTMLDocument3> document3;
  document->QueryInterface(IID_PPV_ARGS(document3.ReleaseAndGetAddressOf()));
  BSTR name = SysAllocString(id.c_str());
  com::ComPtr<IHTMLElement> element;
  document3->getElementById(name, element.ReleaseAndGetAddressOf());
  SysFreeString(name);
  return element;
}

std::u16string TitleOf(IHTMLDocument2* document) {
  BSTR title = nullptr;
  document->get_title(&title);
  return Take(title);
}

LONG ScriptCount(IHTMLDocument2* document) {
  com::ComPtr<IHTMLElementCollection> scripts;
  LONG count = -1;
  if (SUCCEEDED(document->get_scripts(scripts.ReleaseAndGetAddressOf())) && scripts) scripts->get_length(&count);
  return count;
}

TEST(LiveDocument, TheDocumentTakesTheLiveMarkupAndHeldElementsStayUsable) {
  const auto document = dom::DocumentObject::Create(u"http://h/page.html",
                                                    "<html><head><title>parsed</title></head><body><p id=old>old</p></body></html>");
  const com::ComPtr<IHTMLElement> held = ById(document.Get(), u"old");
  ASSERT_TRUE(held);
  struct Step {
    const char* markup;
    std::u16string title;
    const char16_t* present;  // an element id the markup has
    LONG scripts;
  };
  const Step steps[] = {
      {"<!DOCTYPE html><html><head><title>changed</title></head><body><p id=\"added\">new</p>"
       "<script src=\"added.js\"></script></body></html>",
       u"changed", u"added", 1},
      {"<html><head><title>again</title></head><body><div id=\"later\"></div></body></html>", u"again", u"later", 0},
  };
  for (const Step& step : steps) {
    ShowLiveMarkup(*dom::DocumentObject::From(document.Get()), step.markup);
    EXPECT_EQ(TitleOf(document.Get()), step.title) << step.markup;
    EXPECT_TRUE(ById(document.Get(), step.present)) << step.markup;
    EXPECT_FALSE(ById(document.Get(), u"old")) << step.markup;
    EXPECT_EQ(ScriptCount(document.Get()), step.scripts) << step.markup;
    BSTR markup = nullptr;
    ASSERT_EQ(held->get_outerHTML(&markup), S_OK);
    EXPECT_EQ(Take(markup), u"<p id=\"old\">old</p>");
  }
}

}  // namespace
}  // namespace ombrix::host::chromium

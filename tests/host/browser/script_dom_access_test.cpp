// What page scripts reach of the object model: collections and frames indexed with numbers,
// and the page's own objects (its window, document and elements) handed to COM as the
// host's objects.
#include <fstream>
#include <string>

#include "host/net/resource_loader.h"
#include "platform/com/com_ptr.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::test::BrowserTest;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ScriptDomAccess : public BrowserTest {};

TEST_F(ScriptDomAccess, CollectionsAreIndexedWithNumbers) {
  // The markup is chosen for its counts. One of the two a elements has no href, so document.links
  // must hold the other one and the area: two entries, with AREA at index 1. The forms come first
  // in the body, which makes children[1] form b.
  ombrix::host::RegisterMemoryResource(
      u"memory://dom/collections.html",
      "<body><form name='a'></form><form name='b'></form><p>zero</p><p>one</p><p>two</p>"
      "<img src='x.png'><a href='#there'>link</a><a name='anchor'>no link</a><area href='#map'></body>");
  OpenRecorded();
  NavigateAndWait(u"memory://dom/collections.html");
  // Pairs of an expression and the text it must yield. An index past the end gives undefined
  // instead of an error, and the number 1 and the string '1' must both reach the second form.
  ExpectValues({
      {u"document.getElementsByTagName('p')[2].innerHTML", u"two"},
      {u"document.getElementsByTagName('p')[0].innerHTML", u"zero"},
      {u"document.getElementsByTagName('p').length", u"3"},
      {u"typeof document.getElementsByTagName('p')[3]", u"undefined"},
      {u"document.forms[1].getAttribute('name')", u"b"},
      {u"document.forms.length", u"2"},
      {u"document.images.length + '/' + document.links.length", u"1/2"},
      {u"document.links[1].tagName", u"AREA"},
      {u"document.body.children[1].getAttribute('name')", u"b"},
      {u"var texts = []; var ps = document.getElementsByTagName('p');"
       u"for (var i = 0; i < ps.length; i++) texts.push(ps[i].innerHTML); texts.join()",
       u"zero,one,two"},
      {u"1 in document.forms", u"True"},
      {u"document.forms['1'] === undefined", u"False"},
  });
}

TEST_F(ScriptDomAccess, FramesAreIndexedWithNumbers) {
  OpenRecorded();
  NavigateAndWait(fixture.HttpUrl("nested_frames.html"));
  // The page has two frames and its second frame has two more, which gives the sum of 4. An
  // element that is no frame has no contentWindow, and its undefined value comes back as empty
  // text.
  ExpectValues({
      {u"frames[0].frameName", u"left"},
      {u"frames[1].frames[1].frameName", u"right"},
      {u"window.frames[0].document.title", u"Left"},
      {u"frames[1].frames[0].document.getElementById('side').innerHTML", u"left"},
      {u"typeof frames[2]", u"undefined"},
      {u"frames.length + frames[1].frames.length", u"4"},
      {u"document.getElementsByTagName('frame')[1].contentWindow.document === frames[1].document", u"True"},
      {u"document.getElementsByTagName('frame')[0].contentDocument.title", u"Left"},
      {u"document.body.contentWindow", u""},
  });
}

// The page's own objects as COM sees them when a script hands them over (here: globals that
// COM reads back through the window's IDispatch).
class HandedObjects : public BrowserTest {
 protected:
  // Looks the name up and then reads it as a property. The result is null if either step fails or
  // if the global holds something other than an object. The name is taken by value because the
  // lookup wants a writable buffer.
  ombrix::com::ComPtr<IDispatch> Global(IHTMLWindow2* page, std::u16string name) {
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(page->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) return nullptr;
    DISPPARAMS none{};
    VARIANT value;
    VariantInit(&value);
    if (FAILED(page->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr))) return nullptr;
    // The pointer is taken out before VariantClear, which drops the variant's own reference and
    // empties it.
    ombrix::com::ComPtr<IDispatch> object(value.vt == VT_DISPATCH ? value.pdispVal : nullptr);
    VariantClear(&value);
    return object;
  }
  // COM defines identity through IUnknown: two interface pointers belong to one object exactly
  // when asking each for IUnknown gives the same pointer. Comparing the pointers as passed could
  // tell two interfaces of one object apart. A null on either side counts as different, so two
  // failed lookups do not pass as equal.
  static bool SameObject(IUnknown* a, IUnknown* b) {
    ombrix::com::ComPtr<IUnknown> first, second;
    if (!a || !b) return false;
    a->QueryInterface(first.ReleaseAndGetAddressOf());
    b->QueryInterface(second.ReleaseAndGetAddressOf());
    return first.Get() == second.Get();
  }
};

TEST_F(HandedObjects, TheWindowCrossesAsTheHostsWindow) {
  ombrix::host::RegisterMemoryResource(
      u"memory://dom/handed.html",
      "<body><p id='p'>x</p><script>var w = window, s = self, t = this, d = document, e = document.body,"
      "plain = {a: 1}, p = parent, wt = top;</script></body>");
  OpenRecorded();
  NavigateAndWait(u"memory://dom/handed.html");
  window->Run([this] {
    IHTMLWindow2* page = ombrix::host::WebBrowserObject::From(window->browser())->pageWindow();
    ASSERT_NE(page, nullptr);
    // The page is not framed, so parent and top are the window itself, as are window, self and the
    // global this. All five must reach COM as the very object that the host gives out.
    for (const char16_t* name : {u"w", u"s", u"t", u"p", u"wt"}) {
      const auto object = Global(page, name);
      ASSERT_TRUE(object) << "global";
      ombrix::com::ComPtr<IHTMLWindow2> asWindow;
      EXPECT_EQ(object->QueryInterface(asWindow.ReleaseAndGetAddressOf()), S_OK);
      EXPECT_TRUE(SameObject(asWindow.Get(), page));
    }
    ombrix::com::ComPtr<IHTMLDocument2> document;
    EXPECT_EQ(Global(page, u"d")->QueryInterface(document.ReleaseAndGetAddressOf()), S_OK);
    ombrix::com::ComPtr<IHTMLElement> body;
    EXPECT_EQ(Global(page, u"e")->QueryInterface(body.ReleaseAndGetAddressOf()), S_OK);
    ombrix::com::ComPtr<IHTMLWindow2> notAWindow;
    // An ordinary script object crosses as an IDispatch as well but must not claim to be a window.
    // This keeps the checks above from passing because every object answers to every interface.
    EXPECT_EQ(Global(page, u"plain")->QueryInterface(notAWindow.ReleaseAndGetAddressOf()), E_NOINTERFACE);
  });
  EXPECT_EQ(Evaluate(u"w === window && plain.a === 1"), u"True") << "the script side is unchanged";
}

TEST_F(HandedObjects, AFramesWindowCrossesAsThatFramesWindow) {
  OpenRecorded();
  NavigateAndWait(fixture.HttpUrl("frames.html"));
  IWebBrowser2* rightBrowser = nullptr;
  window->Run([&] { rightBrowser = ombrix::host::WebBrowserObject::From(window->browser())->frames()[1].Get(); });
  // The trailing 1 becomes the value of the evaluation, so there is a plain text to compare and
  // the window object itself is not the result.
  ASSERT_EQ(Evaluate(u"var mine = window; 1", rightBrowser), u"1");
  ASSERT_EQ(Evaluate(u"var fromTop = frames[1]; 1"), u"1");
  window->Run([this] {
    auto* top = ombrix::host::WebBrowserObject::From(window->browser());
    IHTMLWindow2* right = ombrix::host::WebBrowserObject::From(top->frames()[1].Get())->pageWindow();
    ASSERT_NE(right, nullptr);
    // The frame's window is reached in two ways, through a global of its own and through one of
    // the top page, and both must give the same object. The last check makes sure that it is not
    // simply the top window under another name.
    EXPECT_TRUE(SameObject(Global(right, u"mine").Get(), right));
    EXPECT_TRUE(SameObject(Global(top->pageWindow(), u"fromTop").Get(), right));
    EXPECT_FALSE(SameObject(Global(right, u"mine").Get(), top->pageWindow()));
  });
}

}  // namespace

namespace {

// End to end: the page's console hands the window, the document and an element to the
// add-on's console object, which logs the markup that each stands for.
TEST(PageObjectsInTheConsole, DirxmlOfTheWindowLogsItsDocumentsMarkup) {
  ombrix::test::IsolatedMachine machine;
  const auto page = machine.root() / "dirxml.html";
  // The stream is a temporary that ends with this statement, so the file is written out and closed
  // before the program below opens it.
  std::ofstream(page) << "<html><body><p id=\"a\">x</p><script>console.dirxml(window); console.dirxml(document);"
                         "console.dirxml(document.getElementsByTagName('p')[0]); console.dirxml('text');</script>"
                         "</body></html>";
  const auto result = ombrix::test::RunOmbrix(machine, page);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The expected text stops after the opening script tag because the page's own script follows
  // there in the logged markup. The raw string holds the backslashes of the escaped quotes just as
  // the output has them.
  const std::string root = R"({"level": 9, "text": "<html><head></head><body><p id=\"a\">x</p><script>)";
  const std::size_t first = result.out.find(root);
  ASSERT_NE(first, std::string::npos) << result.out;
  // Searching again from first + 1 demands a second entry with the same markup: one comes from the
  // window, the other from the document.
  EXPECT_NE(result.out.find(root, first + 1), std::string::npos) << "window and document alike\n" << result.out;
  EXPECT_NE(result.out.find(R"({"level": 9, "text": "<p id=\"a\">x</p>"})"), std::string::npos) << result.out;
  // Four calls make three logs: window, document and paragraph give one each.
  EXPECT_NE(result.out.find("No error / 3 logs"), std::string::npos) << "the string logs nothing\n" << result.out;
}

}  // namespace

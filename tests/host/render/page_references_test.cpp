// Pages drawn by the document view against reference pictures: text, blocks with borders
// and backgrounds, a table, pictures of each format (natural size, given size, broken ones,
// background tiles), linked and imported style sheets, inline frames and framesets (with
// their borders) with pages of their own, and a page wider than the view (its scroll bar);
// loaded from files and over HTTP through the same loader. The pages name the DejaVu fonts,
// which install-deps.sh installs, so the references hold on a fresh machine.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/host/render/reference_picture.h"
#include "tests/support/condition_wait.h"
#include "tests/support/host_fixture.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

struct ReferencePage {
  const char* reference;
  const char* page;
  bool overHttp;
  int width, height;  // of the reference: the part of the view the page draws into
};

void PrintTo(const ReferencePage& page, std::ostream* out) { *out << page.page << (page.overHttp ? " over HTTP" : ""); }

class PageReferenceTest : public ::testing::TestWithParam<ReferencePage> {
 protected:
  HostFixture host;
};

TEST_P(PageReferenceTest, DrawnAsItsReference) {
  const ReferencePage& page = GetParam();
  auto window = host.Open(page.overHttp ? host.HttpUrl(page.page) : host.FileUrl(page.page));
  const HWND view = window->documentView();
  const auto reference = ReferenceFile(page.reference);
  if (UpdatingReferences()) {
    // Pictures come on their own: the page is written once nothing is loading or left to draw.
    ASSERT_TRUE(WaitForCondition([&] {
      const host::SettleFacts facts = window->settleFacts();
      return facts.pendingLoads == 0 && facts.pendingTasks == 0 && DrawsAnything(view, page.width, page.height);
    }, 30s));
    ASSERT_TRUE(WritePicture(view, page.width, page.height, reference));
    return;
  }
  int differing = 0;
  WaitForCondition([&] { return (differing = DifferingPixels(view, reference)) <= kMaxDifferingPixels; }, 10s);
  if (differing <= kMaxDifferingPixels) return;
  const auto drawn = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-tmp" / (std::string(page.reference) + ".drawn.png");
  std::filesystem::create_directories(drawn.parent_path());
  WritePicture(view, page.width, page.height, drawn);
  ADD_FAILURE() << differing << " pixels unlike " << reference << "; drawn as " << drawn;
}

const ReferencePage kPages[] = {
    {"text", "render_text.html", false, 320, 150},
    {"blocks", "render_blocks.html", false, 240, 200},
    {"table", "render_table.html", false, 240, 90},
    {"images", "render_images.html", false, 240, 180},
    {"images", "render_images.html", true, 240, 180},
    {"sheets", "render_sheets.html", false, 160, 150},
    {"sheets", "render_sheets.html", true, 160, 150},
    {"iframe", "render_iframe.html", false, 320, 130},
    {"iframe", "render_iframe.html", true, 320, 130},
    {"frameset", "render_frameset.html", false, 320, 160},
    {"frameset_borders", "render_frameset_borders.html", false, 320, 240},
    {"wide", "render_wide.html", false, 1024, 768},
};

INSTANTIATE_TEST_SUITE_P(Pages, PageReferenceTest, ::testing::ValuesIn(kPages));

}  // namespace
}  // namespace ombrix::test

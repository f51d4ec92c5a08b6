/*
 * Checks that CImageListEx::Create loads a bitmap strip by resource id and cuts it into images 16
 * pixels wide, counting whole columns only. Ids are looked up in the module that a
 * ResourceModuleScope selects, so the fixture holds one for the add-on module throughout each
 * test.
 */
#include "addon/format/image_list_ex.h"

#include <gtest/gtest.h>

#include "addon/module/module_helpers.h"
#include "tests/support/resource_module_scope.h"

namespace {

class ImageListExTest : public ::testing::Test {
 protected:
  ombrix::test::ResourceModuleScope resources{GetAddonModule()};
};

}  // namespace

TEST_F(ImageListExTest, StripsOfTheModuleGiveTheirImages) {
  struct Case {
    UINT bitmap;
    int images;
  };
  // 4002 to 4004 are 64 x 16 (four images), 4005 to 4007 194 x 16 (twelve, two columns left
  // over), 4011 48 x 16 (three).
  for (auto [bitmap, images] : {Case{4002, 4}, Case{4003, 4}, Case{4004, 4}, Case{4005, 12}, Case{4007, 12}, Case{4011, 3}}) {
    CImageListEx list;
    ASSERT_TRUE(list.Create(bitmap, 16, 1, RGB(255, 255, 255), ILC_COLOR24)) << bitmap;
    EXPECT_EQ(list.GetImageCount(), images) << bitmap;
    int width = 0, height = 0;
    ImageList_GetIconSize(list, &width, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16) << "the height is the bitmap's";
  }
}

TEST_F(ImageListExTest, AMissingBitmapFailsTheCreation) {
  CImageListEx list;
  EXPECT_FALSE(list.Create(9999, 16, 1, RGB(255, 255, 255), ILC_COLOR24));
  EXPECT_EQ(list.GetSafeHandle(), nullptr);
  // Takes over from the fixture's scope while it lives. Id 4002 loads from the add-on module, so
  // the failure here comes from where the id is looked up, not from the id.
  const ombrix::test::ResourceModuleScope executable(nullptr);
  CImageListEx elsewhere;
  EXPECT_FALSE(elsewhere.Create(4002, 16, 1, RGB(255, 255, 255), ILC_COLOR24)) << "the executable has no such bitmap";
}

// CImageList: owns an image list and offers its calls.
#pragma once

#include "platform/base/types.h"
#include "platform/controls/image_list.h"

class CBitmap;
class CDC;

class CImageList {
 public:
  CImageList() = default;
  virtual ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  HIMAGELIST m_hImageList = nullptr;
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  BOOL Create(int width, int height, UINT flags, int initial, int grow);
  BOOL Attach(HIMAGELIST list);
  HIMAGELIST Detach();
  BOOL DeleteImageList();
  // Answer the index of the first image added, -1 on failure.
  int Add(CBitmap* image, CBitmap* mask);
  int Add(CBitmap* image, COLORREF mask);
  int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
  BOOL Draw(CDC* dc, int image, POINT at, UINT style);
};

// CCustomizePropSheet: the "Ombrix Options" sheet. Its pages save as they change, so the
// sheet keeps OK alone: Cancel, Apply and Help are hidden and OK takes Apply's place.
#pragma once

#include "addon/settings/property_sheet_pellix.h"

inline constexpr const char16_t* kOptionsSheetCaption = u"Ombrix Options";

class CCustomizePropSheet : public CPropertySheetPellix {
 public:
  CCustomizePropSheet(LPCWSTR caption, CWnd* parent, UINT firstPage);
  BOOL OnInitDialog() override;
};

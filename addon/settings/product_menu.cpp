/*
 * Shows the product menu and carries out the chosen command before returning. The dialogs run
 * modally from here, while the page commands only put an address in urlToOpen and leave the
 * opening to the caller.
 */
#include "addon/settings/product_menu.h"

#include "addon/res/dialog_ids.h"
#include "addon/settings/about_dlg.h"
#include "addon/settings/customize_prop_sheet.h"
#include "addon/settings/endpoint_settings.h"
#include "addon/settings/options_page_dlg.h"
#include "addon/settings/update_check.h"
#include "platform/framework/menu.h"
#include "platform/framework/message_box.h"

namespace {

void ShowAbout(BYTE bhoLoaded) {
  CAboutDlg about(nullptr);
  // Set before DoModal, because the dialog reads it while it opens.
  about.m_bBHOLoaded = bhoLoaded;
  about.DoModal();
}

void ShowOptions(HWND anchor) {
  // Declared before the sheet, so it is destroyed after the sheet that refers to it.
  COptionsPageDlg page;
  CCustomizePropSheet sheet(kOptionsSheetCaption, CWnd::FromHandle(anchor), 0);
  sheet.AddPage(&page);
  sheet.DoModal();
}

void RunCommand(UINT command, HWND anchor, std::u16string& urlToOpen, BYTE bhoLoaded) {
  switch (command) {
    case ID_MENU_ABOUT: ShowAbout(bhoLoaded); break;
    case ID_MENU_OPTIONS: ShowOptions(anchor); break;
    case ID_MENU_SUGGEST: urlToOpen = ReadEndpointSettings().SuggestionPageUrl; break;
    case ID_MENU_HOMEPAGE: urlToOpen = ReadEndpointSettings().HomePageUrl; break;
    case ID_MENU_CHECK_FOR_UPDATE:
      CheckForUpdate([](const std::u16string& text, UINT type) { return AfxMessageBox(text.c_str(), type); }, urlToOpen);
      break;
    default: break;
  }
}

}  // namespace

void ShowProductMenu(HWND anchor, HWND owner, std::u16string& urlToOpen, BYTE bhoLoaded) {
  // Cleared first, so a menu that fails to load or is dismissed leaves no old address behind.
  urlToOpen.clear();
  CMenu menu;
  if (!menu.LoadMenu(IDR_MENU_ABOUT)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  RECT place{};
  GetWindowRect(anchor, &place);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND to the owner.
  // A dismissed menu gives 0, which RunCommand ignores.
  const UINT command = static_cast<UINT>(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, place.left,
                                                               place.bottom, CWnd::FromHandle(owner)));
  RunCommand(command, anchor, urlToOpen, bhoLoaded);
  menu.DestroyMenu();
}

/*
 * Builds dialogs from in-memory templates and checks control layout, tab order, modal results, the
 * moment a modal dialog becomes visible, and the refusal of unknown control classes.
 * OptionsTemplate supplies the bytes, and two dialog procedures find their per-test state through
 * DWLP_USER, which they fill from the lParam of WM_INITDIALOG. A modal call blocks the test thread
 * until EndDialog, so where a test needs clicks or keys a second thread finds the dialog by its
 * caption and acts on it. That thread is joined before the test looks at the result.
 */
#include "platform/controls/dialog_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "platform/controls/button_control.h"
#include "platform/controls/static_control.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/window_capture.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"
#include "platform/user/automation.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
#include "tests/platform/controls/dialog_template_builder.h"

using ombrix::test::DialogTemplateBuilder;

namespace {

// WS_VISIBLE is left out, so a modeless dialog stays hidden after creation and a modal one is
// shown by its own loop. Several tests below depend on that.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The caption is a parameter because the operator threads look the dialog up by it. Only the check
// box, OK and Cancel carry WS_TABSTOP, in that order, which is the tab order the tests expect.
std::vector<BYTE> OptionsTemplate(const std::u16string& caption) {
  return DialogTemplateBuilder(kPopup, 0, 0, 235, 124, caption)
      .add({{}, 0x80, u"Debugger", 0, 227, WS_VISIBLE | BS_GROUPBOX, 2, 6, 229, 105})
      .add({{}, 0x80, u"Disable Javascript Debugger", 0, 4014, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 23, 130, 10})
      .add({{}, 0x82, u"Notes", 0, 0xFFFF, WS_VISIBLE, 9, 39, 215, 66})
      .add({{}, 0x80, u"OK", 0, IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 130, 105, 50, 14})
      .add({{}, 0x80, u"Cancel", 0, IDCANCEL, WS_VISIBLE | WS_TABSTOP, 183, 105, 50, 14})
      .build();
}

// The dialog keeps a raw pointer to this record, so the record has to outlive the dialog.
struct Record {
  std::vector<UINT> messages;
  LPARAM initParam = 0;
  // Filled for IDCANCEL as well as IDOK, in spite of the name.
  bool checkedAtOk = false;
};

// Ends with 77 for OK and 78 for Cancel, values unlike IDOK and IDCANCEL, so a test can tell that
// the result came from this EndDialog call and not from the command id.
INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stored before the read on the next line, so that WM_INITDIALOG itself already finds its
  // record.
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  auto* record = reinterpret_cast<Record*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages that arrive ahead of WM_INITDIALOG have no record yet; they go to the default
  // handling and are not listed.
  if (!record) return FALSE;
  if (message == WM_INITDIALOG || message == WM_COMMAND || message == WM_SETFONT) record->messages.push_back(message);
  if (message == WM_INITDIALOG) {
    record->initParam = lParam;
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // The check box has to be asked here, because it no longer exists once the modal call has
    // returned.
    record->checkedAtOk = IsDlgButtonChecked(dialog, 4014) == BST_CHECKED;
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 77 : 78);
    return TRUE;
  }
  return FALSE;
}

// An operator acts on a dialog once it is shown, as a person would.
HWND WaitForShown(const char16_t* caption) {
  // The 5000 bounds the wait; callers take a null window as a failure.
  return ombrix::automation::WaitForWindow(ombrix::automation::WindowQuery::OfClass(WC_DIALOG).WithText(caption), 5000);
}

std::filesystem::path Artifact(const char* name) {
  std::filesystem::path folder = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts";
  std::filesystem::create_directories(folder);
  return folder / name;
}

}  // namespace

TEST(DialogManager, BuildsControlsInDialogUnitsAndSendsInitDialog) {
  const auto data = OptionsTemplate(u"Built");
  Record record;
  HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), nullptr,
                                           RecordingProc, reinterpret_cast<LPARAM>(&record));
  ASSERT_NE(dialog, nullptr);
  // WM_INITDIALOG is sent, not posted, so it is already recorded when the create call returns.
  EXPECT_EQ(record.messages, (std::vector<UINT>{WM_INITDIALOG}));
  EXPECT_FALSE(IsWindowVisible(dialog)) << "the template did not ask for WS_VISIBLE";
  EXPECT_GT(LOWORD(static_cast<DWORD>(GetDialogBaseUnits())), 0);
  // The check box's template rectangle as left, top, right and bottom in dialog units.
  // MapDialogRect turns it into pixels in place, using the font of this dialog.
  RECT expected = {8, 23, 8 + 130, 23 + 10};
  MapDialogRect(dialog, &expected);
  HWND check = GetDlgItem(dialog, 4014);
  ASSERT_NE(check, nullptr);
  RECT actual;
  GetWindowRect(check, &actual);
  POINT topLeft{actual.left, actual.top};
  // Template positions count from the client area while GetWindowRect answers in screen
  // coordinates, so the corner is converted before the comparison.
  ScreenToClient(dialog, &topLeft);
  EXPECT_EQ(topLeft.x, expected.left);
  EXPECT_EQ(topLeft.y, expected.top);
  EXPECT_EQ(actual.right - actual.left, expected.right - expected.left);
  // A horizontal unit is a quarter of the font's base width: with a base width of 6, 130 units
  // become 130 * 6 / 4 = 195 pixels.
  EXPECT_GT(expected.right - expected.left, 130) << "a dialog unit is more than a quarter pixel";
  EXPECT_EQ(GetFocus(), check) << "WM_INITDIALOG answered TRUE: the first tab stop has the focus";
  WCHAR text[64];
  GetDlgItemTextW(dialog, 4014, text, 64);
  EXPECT_EQ(std::u16string(text), u"Disable Javascript Debugger");
  EXPECT_TRUE(SetDlgItemTextW(dialog, 0xFFFF, u"Changed"));
  GetDlgItemTextW(dialog, 0xFFFF, text, 64);
  EXPECT_EQ(std::u16string(text), u"Changed");
  EXPECT_TRUE(SendMessageW(check, WM_GETFONT, 0, 0)) << "controls get the dialog font";
  EXPECT_TRUE(CheckDlgButton(dialog, 4014, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 4014), BST_CHECKED);
  // The TRUE makes both calls signed. The UINT holding -42 is written as text with a minus sign
  // and read back as the same bits, which the cast turns into -42 again.
  SetDlgItemInt(dialog, 0xFFFF, static_cast<UINT>(-42), TRUE);
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, 0xFFFF, &ok, TRUE)), -42);
  EXPECT_TRUE(ok);
  DestroyWindow(dialog);
}

TEST(DialogManager, TabOrderFollowsTheTemplateAndSkipsDisabledControls) {
  const auto data = OptionsTemplate(u"Tabs");
  // Without a dialog procedure, all behaviour seen in this test comes from the dialog manager
  // itself.
  HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), nullptr, nullptr, 0);
  HWND check = GetDlgItem(dialog, 4014), ok = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
  EXPECT_EQ(GetNextDlgTabItem(dialog, check, FALSE), ok);
  EXPECT_EQ(GetNextDlgTabItem(dialog, ok, FALSE), cancel);
  EXPECT_EQ(GetNextDlgTabItem(dialog, cancel, FALSE), check) << "wraps around";
  EXPECT_EQ(GetNextDlgTabItem(dialog, check, TRUE), cancel);
  // With OK disabled the next stop after the check box is Cancel, both for the query and for the
  // Tab key below.
  EnableWindow(ok, FALSE);
  EXPECT_EQ(GetNextDlgTabItem(dialog, check, FALSE), cancel);
  SetFocus(check);
  // The message is built by hand and handed over directly, so no message loop is needed to move
  // the focus.
  MSG tab{check, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(dialog, &tab));
  EXPECT_EQ(GetFocus(), cancel);
  // A message for no window belongs neither to the dialog nor to a child of it, so it is left to
  // the caller.
  MSG foreign{nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(IsDialogMessageW(dialog, &foreign));
  DestroyWindow(dialog);
}

TEST(DialogManager, ModalRunEndsThroughTheOperatorsClicks) {
  const auto data = OptionsTemplate(u"Modal options");
  Record record;
  // Started before the modal call, which does not return until the dialog ends. The wait inside
  // the thread covers the time until the dialog appears.
  std::thread operatorThread([] {
    HWND dialog = WaitForShown(u"Modal options");
    ASSERT_NE(dialog, nullptr);
    // SendMessageW returns after the click has been handled, so the box is ticked before the
    // picture is taken and before OK is pressed.
    SendMessageW(GetDlgItem(dialog, 4014), BM_CLICK, 0, 0);
    EXPECT_TRUE(ombrix::gdi::SaveWindowAsPng(dialog, Artifact("dialog_options.png")));
    // Comes last, since this click ends the dialog and its controls go with it.
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), nullptr,
                                           RecordingProc, reinterpret_cast<LPARAM>(&record));
  operatorThread.join();
  EXPECT_EQ(result, 77);
  EXPECT_TRUE(record.checkedAtOk) << "the automatic check box toggled on the click";
  EXPECT_EQ(record.initParam, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(FindWindowW(WC_DIALOG, u"Modal options"), nullptr) << "the dialog is destroyed";
}

TEST(DialogManager, EscapeAndEnterAnswerCancelAndTheDefaultButton) {
  // Escape arrives as IDCANCEL and gives 78. Enter gives 77 through the BS_DEFPUSHBUTTON style of
  // OK, although the focus is on the check box.
  for (auto [key, expected] : {std::pair{VK_ESCAPE, 78}, std::pair{VK_RETURN, 77}}) {
    const auto data = OptionsTemplate(u"Keys");
    Record record;
    std::thread operatorThread([key = key] {
      HWND dialog = WaitForShown(u"Keys");
      ASSERT_NE(dialog, nullptr);
      ombrix::user::InjectKey(dialog, static_cast<WORD>(key), true);
    });
    INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), nullptr,
                                             RecordingProc, reinterpret_cast<LPARAM>(&record));
    operatorThread.join();
    EXPECT_EQ(result, expected) << key;
  }
}

// A modal dialog is shown when its loop first finds the queue empty: one that a queued message
// ends is never visible; one that has to wait is shown, and ends on the message its showing posts.
struct Showing {
  // The input of the test; it stays the first member because the test sets it by position in
  // Showing{postAtInit}. The other two are results.
  bool postAtInit = false;
  bool shown = false;
  bool visibleAtEnd = false;
};

// WM_USER is the signal to end, posted either during init or when the dialog is shown, so each run
// finishes without an operator.
INT_PTR ShowingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  auto* showing = reinterpret_cast<Showing*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (!showing) return FALSE;
  if (message == WM_INITDIALOG && showing->postAtInit) PostMessageW(dialog, WM_USER, 0, 0);
  // A nonzero wParam means the window is being shown; the same message with zero announces hiding
  // and must not count.
  if (message == WM_SHOWWINDOW && wParam) {
    showing->shown = true;
    PostMessageW(dialog, WM_USER, 0, 0);
  }
  if (message == WM_USER) {
    // Read before EndDialog, which hides the dialog.
    showing->visibleAtEnd = IsWindowVisible(dialog) != FALSE;
    EndDialog(dialog, 9);
  }
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST(DialogManager, AModalDialogIsShownOnlyWhenItsLoopHasToWait) {
  const auto data = OptionsTemplate(u"Shown when idle");
  // With true, the message queued at init ends the dialog unseen, so both results stay false. With
  // false, the loop runs out of messages and shows the dialog, and both become true.
  for (bool postAtInit : {true, false}) {
    SCOPED_TRACE(postAtInit ? "a message queued at init" : "nothing queued");
    Showing showing{postAtInit};
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), nullptr, ShowingProc,
                                      reinterpret_cast<LPARAM>(&showing)),
              9);
    EXPECT_EQ(showing.shown, !postAtInit);
    EXPECT_EQ(showing.visibleAtEnd, !postAtInit);
  }
}

TEST(DialogManager, ADialogEndedDuringInitIsNeverShownAndMalformedTemplatesFail) {
  const auto data = OptionsTemplate(u"Ends at once");
  // Captures nothing, so it converts to a plain dialog procedure pointer.
  auto endAtOnce = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    EXPECT_FALSE(IsWindowVisible(dialog));
    EndDialog(dialog, 5);
    return TRUE;
  };
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), nullptr, endAtOnce, 0), 5);
  // A control of an unregistered class, by name or by an unknown class number.
  for (const auto& unknown : {DialogTemplateBuilder(kPopup, 0, 0, 10, 10, u"x").add({u"NoSuchClass", 0, u"", 0, 1, WS_VISIBLE}).build(),
                              DialogTemplateBuilder(kPopup, 0, 0, 10, 10, u"x").add({{}, 0x99, u"", 0, 1, WS_VISIBLE}).build()}) {
    // One control that cannot be created fails the whole dialog: the modeless call answers null
    // and the modal call -1.
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(unknown.data()), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(unknown.data()), nullptr, nullptr, 0), -1);
  }
}

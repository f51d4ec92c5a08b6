// CDialogPanelInfo: the panel that the Explorer band docks in a browser window, a child dialog
// from template 4001. Source mode shows the source view, the error tree and the document list;
// Console mode the console transcript and the input line. A toolbar across the top switches
// the modes; a small one at the top right carries the product button.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "addon/format/image_list_ex.h"
#include "addon/panel/edit_console.h"
#include "addon/panel/rich_edit_ctrl_pellix.h"
#include "addon/settings/dialog_pellix.h"
#include "platform/com/com_ptr.h"
#include "platform/framework/controls.h"
#include "platform/framework/gdi_objects.h"
#include "platform/interfaces/exdisp.h"

class CATLQuorinPanelInfo;
class CEvaluateExpressionData;
class CJSErrorInfo;
class CJSPageInfo;

inline constexpr UINT kPanelTemplate = 4001;
inline constexpr UINT kPanelSourceView = 4004;
inline constexpr UINT kPanelInputLine = 4005;
inline constexpr UINT kPanelErrorTree = 4007;
inline constexpr UINT kPanelDocumentList = 4008;
inline constexpr UINT kPanelConsoleView = 4009;
inline constexpr UINT kPanelProductToolbar = 105;
inline constexpr UINT kPanelMainToolbar = 106;
// Commands of the main toolbar, in button order (1047 is the separator's).
inline constexpr UINT kPanelSourceCommand = 1044;
inline constexpr UINT kPanelConsoleCommand = 1045;
inline constexpr UINT kPanelMoreToolsCommand = 1046;
inline constexpr UINT kPanelSeparatorCommand = 1047;
inline constexpr UINT kPanelClearCommand = 1048;
inline constexpr UINT kPanelProductCommand = 1034;

enum PanelViewMode : int { ViewSource = 0, ViewConsole = 1 };

class CDialogPanelInfo : public CDialogPellix {
 public:
  explicit CDialogPanelInfo(CWnd* parent);
  ~CDialogPanelInfo() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;

  void SetBand(CATLQuorinPanelInfo* band) { m_pBand = band; }
  void SetBrowser(IWebBrowser2* browser) { m_spWebBrowser = ombrix::com::ComPtr<IWebBrowser2>(browser); }
  IWebBrowser2* Browser() const { return m_spWebBrowser.Get(); }
  void ReleaseBrowser() { m_spWebBrowser.Reset(); }

  // From the page record of the current thread: documents, errors, new console entries.
  void RefreshFromPage();

  // What the band's IInputObject forwards.
  virtual HRESULT HasFocus();
  virtual HRESULT TranslateAccelerator(MSG* msg);
  virtual HRESULT UIActivate(BOOL activate, MSG* msg);

  // Modes; also the commands 1044 and 1045.
  void ShowSourceMode();
  void ShowConsoleMode();
  int ViewMode() const { return m_nViewMode; }

  // Console view.
  void AppendNewConsoleEntries(CJSPageInfo* page);
  void OnEvaluationDone(CEvaluateExpressionData* record);
  void ClearConsole();
  // Input line: the typed text as a request to the debugger, or an immediate notice.
  void EvaluateInput();
  void RunMarkerScript();

  // Source mode: the error tree and the document list (their own source files).
  void RebuildErrorTree(CJSPageInfo* page);
  void ClearErrorTree();
  void ShowErrorLocation(const CJSErrorInfo* record);
  void RefreshDocumentList(CJSPageInfo* page);
  void ClearDocumentList();
  void FillDocumentList(IWebBrowser2* browser);
  void ShowDocumentSource();
  void OnErrorTreeItemExpanded(NMHDR* header, LRESULT* result);
  void OnErrorTreeSelChanged(NMHDR* header, LRESULT* result);
  void OnErrorTreeClick(NMHDR* header, LRESULT* result);

  // For the front ends and tests: the controls as a user sees them.
  CRichEditCtrlPellix& ConsoleView() { return m_wndConsole; }
  CRichEditCtrlPellix& SourceView() { return m_wndSource; }
  CEditConsole& InputLine() { return m_wndInput; }
  CTreeCtrl& ErrorTree() { return m_wndErrorTree; }
  CComboBox& DocumentList() { return m_wndDocuments; }
  CToolBarCtrl& MainToolbar() { return m_wndMainToolbar; }
  CToolBarCtrl& ProductToolbar() { return m_wndProductToolbar; }
  const std::vector<std::u16string>& History() const { return m_arrHistory; }
  int HistoryIndex() const { return m_nHistoryIndex; }

  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();

 private:
  bool CreateMainToolbar();
  bool CreateProductToolbar();
  void Layout(int right, int bottom);
  void ShowModeControls(bool console);
  void ReportFocus();
  void OnSourceCommand() { ShowSourceMode(); }
  void OnConsoleCommand() { ShowConsoleMode(); }
  void OnMoreTools();
  // Whether the browser says the helper object runs in this window ("OMBRIX.BHO" true).
  bool HelperObjectLoaded() const;
  // Navigates the panel's browser to url (nothing for an empty one).
  void NavigateTo(const std::u16string& url);
  void OnClearCommand() { ClearConsole(); }
  void OnProductDropDown(NMHDR* header, LRESULT* result);
  void OnEditSetFocus() { ReportFocus(); }
  void OnInputChange();
  LRESULT OnEvaluationDoneMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRunMarkerScriptMessage(WPARAM wParam, LPARAM lParam);
  void AppendConsolePiece(const std::u16string& rtf);
  void AppendSeparator();
  void InsertBitmap(UINT bitmapId);
  void PrintConsoleEntry(CJSErrorInfo& entry);
  void EmptyInputLine();
  void ShowHistoryEntry();

  int m_nEvalCount = 0;
  int m_nConsoleCount = 0;
  std::vector<std::u16string> m_arrHistory;
  int m_nHistoryIndex = -1;  // -1: not walking through the history
  CATLQuorinPanelInfo* m_pBand = nullptr;
  ombrix::com::ComPtr<IWebBrowser2> m_spWebBrowser;
  CToolBarCtrl m_wndProductToolbar;
  CToolBarCtrl m_wndMainToolbar;
  // Normal, hot and disabled images of each toolbar; a toolbar does not own its lists.
  CImageListEx m_imgMainNormal;
  CImageListEx m_imgMainHot;
  CImageListEx m_imgMainDisabled;
  CImageListEx m_imgProductNormal;
  CImageListEx m_imgProductHot;
  CImageListEx m_imgProductDisabled;
  CRichEditCtrlPellix m_wndSource;
  CFont m_font;
  CEditConsole m_wndInput;
  int m_nViewMode = ViewSource;
  CTreeCtrl m_wndErrorTree;
  CImageListEx m_imgErrorTree;
  CComboBox m_wndDocuments;
  CRichEditCtrlPellix m_wndConsole;
  bool m_bLaidOut = false;
  // The console view's pictures, loaded once (each insertion copies its bitmap).
  std::map<UINT, CBitmap> m_mapPictures;
  // The console view has refused a piece: at its text limit it takes nothing more until cleared.
  bool m_bConsoleFull = false;

  DECLARE_MESSAGE_MAP()
};

// Choosing an error whose script is 1 MB: from the selection in the error tree to the painted
// source view, with the error's line scrolled to the middle and marked. The goal is a median
// under 100 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "addon/module/module_helpers.h"
#include "addon/module/page_info.h"
#include "addon/module/thread_tables.h"
#include "addon/panel/dialog_panel_info.h"
#include "platform/base/thread.h"
#include "platform/framework/resource_handle.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

// About a megabyte of ordinary script, lines of varied length and content.
std::u16string MegabyteScript() {
  std::u16string text;
  // size() counts 16-bit units, so the text ends just past 1048576 characters, which is about 2 MB
  // in memory.
  for (int n = 0; text.size() < (1u << 20); ++n) {
    const std::string number = std::to_string(n);
    const std::u16string id(number.begin(), number.end());
    text += u"function handler" + id + u"(event, options) {\r\n  var total = options.count * " + id +
            u"; // running total\r\n  if (total > 10) return \"large \" + total;\r\n  return null;\r\n}\r\n";
  }
  return text;
}

void ShowErrorOfAMegabyteScript(benchmark::State& state) {
  AfxSetResourceHandle(GetAddonModule());
  CJSPageInfo page;
  const std::u16string script = MegabyteScript();
  auto error = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{KindRuntimeError});
  error->m_strDescription = u"TypeError: options is undefined";
  error->m_strFileName = u"big.js";
  error->m_strSourceText = script;
  // Half the line breaks puts the error near the middle, far enough down that the view has to
  // scroll to show it.
  error->m_nLine = static_cast<int>(std::count(script.begin(), script.end(), u'\n') / 2);
  error->m_nColumn = 2;
  error->m_nLength = 12;
  page.Add(std::move(error));
  // The table holds a plain pointer to the local page, so the entry is removed again before the
  // function ends.
  g_mapThreadPageInfo.SetAt(GetCurrentThreadId(), &page);
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 400, nullptr, nullptr, nullptr,
                                nullptr);
  {
    // The inner scope destroys the panel object before its parent window goes.
    CDialogPanelInfo panel(CWnd::FromHandle(parent));
    panel.Create(kPanelTemplate, CWnd::FromHandle(parent));
    panel.MoveWindow(0, 0, 1000, 400);
    panel.ShowWindow(SW_SHOW);
    CTreeCtrl& tree = panel.ErrorTree();
    // The page holds a single error, so the first root item is its node.
    HTREEITEM node = tree.GetRootItem();
    for (auto _ : state) {
      tree.SelectItem(node);
      // Forces the paint now; otherwise it would wait for a message loop and fall outside the
      // timing.
      UpdateWindow(panel.SourceView().GetSafeHwnd());
      state.PauseTiming();
      if (panel.SourceView().GetFirstVisibleLine() == 0) state.SkipWithError("the line was not scrolled into view");
      // Selecting a node that is already selected raises no change, so the selection is cleared
      // for the next round.
      tree.SelectItem(nullptr);
      panel.SourceView().SetRtfText(u"");
      // Painting the emptied view here keeps that work out of the next timing.
      UpdateWindow(panel.SourceView().GetSafeHwnd());
      state.ResumeTiming();
    }
    panel.DestroyWindow();
  }
  DestroyWindow(parent);
  g_mapThreadPageInfo.RemoveKey(GetCurrentThreadId());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(script.size() * 2));
}
BENCHMARK(ShowErrorOfAMegabyteScript)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

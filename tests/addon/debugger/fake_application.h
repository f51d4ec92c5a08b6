// A script application of the test's making: its host process id and the name of its root's
// first child are chosen, and it records the debuggers that connect.
#pragma once

#include <string>

#include "host/debug/com_enumerator.h"
#include "platform/com/object.h"
#include "platform/interfaces/activdbg.h"

namespace ombrix::test {

// A node with a fixed name and a fixed list of children, enough for a caller that walks down from
// an application's root and reads names. It has no parent to report, and the document calls answer
// E_NOTIMPL.
class FakeNode : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>, public IDebugApplicationNode {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDebugApplicationNode>;
  explicit FakeNode(std::u16string name, std::vector<ombrix::com::ComPtr<IDebugApplicationNode>> children = {})
      : m_name(std::move(name)), m_children(std::move(children)) {}
  // The name is a fresh BSTR on each call, which the caller has to release with SysFreeString. The
  // comma expression stores it first and then yields S_OK as the return value.
  HRESULT GetName(DOCUMENTNAMETYPE, BSTR* name) override { return *name = SysAllocString(m_name.c_str()), S_OK; }
  HRESULT GetDocumentClassId(CLSID*) override { return E_NOTIMPL; }
  HRESULT GetDocument(IDebugDocument**) override { return E_NOTIMPL; }
  // Each call builds a new enumerator over the stored children, so two walks do not share a
  // position. A leaf has an empty list and still gets an enumerator.
  HRESULT EnumChildren(IEnumDebugApplicationNodes** children) override {
    return host::debug::ComEnumerator<IEnumDebugApplicationNodes, IDebugApplicationNode>::create(m_children, children);
  }
  // The out pointer is cleared before the failure is returned, so a caller that looks at it
  // regardless of the result finds null.
  HRESULT GetParent(IDebugApplicationNode** parent) override { return *parent = nullptr, E_FAIL; }
  HRESULT SetDocumentProvider(IDebugDocumentProvider*) override { return E_NOTIMPL; }
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT Attach(IDebugApplicationNode*) override { return E_NOTIMPL; }
  HRESULT Detach() override { return E_NOTIMPL; }

 private:
  std::u16string m_name;
  std::vector<ombrix::com::ComPtr<IDebugApplicationNode>> m_children;
};

class FakeApplication : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                        public IRemoteDebugApplication,
                        public IRemoteDebugApplicationEx {
 public:
  using Interfaces = ombrix::com::InterfaceList<IRemoteDebugApplication, IRemoteDebugApplicationEx>;

  // The child is made before the root because a node takes its children at construction and has no
  // way to add them later. For firstChild "page" the tree is "root" with the one child "page";
  // m_root holds the root, and the root's list holds the child.
  FakeApplication(DWORD pid, std::u16string firstChild) : m_pid(pid) {
    ombrix::com::ComPtr<ombrix::com::ComObject<FakeNode>> child, root;
    ombrix::com::ComObject<FakeNode>::Create(module(), &child, std::move(firstChild));
    ombrix::com::ComObject<FakeNode>::Create(module(), &root, u"root",
                                             std::vector<ombrix::com::ComPtr<IDebugApplicationNode>>{
                                                 ombrix::com::ComPtr<IDebugApplicationNode>(child.Get())});
    m_root = root;
  }
  // The static local is built on first use and shared by the fake nodes and applications created
  // through it.
  static ombrix::com::ComModule& module() {
    static ombrix::com::ComModule m;
    return m;
  }
  static ombrix::com::ComPtr<ombrix::com::ComObject<FakeApplication>> create(DWORD pid, std::u16string firstChild) {
    ombrix::com::ComPtr<ombrix::com::ComObject<FakeApplication>> created;
    ombrix::com::ComObject<FakeApplication>::Create(module(), &created, pid, std::move(firstChild));
    return created;
  }

  // Plain tallies that the connect and disconnect methods raise on each call. A test reads 0 as
  // proof that the debugger turned the application away before connecting.
  int connects = 0;
  int disconnects = 0;

  HRESULT ResumeFromBreakPoint(IRemoteDebugApplicationThread*, BREAKRESUMEACTION, ERRORRESUMEACTION) override { return S_OK; }
  HRESULT CauseBreak() override { return S_OK; }
  // The debugger passed in is neither kept nor called back, and a second connect would succeed
  // too. Refusing one is therefore the business of the code under test.
  HRESULT ConnectDebugger(IApplicationDebugger*) override { return ++connects, S_OK; }
  HRESULT DisconnectDebugger() override { return ++disconnects, S_OK; }
  HRESULT GetDebugger(IApplicationDebugger**) override { return E_NOTIMPL; }
  HRESULT CreateInstanceAtApplication(REFCLSID, IUnknown*, DWORD, REFIID, IUnknown**) override { return E_NOTIMPL; }
  HRESULT QueryAlive() override { return S_OK; }
  // Succeeds with an empty enumerator, so a search for a thread by its id runs normally and finds
  // nothing.
  HRESULT EnumThreads(IEnumRemoteDebugApplicationThreads** threads) override {
    return host::debug::ComEnumerator<IEnumRemoteDebugApplicationThreads, IRemoteDebugApplicationThread>::create({}, threads);
  }
  HRESULT GetName(BSTR* name) override { return *name = SysAllocString(u"fake"), S_OK; }
  HRESULT GetRootNode(IDebugApplicationNode** node) override { return m_root.CopyTo(node); }
  HRESULT EnumGlobalExpressionContexts(IEnumDebugExpressionContexts**) override { return E_NOTIMPL; }
  HRESULT GetHostPid(DWORD* pid) override { return *pid = m_pid, S_OK; }
  HRESULT GetHostMachineName(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetLocale(DWORD) override { return S_OK; }

 private:
  DWORD m_pid;
  ombrix::com::ComPtr<IDebugApplicationNode> m_root;
};

}  // namespace ombrix::test

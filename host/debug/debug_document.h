// A script document as the debugger sees it: a node of the application's tree (below the
// node of the thread that runs it) that provides itself as the document, with its three
// names and its text; the contexts that mark a place in it; and the code context of a frame.
#pragma once

#include <memory>
#include <mutex>

#include "host/script/script_document.h"
#include "platform/com/object.h"
#include "platform/interfaces/activdbg.h"

// The place that a context of this service marks (a private interface of the service).
struct IOmbrixDocumentPlace : public IUnknown {
  virtual void GetPlace(IDebugDocument** document, ULONG* position, ULONG* length) = 0;
};
OMBRIX_INTERFACE_ID(IOmbrixDocumentPlace, "{7D1A0F52-3B64-4C2E-9A0B-5E21C8D4F613}");

namespace ombrix::host::debug {

class DebugDocument : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                      public IDebugApplicationNode,
                      public IDebugDocumentText,
                      public IDebugDocumentHelper32 {
 public:
  using Interfaces = ombrix::com::InterfaceList<
      IDebugApplicationNode, ombrix::com::Via<IDebugDocumentProvider, IDebugApplicationNode>,
      ombrix::com::Via<IDebugDocumentInfo, IDebugApplicationNode>, IDebugDocumentText,
      ombrix::com::Via<IDebugDocument, IDebugDocumentText>, IDebugDocumentHelper32>;

  DebugDocument(std::shared_ptr<const script::ScriptDocument> document, IDebugApplicationNode* parent);
  static ombrix::com::ComPtr<ombrix::com::ComObject<DebugDocument>> create(
      std::shared_ptr<const script::ScriptDocument> document, IDebugApplicationNode* parent);

  const script::ScriptDocument& document() const { return *m_document; }
  // A context of the zero-based line (the whole line).
  // From that column (zero-based) to the end of the line.
  ombrix::com::ComPtr<IDebugDocumentContext> contextOfLine(std::size_t line, std::size_t column = 0);
  // Forgets the parent once the thread's node has gone.
  void detachFromParent();

  // IDebugDocumentInfo
  HRESULT GetName(DOCUMENTNAMETYPE type, BSTR* name) override;
  HRESULT GetDocumentClassId(CLSID* classId) override;
  // IDebugDocumentProvider
  HRESULT GetDocument(IDebugDocument** document) override;
  // IDebugApplicationNode
  HRESULT EnumChildren(IEnumDebugApplicationNodes** children) override;
  HRESULT GetParent(IDebugApplicationNode** parent) override;
  HRESULT SetDocumentProvider(IDebugDocumentProvider* provider) override;
  HRESULT Close() override;
  HRESULT Attach(IDebugApplicationNode* parent) override;
  HRESULT Detach() override;
  // IDebugDocumentText
  HRESULT GetDocumentAttributes(TEXT_DOC_ATTR* attributes) override;
  HRESULT GetSize(ULONG* lines, ULONG* characters) override;
  HRESULT GetPositionOfLine(ULONG line, ULONG* position) override;
  HRESULT GetLineOfPosition(ULONG position, ULONG* line, ULONG* offsetInLine) override;
  HRESULT GetText(ULONG position, WCHAR* characters, SOURCE_TEXT_ATTR* attributes, ULONG* fetched,
                  ULONG maximum) override;
  HRESULT GetPositionOfContext(IDebugDocumentContext* context, ULONG* position, ULONG* length) override;
  HRESULT GetContextOfPosition(ULONG position, ULONG length, IDebugDocumentContext** context) override;
  // IDebugDocumentHelper32
  HRESULT GetDebugApplicationNode(IDebugApplicationNode** node) override;

 private:
  std::shared_ptr<const script::ScriptDocument> m_document;
  std::mutex m_mutex;
  ombrix::com::ComPtr<IDebugApplicationNode> m_parent;
};

class DocumentContext : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                        public IDebugDocumentContext,
                        public IOmbrixDocumentPlace {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDebugDocumentContext, IOmbrixDocumentPlace>;
  DocumentContext(IDebugDocument* document, ULONG position, ULONG length);

  HRESULT GetDocument(IDebugDocument** document) override;
  HRESULT EnumCodeContexts(IEnumDebugCodeContexts** contexts) override;
  void GetPlace(IDebugDocument** document, ULONG* position, ULONG* length) override;

 private:
  ombrix::com::ComPtr<IDebugDocument> m_document;
  ULONG m_position;
  ULONG m_length;
};

class CodeContext : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>, public IDebugCodeContext {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDebugCodeContext>;
  explicit CodeContext(ombrix::com::ComPtr<IDebugDocumentContext> context) : m_context(std::move(context)) {}

  HRESULT GetDocumentContext(IDebugDocumentContext** context) override { return m_context.CopyTo(context); }
  HRESULT SetBreakPoint(BREAKPOINT_STATE) override { return E_NOTIMPL; }

 private:
  ombrix::com::ComPtr<IDebugDocumentContext> m_context;
};

}  // namespace ombrix::host::debug

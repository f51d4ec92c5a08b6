/*
 * Shows one script document to a debugger as a read-only text and as a leaf of the node tree.
 * Places in the text travel as DocumentContext objects, which hold the document, a position and a
 * length; GetContextOfPosition makes them and GetPositionOfContext reads them back. Lines and
 * positions count from 0, and the script document does the conversion between them. The text is
 * read without a lock; the mutex covers only the link to the parent, which is cut when the window
 * or the heap goes.
 */
#include "host/debug/debug_document.h"

#include <algorithm>
#include <cstring>

#include "host/debug/com_enumerator.h"
#include "host/script/host_com_module.h"

namespace ombrix::host::debug {
namespace {

HRESULT giveText(const std::u16string& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

DebugDocument::DebugDocument(std::shared_ptr<const script::ScriptDocument> document, IDebugApplicationNode* parent)
    : m_document(std::move(document)), m_parent(parent) {}

ombrix::com::ComPtr<ombrix::com::ComObject<DebugDocument>> DebugDocument::create(
    std::shared_ptr<const script::ScriptDocument> document, IDebugApplicationNode* parent) {
  ombrix::com::ComPtr<ombrix::com::ComObject<DebugDocument>> created;
  ombrix::com::ComObject<DebugDocument>::Create(hostComModule(), &created, std::move(document), parent);
  return created;
}

// Gives the place from a column to the end of its line, or null if no context can be made. For a
// line at position 100 with length 20, column 5 gives position 105 and length 15. A column of 50
// is cut to 20, giving position 120 and length 0, so the place does not run into the next line.
ombrix::com::ComPtr<IDebugDocumentContext> DebugDocument::contextOfLine(std::size_t line, std::size_t column) {
  ombrix::com::ComPtr<IDebugDocumentContext> context;
  const std::size_t length = m_document->lengthOfLine(line);
  column = std::min(column, length);
  GetContextOfPosition(static_cast<ULONG>(m_document->positionOfLine(line) + column),
                       static_cast<ULONG>(length - column), context.ReleaseAndGetAddressOf());
  return context;
}

// Called by the owning thread when it lets the document go. A debugger may still hold the node and
// read its text; only GetParent fails from then on.
void DebugDocument::detachFromParent() {
  std::lock_guard lock(m_mutex);
  m_parent.Reset();
}

// The three title kinds share one text. An unsupported kind clears the output, so the caller does
// not free a stray pointer.
HRESULT DebugDocument::GetName(DOCUMENTNAMETYPE type, BSTR* name) {
  const auto& names = m_document->names();
  switch (type) {
    case DOCUMENTNAMETYPE_APPNODE:
    case DOCUMENTNAMETYPE_TITLE:
    case DOCUMENTNAMETYPE_UNIQUE_TITLE: return giveText(names.title, name);
    case DOCUMENTNAMETYPE_FILE_TAIL: return giveText(names.fileName, name);
    case DOCUMENTNAMETYPE_URL: return giveText(names.url, name);
    default:
      if (name != nullptr) *name = nullptr;
      return E_INVALIDARG;
  }
}

HRESULT DebugDocument::GetDocumentClassId(CLSID* classId) {
  if (classId != nullptr) *classId = CLSID{};
  return E_NOTIMPL;
}

// The node is its own document. The cast picks the IDebugDocumentText branch, the same one that
// GetContextOfPosition stores in its contexts.
HRESULT DebugDocument::GetDocument(IDebugDocument** document) {
  if (document == nullptr) return E_POINTER;
  *document = static_cast<IDebugDocumentText*>(this);
  (*document)->AddRef();
  return S_OK;
}

HRESULT DebugDocument::EnumChildren(IEnumDebugApplicationNodes** children) {
  return ComEnumerator<IEnumDebugApplicationNodes, IDebugApplicationNode>::create({}, children);
}

HRESULT DebugDocument::GetParent(IDebugApplicationNode** parent) {
  if (parent == nullptr) return E_POINTER;
  std::lock_guard lock(m_mutex);
  m_parent.CopyTo(parent);
  return *parent ? S_OK : E_FAIL;
}

HRESULT DebugDocument::SetDocumentProvider(IDebugDocumentProvider*) { return E_NOTIMPL; }
HRESULT DebugDocument::Close() { return E_NOTIMPL; }
HRESULT DebugDocument::Attach(IDebugApplicationNode*) { return E_NOTIMPL; }
HRESULT DebugDocument::Detach() { return E_NOTIMPL; }

HRESULT DebugDocument::GetDocumentAttributes(TEXT_DOC_ATTR* attributes) {
  if (attributes == nullptr) return E_POINTER;
  *attributes = TEXT_DOC_ATTR_READONLY;
  return S_OK;
}

// Either output may be null when the caller wants just one of the numbers.
HRESULT DebugDocument::GetSize(ULONG* lines, ULONG* characters) {
  if (lines != nullptr) *lines = static_cast<ULONG>(m_document->lineCount());
  if (characters != nullptr) *characters = static_cast<ULONG>(m_document->text().size());
  return S_OK;
}

HRESULT DebugDocument::GetPositionOfLine(ULONG line, ULONG* position) {
  if (position == nullptr) return E_POINTER;
  if (line >= m_document->lineCount()) return E_INVALIDARG;
  *position = static_cast<ULONG>(m_document->positionOfLine(line));
  return S_OK;
}

// The position just after the last character is accepted, so the end of the text can be looked up
// too; anything beyond it gives E_INVALIDARG.
HRESULT DebugDocument::GetLineOfPosition(ULONG position, ULONG* line, ULONG* offsetInLine) {
  if (line == nullptr || offsetInLine == nullptr) return E_POINTER;
  if (position > m_document->text().size()) return E_INVALIDARG;
  std::size_t lineIndex = 0, column = 0;
  m_document->lineOfPosition(position, lineIndex, column);
  *line = static_cast<ULONG>(lineIndex);
  *offsetInLine = static_cast<ULONG>(column);
  return S_OK;
}

// Copies what is there and reports the count without adding a terminating zero. In a text of 100
// characters, position 90 with a maximum of 50 gives 10; position 200 is cut to 100 and gives 0,
// still with S_OK.
HRESULT DebugDocument::GetText(ULONG position, WCHAR* characters, SOURCE_TEXT_ATTR* attributes, ULONG* fetched,
                               ULONG maximum) {
  if (characters == nullptr || fetched == nullptr) return E_POINTER;
  const auto& text = m_document->text();
  const std::size_t start = std::min<std::size_t>(position, text.size());
  const std::size_t count = std::min<std::size_t>(maximum, text.size() - start);
  // The byte copy relies on WCHAR being as wide as a character of the stored text.
  std::memcpy(characters, text.data() + start, count * sizeof(WCHAR));
  if (attributes != nullptr) std::fill_n(attributes, count, SOURCE_TEXT_ATTR{0});
  *fetched = static_cast<ULONG>(count);
  return S_OK;
}

// Contexts made by this code answer to IOmbrixDocumentPlace; one that does not is rejected with
// E_INVALIDARG.
HRESULT DebugDocument::GetPositionOfContext(IDebugDocumentContext* context, ULONG* position, ULONG* length) {
  if (context == nullptr || position == nullptr || length == nullptr) return E_POINTER;
  ombrix::com::ComPtr<IOmbrixDocumentPlace> place;
  if (FAILED(context->QueryInterface(place.ReleaseAndGetAddressOf()))) return E_INVALIDARG;
  ombrix::com::ComPtr<IDebugDocument> document;
  place->GetPlace(document.ReleaseAndGetAddressOf(), position, length);
  // A context of another document also has a position, but it means nothing in this text. Both
  // outputs are already written at this point, so they count only with S_OK.
  if (!ombrix::com::IsSameObject(document.Get(), static_cast<IDebugDocumentText*>(this))) return E_INVALIDARG;
  return S_OK;
}

// The end of the text is a valid position, which contextOfLine needs for an empty last line. The
// output stays null on each failure after the pointer check.
HRESULT DebugDocument::GetContextOfPosition(ULONG position, ULONG length, IDebugDocumentContext** context) {
  if (context == nullptr) return E_POINTER;
  *context = nullptr;
  if (position > m_document->text().size()) return E_INVALIDARG;
  ombrix::com::ComPtr<ombrix::com::ComObject<DocumentContext>> created;
  const HRESULT hr = ombrix::com::ComObject<DocumentContext>::Create(
      hostComModule(), &created, static_cast<IDebugDocumentText*>(this), position, length);
  if (FAILED(hr)) return hr;
  *context = created.Detach();
  return S_OK;
}

HRESULT DebugDocument::GetDebugApplicationNode(IDebugApplicationNode** node) {
  if (node == nullptr) return E_POINTER;
  *node = this;
  (*node)->AddRef();
  return S_OK;
}

// Keeps a reference to its document, so a place stays readable after the document has left its
// thread.
DocumentContext::DocumentContext(IDebugDocument* document, ULONG position, ULONG length)
    : m_document(document), m_position(position), m_length(length) {}

HRESULT DocumentContext::GetDocument(IDebugDocument** document) { return m_document.CopyTo(document); }

HRESULT DocumentContext::EnumCodeContexts(IEnumDebugCodeContexts** contexts) {
  return ComEnumerator<IEnumDebugCodeContexts, IDebugCodeContext>::create({}, contexts);
}

// Writes its outputs unchecked; GetPositionOfContext tests its own pointers before it calls this.
void DocumentContext::GetPlace(IDebugDocument** document, ULONG* position, ULONG* length) {
  m_document.CopyTo(document);
  *position = m_position;
  *length = m_length;
}

}  // namespace ombrix::host::debug

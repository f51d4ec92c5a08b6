// CDocumentEntry: what one entry of the panel's document list shows, its item data. The list
// owns the records of its entries and frees them when it is cleared.
#pragma once

#include <string>

#include "addon/format/source_highlighter.h"

struct CDocumentEntry {
  std::u16string m_strName;  // the entry's text: the document's URL or the script's src as written
  std::u16string m_strText;  // the source shown when the entry is chosen
  SourceFormat m_nFormat = SourceFormat::Html;  // Html for a page or frame, JavaScript for a script
};

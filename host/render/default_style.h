// The style every page starts from before its own: what elements are and how they look
// unstyled (blocks, headings, lists, tables, links).
#pragma once

namespace ombrix::host::render {

const char* DefaultStyleSheet();

}  // namespace ombrix::host::render

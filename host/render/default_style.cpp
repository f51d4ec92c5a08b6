/*
 * Holds the base style sheet as one CSS string literal, which lives as long as the program, so
 * callers do not free it.
 */
#include "host/render/default_style.h"

namespace ombrix::host::render {

const char* DefaultStyleSheet() {
  // Rules of equal specificity are settled by order, so the button background has to stay below
  // the shared rule for form controls, which would otherwise make it white. The nested list rule
  // wins over the plain ul rules by its two element names; it covers only an inner ul, so an inner
  // ol keeps its 1em margins. Margins in em follow the element's own font size: on a 16px base an
  // h2 has 24px text and margins of about 20px. A frame can be display: none, since FramesetBox
  // draws its children through DrawCell and not through the layout.
  return R"css(
html { display: block; }
head, script, style, title, meta, link, noscript, template, base { display: none; }
body { display: block; margin: 8px; }
div, address, article, aside, footer, header, main, nav, section, form, fieldset, figure,
figcaption, center, details, summary, dd, dt, dl, hgroup { display: block; }
p { display: block; margin-top: 1em; margin-bottom: 1em; }
dl { margin-top: 1em; margin-bottom: 1em; }
dd { margin-left: 40px; }
blockquote { display: block; margin: 1em 40px; }
center { text-align: center; }
h1 { display: block; font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { display: block; font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { display: block; font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { display: block; margin: 1.33em 0; font-weight: bold; }
h5 { display: block; font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { display: block; font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
ul, ol, menu, dir { display: block; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: larger; }
small, sub, sup { font-size: smaller; }
a { color: #0000ee; text-decoration: underline; cursor: pointer; }
pre, code, kbd, samp, tt, xmp, listing, plaintext { font-family: monospace; }
pre, xmp, listing, plaintext { display: block; white-space: pre; margin: 1em 0; }
table { display: table; border-spacing: 2px; border-collapse: separate; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
hr { display: block; border: 1px solid #a0a0a0; margin: 0.5em auto; }
img { display: inline-block; }
iframe { display: inline-block; width: 300px; height: 150px; border: 2px solid #a0a0a0; }
frameset { display: block; }
frame, noframes { display: none; }
input, button, select, textarea { display: inline-block; border: 1px solid #808080;
  background-color: #ffffff; padding: 1px 4px; }
button { background-color: #e0e0e0; }
)css";
}

}  // namespace ombrix::host::render

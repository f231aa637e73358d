#include "output/html/html_style.h"

#include <algorithm>
#include <cstdio>

namespace {

// The advance of a column, in em, taken for the page's size: the widest of
// the monospaced faces the style names (DejaVu Sans Mono's 0.602, Liberation
// and Noto Mono's 0.6), with a little room for the browser's rounding, so
// that WIDTH columns never run past the sheet.
constexpr double kAdvance = 0.602 * 1.01;

std::string points(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

// The parts of the sheet that do not depend on the paper. Every colour is a
// variable, so that the dark scheme and print change them in one place.
constexpr const char* kSheet = R"css(:root{color-scheme:light dark;--bg:#eceae4;--paper:#fffffc;--ink:#1a1a1a;--dim:#8b8b84;--ctl:#b3001b;--link:#1d4f91;--mark:#ffe680;--rule:#d3d0c6;--lh:1.2}
@media (prefers-color-scheme:dark){:root{--bg:#121417;--paper:#1d2024;--ink:#dadad5;--dim:#757c85;--ctl:#ff7e7e;--link:#86b7ff;--mark:#5a4a00;--rule:#34383e}}
html{background:var(--bg);color:var(--ink)}
body{margin:0;font:15px/1.45 system-ui,sans-serif}
.doc{display:flex;flex-direction:column}
nav{order:-1;box-sizing:border-box;width:100%;max-width:64em;margin:1.5em auto 0;padding:0 1.5em}
nav h2{font-size:1.1em;margin:0 0 .4em}
nav ol{margin:0;padding-left:1.4em}
nav a{color:var(--link)}
main{padding:0 1em 2em}
.page{background:var(--paper);width:max-content;margin:1.5em auto;padding:1.2em 1.6em;border:1px solid var(--rule);box-shadow:0 1px 4px rgba(0,0,0,.12)}
.dropped{max-width:64em;margin:1em auto;font-size:.9em}
pre{margin:0;font-family:"DejaVu Sans Mono","Liberation Mono","Noto Sans Mono",Menlo,Consolas,monospace;font-size:13px;line-height:var(--lh);font-variant-ligatures:none}
.n,.u{-webkit-user-select:none;user-select:none}
.n{color:var(--dim)}
u{color:var(--ctl);text-decoration:underline}
u.x{font-size:50%}
.w2,.w3,.w4{display:inline-block}
.w2{width:2ch}.w3{width:3ch}.w4{width:4ch}
pre a{color:inherit;text-decoration:underline dotted var(--rule);text-underline-offset:.2em}
pre a:hover{text-decoration:underline solid}
pre a[href^="#l"],pre a[href^="#p"]{color:var(--link);text-decoration:underline dotted}
.s,.e{scroll-margin-top:3.5em}
.s:target,.e:target{background:var(--mark)}
pre i{--w:.085em;font-style:normal;display:inline-block;height:calc(var(--lh) * 1em);vertical-align:top;background-repeat:no-repeat}
pre i.v{background-image:repeating-linear-gradient(90deg,transparent 0 calc(.5ch - var(--w)/2),currentColor 0 calc(.5ch + var(--w)/2),transparent 0 1ch)}
pre i.h{background-image:linear-gradient(currentColor,currentColor);background-position:0 50%;background-size:100% var(--w)}
pre i.t,pre i.b{background-image:linear-gradient(currentColor,currentColor),repeating-linear-gradient(90deg,transparent 0 calc(.5ch - var(--w)/2),currentColor 0 calc(.5ch + var(--w)/2),transparent 0 1ch);background-size:calc(100% - .5ch + var(--w)/2) var(--w),100% 50%}
pre i.t{background-position:100% 50%,0 100%}
pre i.b{background-position:100% 50%,0 0}
)css";

}  // namespace

HtmlGeometry html_geometry(int columns, int lines, const Paper& paper) {
  columns = std::max(columns, 1);
  lines = std::max(lines, 1);
  auto fit = [&](double w, double h) {
    const double by_width = (w - 2 * kHtmlPrintMargin) / (columns * kAdvance);
    const double by_height = (h - 2 * kHtmlPrintMargin) / (lines * kHtmlPrintLeading);
    return std::max(std::min(by_width, by_height), 0.5);
  };
  const double portrait = fit(paper.width, paper.height);
  const double landscape = fit(paper.height, paper.width);
  HtmlGeometry g;
  g.landscape = landscape > portrait;
  g.page_width = g.landscape ? paper.height : paper.width;
  g.page_height = g.landscape ? paper.width : paper.height;
  g.font_size = g.landscape ? landscape : portrait;
  return g;
}

std::string html_style(const HtmlGeometry& g) {
  std::string s = kSheet;
  // The sheet as the listing's page needs it; in print the colours are
  // those of paper, whatever the screen's scheme, and the graph's strokes
  // (backgrounds) are printed.
  s += "@page{size:" + points(g.page_width) + "pt " + points(g.page_height) + "pt;margin:" +
       points(kHtmlPrintMargin) + "pt}\n";
  s += "@media print{:root{--bg:#fff;--paper:#fff;--ink:#000;--dim:#000;--ctl:#a00;--link:#000;--mark:transparent;"
       "--lh:" +
       points(kHtmlPrintLeading) +
       "}\n"
       "html,body{background:#fff}\n"
       "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}\n"
       ".doc{display:block}\n"
       "nav,.dropped{display:none}\n"
       "main{padding:0}\n"
       "pre a,pre a:hover{text-decoration:none}\n"
       ".page{margin:0;padding:0;border:0;box-shadow:none;width:auto;break-inside:avoid}\n"
       ".page~.page{break-before:page}\n"
       ".long{break-inside:auto}\n"
       "pre{font-size:calc(" +
       points(g.font_size) + "pt * var(--fit,1))}\n}\n";
  return s;
}

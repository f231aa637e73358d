// Reading back an HTML listing, for tests and the fuzz target: its
// structure checked against what the HTML device may write, and the text
// of its pages as a reader sees it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What is wrong with the document, one line a fault (none when it is
// sound): a tag or attribute the device never writes (a script element, an
// event attribute, a link or style that fetches from outside), elements
// that do not nest, text that could be markup (a '<' or an '&' that is not
// one of the four references, a control byte, invalid UTF-8), an id given
// twice, a link whose target is not in the document, the document not
// beginning and ending as one.
std::vector<std::string> html_faults(std::string_view html);

// The text of each page element (<div class="page" ...>), in order, with
// the tags taken out and the character references read: what the listing
// printed on that page.
std::vector<std::string> html_page_texts(std::string_view html);

// The ids in the document, in order.
std::vector<std::string> html_ids(std::string_view html);

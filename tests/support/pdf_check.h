// A structural check of a PDF document as the PDF device writes it, made
// without other tools, so that a fuzz target can run it on every input:
// the cross-reference table and every object at its offset, every
// reference naming an object that exists, the page tree (parents, counts,
// no page twice), the links and outline entries leading to pages of the
// tree within their paper (or to named destinations that do), the page
// labels' number tree, the named destinations' name tree, and each page's
// content stream decompressed and read operator by operator (known
// operators with their operands, text only between BT and ET, q and Q
// balanced, fonts the resources name).
#pragma once

#include <string>
#include <string_view>

// What the check found besides the faults.
struct PdfFacts {
  int pages = 0;         // leaves of the page tree
  int links = 0;         // link annotations
  int outline = 0;       // outline entries
  int labels = 0;        // entries of the page labels' number tree
  int named = 0;         // named destinations
  int objects = 0;       // objects in use
};

// Checks pdf; gives "" when it holds, else the first fault found (with
// where it was found). facts, when given, receives what was counted.
std::string check_pdf_structure(std::string_view pdf, PdfFacts* facts = nullptr);

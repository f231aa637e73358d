// The output seam: the listing as a stream of events that a device turns
// into a document. The page engine, the renderer, the brace graph and the
// cross-reference listing decide everything about content and layout and
// hand the result on as these events; the printer device (text_device.h)
// writes the bytes a line printer takes, another device may draw the same
// events. The events and their meaning are shared by every device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// The configured control sequences the listing writes, by name. The text
// device writes the Settings' bytes for each; the PDF device draws a style
// or a stroke instead.
enum class Sequence : std::uint8_t {
  Initialize, Normal,            // first and last bytes of the run's output
  BeginDark, EndDark,            // around a highlighted keyword (-H)
  BeginControl, EndControl,      // around the letter that shows a control character
  HLine, VLine, TopCorner, BottomCorner,  // one brace-graph cell each (one column)
};

// A name that the cross-reference lists, as the seam names its entry: the
// same name, section and number is the same entry wherever in the run the
// name is used.
struct XrefName {
  std::string_view name;  // the identifier as written: ASCII letters, digits and '_'
  bool function = false;  // in the functions' section; else in the variables and constants'
  // The cross-reference that lists it: the number of the listing in which
  // that cross-reference began (listings counted from 1 as they begin, each
  // file argument and copy; every listing has its own under -C, the run one
  // under -CG).
  std::uint32_t xref = 0;
};

// A device receives the listing as a stream of events in the order the
// listing writes them. It decides nothing about content: every choice of
// what is listed, where lines wrap and where pages end is made before.
// Every event is also kept by the recording device (output/recording.h),
// which holds a listing made ahead of its turn: an event added here is
// added there too, with its replay.
class ListingDevice {
 public:
  virtual ~ListingDevice() = default;
  // Listing text: blanks and characters, bytes >= 0x80 as they stand.
  // Never holds '\n', '\f' or the bytes of a control sequence.
  virtual void text(const char* bytes, std::size_t n) = 0;
  virtual void sequence(Sequence s) = 0;
  // DOUBLESTRIKE: the character c printed twice over (text device: c BS c).
  virtual void overstrike(char c) = 0;
  virtual void line_end() = 0;                  // '\n'
  // The form feed after the footer; page_number is the number the footer
  // printed.
  virtual void page_end(std::int32_t page_number) = 0;

  // Structure of the listing, for outlines and links; the text device
  // ignores them. Called by the listing driver at the moments named.
  virtual void listing_begins(std::string_view /*file_name*/) {}   // each listing (file argument, each copy)
  virtual void include_begins(std::string_view /*file_name*/) {}   // an include file is entered (listed in place)
  virtual void include_ends() {}                               // ... and left
  // A numbered source line begins on the current row (its prefix is next).
  virtual void source_line(std::uint16_t /*listing_line*/) {}
  // The source text of the current row begins with the text written next:
  // what the row holds before it (the margin, the line numbers or the
  // blanks under them on a continuation row, the brace graph) is the
  // listing's own. Sent on a source line's first row and on each
  // continuation row of a wrapped line, to every device but the printer.
  // indent: under the graph (-G), the columns of the line's leading blanks
  // that the graph was drawn over, which are the last ones before the
  // blank that ends the graph; 0 otherwise.
  virtual void source_text(int /*indent_columns*/) {}
  // The row ends inside its source line: the line end that comes next is a
  // wrap, and the line goes on in the next row that holds source text (a
  // continuation row, after a page end and a header when the page is
  // full). To every device but the printer.
  virtual void line_wraps() {}
  // The source line begun last has been printed whole, and entries of the
  // cross-reference name it: a later reference() leads to it. A line no
  // entry names is never the target of a link, so a device need keep only
  // the places of these lines.
  virtual void source_line_named() {}
  virtual void xref_begins(std::string_view /*heading*/) {}        // each cross-reference section
  // A .title directive gave the listing this title (as its pages show it,
  // without the alignment).
  virtual void title_given(std::string_view /*text*/) {}
  // The text written next is a reference "page P, line L": a link target.
  // page is the number as printed (in a global cross-reference, pages run
  // on through the listings, so the number is unique in the run). The text
  // begins with the reference as printf's "page %03d, line %u" writes it.
  virtual void reference(std::int32_t /*page*/, std::uint16_t /*listing_line*/) {}

  // Names and their entries, for links from a use of a name in the code to
  // its entry in the cross-reference. The listing finds the uses only for
  // a device that asks for them (asked once, when the device is put in
  // place): the printer's path does none of that work.
  virtual bool wants_names() const { return false; }
  // The text written next, up to name_ends(), is a use of a name in a
  // printed source row that the cross-reference will list (recorded under
  // -C as the filter, -CF and -CV allow). A use never spans rows: where a
  // wrap parts it, it ends before the line end and begins again on the
  // continuation row, after the indentation. A keyword's BeginDark ..
  // EndDark may lie inside a use, never across its ends.
  virtual void name_begins(const XrefName& /*name*/) {}
  virtual void name_ends() {}
  // The cross-reference's entry of a name: the text written next is its
  // name field, on the row of its first reference (on a page of its own
  // section, after xref_begins). Sent to every device but the printer.
  virtual void entry(const XrefName& /*name*/) {}
  // The cross-reference that would hold this name's entry will not be
  // listed (its listing was abandoned, or its writing failed): uses of it
  // were announced and its entry never comes. Once for each name with an
  // entry in that cross-reference, between listings or at the end of the
  // run, to a device that wants names.
  virtual void entry_dropped(const XrefName& /*name*/) {}

  // Hands everything on; false when writing failed (then the listing ends
  // as for any failed write: "Error on write", status 1).
  virtual bool flush() = 0;
  virtual bool failed() const = 0;
  // The end of the run's output (after NORMAL): the PDF device writes its
  // trailer here.
  virtual bool finish() { return flush(); }
};

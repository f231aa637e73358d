// The output side of a run: the printer device and the writer every listing
// byte goes through, the page engine's state, the texts of the page header
// and the few switches of the listing in progress that decide how pages and
// lines are printed. The page engine, the renderer and the cross-reference
// listing read and write this and nothing else of the run; the listing
// driver (run/) sets the switches and the headings as the listing goes on.
#pragma once

#include <cstdio>
#include <utility>

#include "config/settings.h"
#include "output/header.h"
#include "output/listing_writer.h"
#include "output/name_uses.h"
#include "output/page.h"
#include "output/text_device.h"

// Invariants: listing writes to text_device unless another device was put in
// its place (listing.use); settings are read, never written.
struct ListingOutput {
  ListingOutput(std::FILE* stream, const Settings& settings) : set(settings), text_device(stream, settings) {}
  ListingOutput(const ListingOutput&) = delete;
  ListingOutput& operator=(const ListingOutput&) = delete;

  const Settings& set;
  TextDevice text_device;
  ListingWriter listing{text_device};
  PageState page;
  PageHeadings head;

  // --- set at every listing start, and by directives as it runs ---
  bool lzero = false;           // page numbers in the footer with leading zeros
  bool suppress_pages = false;  // no headers, footers or page ends (-S)
  bool brace_graph = false;     // the brace graph is drawn (-G)
  // The next printed line is preceded by the name of the file it comes from
  // (a file was entered or resumed); the renderer clears it.
  bool announce_file = false;
  // A source line has been printed in this listing: the cross-reference
  // then gives each reference's page and listing line.
  bool source_printed = false;
  // The device links names to their entries and this listing keeps a
  // cross-reference: the uses of listed names in its lines are noted, in
  // names, one line at a time (a line's uses are printed with it, before an
  // include it names is entered).
  bool link_names = false;
  NameUses names;

  // The state the listing made ahead of its turn on another thread left
  // (see ListingState::take_listing): everything above but the device, the
  // writer and the settings, what holds heap swapped. A field added above
  // is named here too.
  void take_listing(ListingOutput& made) {
    std::swap(page, made.page);
    std::swap(head, made.head);
    lzero = made.lzero;
    suppress_pages = made.suppress_pages;
    brace_graph = made.brace_graph;
    announce_file = made.announce_file;
    source_printed = made.source_printed;
    link_names = made.link_names;
    std::swap(names, made.names);
  }
};

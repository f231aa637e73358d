// Listing on several threads (--jobs): each listing (a file argument, or
// one copy of it) is made by a worker thread ahead of its turn, into a
// recording of its own (output/recording.h), and written by the run's own
// thread when its turn comes, as if it were made then. The result is the
// listing of one thread, byte for byte, on standard output and standard
// error, with the same exit status.
//
// What a listing takes from the ones before it is carried explicitly. A
// worker makes its listing from what it can know ahead: the options as the
// switches before it set them, the brace graph's width as the listings
// before it have widened it so far, whether the filter file was read,
// whether SOURCE_DATE_EPOCH has been warned about, whether it is the run's
// first listing, and its pages counted from 1 with a store of its own.
// When its turn comes, what it assumed is checked against the run as it
// stands; where it holds, the recording is written and the run takes on
// the state the listing left (its store among it); where it does not (a
// listing that ran the cross-reference out of memory, a deeper brace graph
// than foreseen), the listing is made again, in its turn, on the run's own
// thread. Made in their turn as well: standard input, a listing whose file
// or include is not a regular file (a pipe, a FIFO), the listings of a
// global cross-reference after the first (their pages and store run on
// from the listing before), and everything after a write to the listing
// failed.
//
// Memory: at most jobs + 2 listings are held at once (more while they are
// small: up to 64 a thread within 8 MB a thread), their recordings within
// 8 MB for each thread (1 MB for recorded events; one listing within
// 64 MB); the listing whose turn it is goes out while it is made.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/wildcard.h"
#include "run/listing.h"

struct Run;

class ListingPool {
 public:
  // Plans the listings of the command line (as the walk of the arguments
  // will make them) and starts up to run.jobs - 1 worker threads (the
  // run's own thread writes, and is the last of run.jobs). Gives null when
  // threads would gain nothing: fewer than two listings that could be made
  // ahead, a stream that is not fully buffered, a test's allocation limit
  // in force, or no thread could be started. events: the
  // listing goes to another device than the printer (its events are
  // recorded and replayed).
  static std::unique_ptr<ListingPool> start(Run& run, const std::vector<CommandArgument>& args, bool events);

  ~ListingPool();
  ListingPool(const ListingPool&) = delete;
  ListingPool& operator=(const ListingPool&) = delete;

  // list_file for copy `copy` of argument `index` (the walk's own count),
  // in its turn: the listing made ahead when it holds, else made now. The
  // listings planned before it that the walk did not make (copies after a
  // listing with errors) are dropped. Gives the listing's error count, as
  // list_file does; an exhausted heap in the worker is thrown here, after
  // what the listing wrote before it.
  int list(Run& run, std::size_t index, int copy, std::string& arg, int listing_number, FileArgument kind);

  struct Impl;

 private:
  explicit ListingPool(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

#include "run/listing_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>

#include "output/page.h"
#include "output/recording.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "run/context.h"
#include "run/driver.h"
#include "run/xref_entries.h"
#include "xref/store.h"

namespace {

// What the run holds of listings made ahead: their recordings within
// kHeldPerThread for each thread (kHeldPerThreadEvents for recorded events,
// whose device, drawing on the run's own thread, is what the run waits for:
// more held ahead would only wait longer), one listing's within
// kHeldPerListing; a listing over either waits for its turn, when it goes
// out as it is made. Recordings are handed on in segments of kSegment
// bytes, which bounds what each thread holds while it makes one. What is
// held is what the other threads can make while a long listing is written
// in its turn: a tree of headers of several megabytes each (a driver's
// register maps) keeps all but one thread waiting for room once it is
// spent. 8 MB a thread, half of what a thread may take, made the kernel
// tree a sixth faster on 8 threads than 4 MB did (more gave little more).
constexpr std::size_t kHeldPerThread = std::size_t{8} << 20;
constexpr std::size_t kHeldPerThreadEvents = std::size_t{1} << 20;
constexpr std::size_t kHeldPerListing = std::size_t{64} << 20;
constexpr std::size_t kSegment = std::size_t{256} << 10;
constexpr std::size_t kSegmentsInTurn = 4;
// A segment's buffer is taken with room for kSegment bytes and the piece
// that fills it (the printer device hands on blocks of 4 KB), so that it
// never grows while it is filled. Written segments are given back, up to
// kSparesPerThread for each thread (about 0.5 MB), and filled again: a
// buffer taken fresh for each one costs its page faults, and each growth
// of a string a copy of all it holds.
constexpr std::size_t kSegmentRoom = kSegment + (std::size_t{8} << 10);
constexpr std::size_t kSparesPerThread = 2;
// The writer, while the listing in turn is still being made, makes the
// next listing ahead itself when its file is regular and at most this
// long: a few hundred microseconds of work, far less than the listing in
// turn takes to make the segments it may make ahead of its writing, so
// that the writer is back before that listing has to wait for it.
constexpr std::int64_t kShortFile = std::int64_t{32} << 10;
// How many listings may be made ahead: jobs + 2 of any size; beyond them,
// up to kAheadPerThread for each thread while what all the listings held
// keep (recordings, and what each made listing's run keeps, its store's
// tables above all, counted at least kListingFootprint) stays within
// kAheadBytesPerThread for each thread. Listings of real trees differ in
// size a hundredfold: with jobs + 2 alone, every long one would keep every
// thread waiting for it while its turn comes.
constexpr std::size_t kAheadPerThread = 64;
constexpr std::size_t kAheadBytesPerThread = std::size_t{8} << 20;
constexpr std::size_t kListingFootprint = std::size_t{16} << 10;

// Waits a little for changed() to hold by looking again and again, without
// the lock: a listing of a small file takes a few dozen microseconds, and
// putting a thread to sleep and waking it takes as long (far longer on a
// busy machine). Gives whether it held within the time.
template <class Changed>
bool spin_for(Changed changed) {
  constexpr auto kSpin = std::chrono::microseconds(50);
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (int i = 0;; ++i) {
    if (changed()) return true;
    if ((i & 63) == 63) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::yield();
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

// Whether the file named is a regular file of at most kShortFile bytes
// (the name as given: a name the listing completes is not short).
bool short_file(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kShortFile;
}

// Thrown into a worker's listing that is no longer wanted (a copy the walk
// does not make, a listing made again in its turn, one that met a file it
// may not read ahead of its turn, the end of the run).
struct ListingDropped {};

// A message stream of the C library over a function of ours: every write
// (the stream is unbuffered, so one per formatted piece) goes to write.
// Nothing may be thrown through the library: a failure is kept and told
// by rethrow.
class CookieStream {
 public:
  CookieStream() {
    cookie_io_functions_t io{};
    io.write = &CookieStream::write_piece;
    stream_ = fopencookie(this, "w", io);
    if (!stream_) throw std::bad_alloc();
    std::setvbuf(stream_, nullptr, _IONBF, 0);
  }
  virtual ~CookieStream() {
    if (stream_) std::fclose(stream_);
  }
  CookieStream(const CookieStream&) = delete;
  CookieStream& operator=(const CookieStream&) = delete;

  std::FILE* stream() const { return stream_; }
  // What a write threw, thrown now.
  void rethrow() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  // What a write threw, forgotten, and the stream's flags cleared: the
  // stream serves again.
  void renew() {
    failure_ = nullptr;
    std::clearerr(stream_);
  }

 protected:
  virtual void take(const char* p, std::size_t n) = 0;

 private:
  static ssize_t write_piece(void* cookie, const char* p, std::size_t n) {
    auto* self = static_cast<CookieStream*>(cookie);
    try {
      self->take(p, n);
    } catch (...) {
      if (!self->failure_) self->failure_ = std::current_exception();
    }
    return static_cast<ssize_t>(n);
  }

  std::FILE* stream_ = nullptr;
  std::exception_ptr failure_;
};

// The messages of a listing made ahead, into its recording at their places
// among its bytes (what the printer device holds goes in first). A worker
// keeps one for all its listings, bound to each in turn: opening and
// closing a stream of the C library takes a lock of the whole process, for
// which the threads would wait on one another at every listing.
class RecordedMessages final : public CookieStream, public MessageFlushes {
 public:
  // From now on into recorder, after what device holds (both outlive
  // the binding); nulls: nowhere (the stream is unbuffered, so nothing
  // written before is left in it).
  void bind(OutputRecorder* recorder, TextDevice* device) {
    renew();
    recorder_ = recorder;
    device_ = device;
  }
  void flushed() override {
    if (!recorder_) return;
    device_->spill();
    recorder_->messages_flushed();
  }

 private:
  void take(const char* p, std::size_t n) override {
    if (!recorder_) return;
    device_->spill();
    recorder_->message(p, n);
  }
  OutputRecorder* recorder_ = nullptr;
  TextDevice* device_ = nullptr;
};

// The messages of a listing made again after the first `skip` bytes of
// them were written: those are dropped, the rest go to the stream.
class SkippedMessages final : public CookieStream, public MessageFlushes {
 public:
  SkippedMessages(std::FILE* to, std::uint64_t skip) : to_(to), skip_(skip) {}
  void flushed() override { std::fflush(to_); }

 private:
  void take(const char* p, std::size_t n) override {
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, n));
    skip_ -= k;
    if (n > k) std::fwrite(p + k, 1, n - k, to_);
  }
  std::FILE* to_;
  std::uint64_t skip_;
};

// Nothing at all (the messages of the walk that plans the listings).
class NoMessages final : public CookieStream {
  void take(const char*, std::size_t) override {}
};

// The device of a listing made again after its first `skip` events reached
// the device: those are dropped, and each check among them gives what it
// gave then (success, but for the last one when that failed).
class SkippingDevice final : public ListingDevice {
 public:
  SkippingDevice(ListingDevice& to, std::uint64_t skip, bool last_failed)
      : to_(to), skip_(skip), last_failed_(last_failed) {}

  void text(const char* p, std::size_t n) override {
    if (!skipped()) to_.text(p, n);
  }
  void sequence(Sequence s) override {
    if (!skipped()) to_.sequence(s);
  }
  void overstrike(char c) override {
    if (!skipped()) to_.overstrike(c);
  }
  void line_end() override {
    if (!skipped()) to_.line_end();
  }
  void page_end(std::int32_t n) override {
    if (!skipped()) to_.page_end(n);
  }
  void listing_begins(std::string_view name) override {
    if (!skipped()) to_.listing_begins(name);
  }
  void include_begins(std::string_view name) override {
    if (!skipped()) to_.include_begins(name);
  }
  void include_ends() override {
    if (!skipped()) to_.include_ends();
  }
  void source_line(std::uint16_t line) override {
    if (!skipped()) to_.source_line(line);
  }
  void source_text(int indent_columns) override {
    if (!skipped()) to_.source_text(indent_columns);
  }
  void line_wraps() override {
    if (!skipped()) to_.line_wraps();
  }
  void source_line_named() override {
    if (!skipped()) to_.source_line_named();
  }
  void xref_begins(std::string_view heading) override {
    if (!skipped()) to_.xref_begins(heading);
  }
  void title_given(std::string_view text) override {
    if (!skipped()) to_.title_given(text);
  }
  void reference(std::int32_t page, std::uint16_t line) override {
    if (!skipped()) to_.reference(page, line);
  }
  bool wants_names() const override { return to_.wants_names(); }
  void name_begins(const XrefName& name) override {
    if (!skipped()) to_.name_begins(name);
  }
  void name_ends() override {
    if (!skipped()) to_.name_ends();
  }
  void entry(const XrefName& name) override {
    if (!skipped()) to_.entry(name);
  }
  void entry_dropped(const XrefName& name) override {
    if (!skipped()) to_.entry_dropped(name);
  }
  bool flush() override {
    if (skip_ == 0) return to_.flush();
    --skip_;
    return !(skip_ == 0 && last_failed_);
  }
  bool failed() const override { return to_.failed(); }
  bool finish() override { return to_.finish(); }

 private:
  bool skipped() {
    if (skip_ == 0) return false;
    --skip_;
    return true;
  }
  ListingDevice& to_;
  std::uint64_t skip_;
  bool last_failed_;
};

// What a worker keeps from one listing to its next (see work_loop).
struct WorkerKeep {
  DirectoryCache directories;
  std::vector<std::unique_ptr<FileLevel>> levels;
  std::string buffer;  // the recording's first segment fills it (see OutputRecorder::finish)
  std::unique_ptr<RecordedMessages> messages;  // bound to each listing while it is made
};

// One listing as the walk of the arguments will make it.
struct PlannedListing {
  std::size_t index = 0;  // the argument's place on the command line
  int copy = 0;
  const std::string* text = nullptr;  // the argument's (the command line outlives the pool)
  FileArgument kind = FileArgument::kTyped;
  RunOptions opt;          // as the switches before it leave them
  int listing_number = 0;  // as it comes when every copy is made
  bool filter_read = false;  // a listing before it cross-references: the filter file is read
};

bool runs_on(const RunOptions& opt, int listing_number);

// Whether a listing is made in its turn whatever happens: standard input
// (read once), and a listing whose pages and store run on (see runs_on).
bool made_in_turn(const PlannedListing& plan) {
  return plan.kind == FileArgument::kStandardInput || runs_on(plan.opt, plan.listing_number);
}

// Whether a listing's pages and cross-reference store run on from the
// listing before: a global cross-reference, after the run's first listing.
// Such a listing is made in its turn: its store would have to be merged
// into the run's, on the run's own thread, at much the cost of recording
// it there, and the listing of the global cross-reference that follows is
// made there anyway (measured: as fast as on one thread, and a third more
// memory, when such listings were made ahead).
bool runs_on(const RunOptions& opt, int listing_number) { return opt.xref_global && listing_number != 1; }

// The run takes on the state the listing made ahead left, as if it had been
// made on the run itself: the output side (pages, headings, the print
// switches), the listing's counts and flags (the listings begun counted on
// from begun_before, where the listing counted from assumed_begun), the
// options (the cross-reference mode may have gone negative), the filter
// when it was read, the store (numbered run_xref when the listing began
// it), the end of the run when the listing ended it.
void adopt(Run& run, Run& made, std::uint32_t begun_before, std::uint32_t assumed_begun, std::uint32_t run_xref) {
  run.output.take_listing(made.output);
  ListingState& st = run.st;
  ListingState& ms = made.st;
  st.take_listing(ms);
  const bool began = ms.listings_begun != assumed_begun;
  st.listings_begun = begun_before + (ms.listings_begun - assumed_begun);
  if (!st.filter.filter_read && ms.filter.filter_read && !ms.shared_filter) std::swap(st.filter, ms.filter);
  // The listing's store began empty (it was reset): it is the run's now.
  std::swap(st.xref, ms.xref);
  if (began) st.xref.number = run_xref;
  if (made.ended) {
    run.ended = true;
    run.exit_status = made.exit_status;
  }
}

// Every thread takes address space of its own: its stack (the stack limit,
// 8 MB as a rule) and an arena of the C library's heap (64 MB reserved).
// Under a limit of address space (ulimit -v) the run takes no more threads
// than those fit in a quarter of it: a run given such a limit counts its
// memory, and would otherwise run out where one thread does not.
std::size_t threads_within_address_space(std::size_t wanted) {
  rlimit as{};
  if (getrlimit(RLIMIT_AS, &as) != 0 || as.rlim_cur == RLIM_INFINITY) return wanted;
  rlimit stack{};
  std::uint64_t stack_bytes = std::uint64_t{8} << 20;
  if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) stack_bytes = stack.rlim_cur;
  const std::uint64_t per_thread = stack_bytes + (std::uint64_t{64} << 20);
  const std::uint64_t fit = static_cast<std::uint64_t>(as.rlim_cur) / 4 / per_thread;
  return fit < wanted ? static_cast<std::size_t>(fit) : wanted;
}

}  // namespace

// A listing of the plan and, once a worker took it, what became of it.
struct Job final : SegmentSink {
  enum class State {
    kPending,  // not taken
    kMaking,   // a worker makes it
    kMade,     // made: run, count and error hold what it left
    kInTurn,   // to be made in its turn (not a regular file, or not taken)
  };

  PlannedListing plan;
  std::size_t number = 0;  // its place in the plan
  std::size_t maker = 0;   // the worker that takes it
  ListingPool::Impl* pool = nullptr;

  // What its worker assumed of the run before it.
  std::int32_t graph_width = 0;
  int epoch_warned = 0;

  // Guarded by the pool's lock; signal counts the changes the writer looks
  // for (made, in its turn, a segment), so that it can watch without it.
  State state = State::kPending;
  std::atomic<std::uint32_t> signal{0};
  bool dropped = false;
  bool in_turn_after_all = false;  // made by the writer, it outgrew the room it may wait for
  std::vector<RecordedSegment> segments;  // sealed, not yet written (no heap while none)
  std::size_t held = 0;                  // their footprint
  std::size_t kept = 0;                  // what its made run keeps (its store above all), counted in held

  // What its worker made, in this order, so that the run goes first (its
  // devices write into the others).
  struct Made {
    std::unique_ptr<OutputRecorder> recorder;
    std::unique_ptr<RecordingDevice> events;
    std::unique_ptr<Run> run;
    void clear() {
      run.reset();
      events.reset();
      recorder.reset();
    }
  };
  Made made;  // once kMade
  int count = 0;
  std::exception_ptr error;

  void sealed(RecordedSegment&& segment) override;
  std::string spare() override;
};

struct ListingPool::Impl {
  Impl(Run& run, bool events) : main(run), events(events) {}

  Run& main;
  const bool events;  // the listing's device is not the printer
  bool wants_names = false;  // and it links names to their entries
  std::deque<Job> jobs;  // the plan; a Job never moves once made
  std::unique_ptr<FilterState> filter;  // read once, for every worker
  int epoch_bad = 0;     // SOURCE_DATE_EPOCH draws its warning
  std::size_t window = 0;  // listings held at once, whatever their size
  std::size_t ahead = 0;   // listings held at once while they are small
  std::size_t ahead_bytes = 0;  // ... and within this
  std::size_t budget = 0;  // bytes of recordings held at once

  // Each wait is told only what it waits for: with many threads, waking all
  // of them at every listing costs more than listing a small file.
  std::mutex lock;
  std::condition_variable work;  // workers waiting for a listing to take
  std::condition_variable room;  // workers waiting for room, or for their turn
  std::condition_variable turn;  // the writer waiting for the listing in turn
  int waiting_for_room = 0;
  std::size_t next = 0;          // the next listing to take
  std::atomic<std::size_t> released{0};  // listings before it are written or dropped
  int waiting_for_work = 0;      // workers asleep in take
  bool writer_waiting = false;   // the writer asleep for the listing in turn
  std::size_t head = static_cast<std::size_t>(-1);  // the listing in turn
  std::size_t held = 0;
  std::int32_t known_width = 0;  // the brace graph's width as far as known
  bool stopping = false;
  bool in_turn_only = false;  // a write failed: every listing is made in its turn
  std::vector<std::string> spares;  // segment buffers given back, empty (see kSegmentRoom)
  std::size_t spares_kept = 0;      // at most this many
  std::vector<std::thread> threads;

  void plan(const std::vector<CommandArgument>& args);
  void work_loop(std::size_t worker);
  Job* take(std::size_t worker);
  // Whether one more listing may be taken (see kAheadPerThread).
  bool room_to_take() const {
    return next < released + window ||
           (next < released + ahead && held + (next - released) * kListingFootprint <= ahead_bytes);
  }
  // The next listing to make ahead, taken for `worker`, when there is room
  // to take it; null when there is none (those made in their turn are
  // passed, marked so). short_only: only a listing of a short regular file
  // (see kShortFile), else null. Under the lock.
  Job* claim(std::size_t worker, bool short_only);
  // Frees what the writer is done with of a worker's listings, the lock
  // let go meanwhile.
  void empty_trash(std::size_t worker, std::unique_lock<std::mutex>& hold);
  // The writer, waiting for the listing in turn, makes a short listing
  // ahead meanwhile, as a worker does (worker number: the writer's). Gives
  // whether it made one. Takes the lock held, and holds it again after.
  bool make_ahead_while_waiting(std::unique_lock<std::mutex>& hold);
  std::size_t writer_index = 0;  // the writer's place among the makers (trash)
  bool writer_makes = false;     // the writer makes short listings ahead
  WorkerKeep writer_keep;        // what the writer keeps between them
  // What the writer is done with goes back to the worker that made it, to
  // be freed there: memory is freed fastest by the thread that took it.
  struct Trash {
    std::vector<Job::Made> made;
    std::vector<std::vector<RecordedSegment>> segments;
  };
  std::vector<Trash> trash;  // one for each worker, guarded by the lock
  void make(Job& job, WorkerKeep& keep);
  void publish(Job& job, RecordedSegment&& segment);
  std::string spare();
  // Written segments: their buffers kept as spares while there is room for
  // them, the rest to be freed by their maker (under the lock).
  void written(std::size_t maker, std::vector<RecordedSegment>&& segments);
  void drop(Job& job);
  void drop(std::size_t from, std::size_t to);  // the listings from..to-1 not yet dropped
  bool assumption_holds(const Job& job, const Run& run, int listing_number, bool graph_counts) const;
  bool replay(Run& run, const RecordedSegment& s, std::uint32_t own_xref, std::uint32_t run_xref,
              std::uint64_t& handed, std::uint64_t& said);
  int in_turn(Run& run, std::string& arg, int listing_number, FileArgument kind, std::uint64_t handed,
              std::uint64_t said, bool failed_check);
  void stop();
  // Something the writer waits for happened to the job (under the lock).
  void signal(Job& job) {
    job.signal.fetch_add(1, std::memory_order_release);
    if (writer_waiting && head == job.number) turn.notify_one();
  }
};

void Job::sealed(RecordedSegment&& segment) { pool->publish(*this, std::move(segment)); }

std::string Job::spare() { return pool->spare(); }

std::string ListingPool::Impl::spare() {
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!spares.empty()) {
      std::string s = std::move(spares.back());
      spares.pop_back();
      return s;
    }
  }
  std::string s;
  s.reserve(kSegmentRoom);
  return s;
}

void ListingPool::Impl::written(std::size_t maker, std::vector<RecordedSegment>&& segments) {
  for (RecordedSegment& s : segments) {
    if (spares.size() >= spares_kept) break;
    if (s.bytes.capacity() < kSegmentRoom) continue;
    s.bytes.clear();
    spares.push_back(std::move(s.bytes));
  }
  trash[maker].segments.push_back(std::move(segments));
}

void ListingPool::Impl::plan(const std::vector<CommandArgument>& args) {
  // The walk of the arguments over a run of its own, its messages dropped:
  // the switches set its options as they will set the run's.
  auto scratch = std::make_unique<Run>();
  NoMessages quiet;
  scratch->err = quiet.stream();
  scratch->st.opt = main.st.opt;
  bool switches_ended = false;
  bool cross_referenced = false;
  int listing_number = 0;
  std::string buffer;
  for (std::size_t index = 0; index < args.size(); ++index) {
    FileArgument kind = FileArgument::kTyped;
    const ArgumentRole role = argument_role(args[index], switches_ended, kind);
    if (role == ArgumentRole::kNone) continue;
    if (role == ArgumentRole::kMaybeSwitches) {
      buffer = args[index].text;
      if (!split_switches(*scratch, buffer)) {
        if (scratch->ended) return;
        continue;
      }
    }
    for (int copy = 0; copy < scratch->st.opt.copies; ++copy) {
      Job& job = jobs.emplace_back();
      job.plan.index = index;
      job.plan.copy = copy;
      job.plan.text = &args[index].text;
      job.plan.kind = kind;
      job.plan.opt = scratch->st.opt;
      job.plan.listing_number = ++listing_number;
      job.plan.filter_read = cross_referenced;
      job.number = jobs.size() - 1;
      job.pool = this;
      // The first listing that cross-references reads the filter file.
      if (scratch->st.opt.xref_mode > 0) cross_referenced = true;
    }
  }
}

void ListingPool::Impl::work_loop(std::size_t worker) {
  // A listing made ahead reads regular files only (see allow_irregular_files).
  allow_irregular_files(false);
  // What a worker keeps from listing to listing, as the run keeps it: the
  // directories searched, and the levels of open files with their buffers.
  WorkerKeep keep;
  while (Job* job = take(worker)) make(*job, keep);
}

Job* ListingPool::Impl::take(std::size_t worker) {
  std::unique_lock<std::mutex> hold(lock);
  for (;;) {
    if (!trash[worker].made.empty() || !trash[worker].segments.empty()) {
      empty_trash(worker, hold);
      continue;
    }
    const auto may_take = [&] { return stopping || next >= jobs.size() || room_to_take(); };
    if (!may_take()) {
      // The window is full: the writer frees a place with each listing it
      // writes.
      const std::size_t seen = released;
      hold.unlock();
      spin_for([&] { return released.load(std::memory_order_acquire) != seen; });
      hold.lock();
      if (!may_take()) {
        ++waiting_for_work;
        work.wait(hold, may_take);
        --waiting_for_work;
      }
    }
    if (stopping || next >= jobs.size()) return nullptr;
    if (Job* job = claim(worker, false)) return job;
  }
}

void ListingPool::Impl::empty_trash(std::size_t worker, std::unique_lock<std::mutex>& hold) {
  Trash mine = std::move(trash[worker]);
  trash[worker] = Trash{};
  hold.unlock();
  for (Job::Made& m : mine.made) m.clear();
  mine = Trash{};
  hold.lock();
}

bool ListingPool::Impl::make_ahead_while_waiting(std::unique_lock<std::mutex>& hold) {
  if (!writer_makes || in_turn_only) return false;
  Job* job = claim(writer_index, true);
  if (!job) return false;
  hold.unlock();
  // As on a worker: regular files only, and the refusal told to this
  // listing alone.
  allow_irregular_files(false);
  make(*job, writer_keep);
  clear_irregular_file_refused();
  allow_irregular_files(true);
  hold.lock();
  return true;
}

Job* ListingPool::Impl::claim(std::size_t worker, bool short_only) {
  while (!stopping && next < jobs.size() && room_to_take()) {
    Job& job = jobs[next];
    if (job.dropped || job.state != Job::State::kPending) {
      ++next;
      continue;
    }
    if (made_in_turn(job.plan)) {
      ++next;
      job.state = Job::State::kInTurn;
      signal(job);
      continue;
    }
    if (short_only && !short_file(*job.plan.text)) return nullptr;
    ++next;
    job.state = Job::State::kMaking;
    job.maker = worker;
    // The width as the listings before it have drawn it so far; only
    // listings before this one have been taken, so no later one counts.
    job.graph_width = known_width;
    // The first listing of the run says what SOURCE_DATE_EPOCH draws, once.
    job.epoch_warned = job.number == 0 ? 0 : epoch_bad;
    return &job;
  }
  return nullptr;
}

void ListingPool::Impl::make(Job& job, WorkerKeep& keep) {
  Job::Made made;
  std::exception_ptr error;
  int count = 0;
  bool dropped = false;
  try {
    made.run = std::make_unique<Run>();
    Run& w = *made.run;
    // What the run holds for every listing, read-only while they are made.
    w.set = main.set;
    w.listing_identity = main.listing_identity;
    w.quiet = main.quiet;
    w.clock = main.clock;
    w.st.take_run_values(main.st);
    w.st.opt = job.plan.opt;
    w.st.epoch_warned = job.epoch_warned;
    // Listings begun before it: every one the plan holds (a listing that
    // names no file, or a copy not made, shifts the count; replay mends it).
    w.st.listings_begun = static_cast<std::uint32_t>(job.plan.listing_number - 1);
    if (job.plan.filter_read) {
      w.st.filter.filter_read = 1;
      w.st.shared_filter = filter.get();
    }
    // A listing made ahead begins its pages at 1 and its store empty.
    w.output.page.page_number = 1;
    w.output.page.graph_width = job.graph_width;
    std::swap(w.st.directories, keep.directories);
    std::swap(w.st.levels, keep.levels);
    if (keep.buffer.capacity() < kSegmentRoom) keep.buffer = spare();
    made.recorder = std::make_unique<OutputRecorder>(job, kSegment, std::move(keep.buffer));
    made.recorder->record_events(events);
    w.output.text_device.record_into(made.recorder.get());
    if (events) {
      made.events = std::make_unique<RecordingDevice>(*made.recorder, wants_names);
      w.output.listing.use(*made.events);
    }
    if (!keep.messages) keep.messages = std::make_unique<RecordedMessages>();
    RecordedMessages& messages = *keep.messages;
    messages.bind(made.recorder.get(), &w.output.text_device);
    w.err = messages.stream();
    w.flushes = &messages;
    clear_irregular_file_refused();
    std::string buffer = *job.plan.text;
    try {
      count = list_file(w, buffer, job.plan.listing_number, job.plan.kind);
    } catch (const ListingDropped&) {
      throw;
    } catch (...) {
      // What was made before the failure is written, then it is thrown in
      // the listing's turn, as it would have been thrown then.
      error = std::current_exception();
    }
    try {
      messages.rethrow();
    } catch (const ListingDropped&) {
      throw;
    } catch (...) {
      if (!error) error = std::current_exception();
    }
    w.output.text_device.spill();
    keep.buffer = made.recorder->finish();
    w.err = nullptr;
    w.flushes = nullptr;
    // An empty store outside any function body is as good as a new one to
    // every listing after it (each renews its file names and defines its
    // own functions before it uses them): the made run waits for its turn
    // without the tables of its interned texts.
    if (w.st.xref.xref_head == kXrefNone && !w.st.xref.in_function && !w.st.xref.alloc_budget.limited()) {
      XrefStore fresh;
      fresh.number = w.st.xref.number;
      w.st.xref = std::move(fresh);
    }
  } catch (const ListingDropped&) {
    dropped = true;
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (keep.messages) keep.messages->bind(nullptr, nullptr);
  if (made.run) {
    std::swap(made.run->st.directories, keep.directories);
    // Levels still open (a listing cut short by a failure) go with the run.
    if (made.run->st.levels_open == 0) std::swap(made.run->st.levels, keep.levels);
    // What a dropped listing still held goes with it; nothing of the run
    // writes anywhere from now on.
    made.run->output.text_device.abandon();
  }

  Job::Made discard;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (job.dropped) {
      discard = std::move(made);
    } else if (irregular_file_refused() || job.in_turn_after_all) {
      job.state = Job::State::kInTurn;
      discard = std::move(made);
    } else if (dropped) {
      discard = std::move(made);
    } else {
      job.state = Job::State::kMade;
      if (made.run && job.plan.opt.opt_brace_graph && made.run->output.source_printed)
        known_width = std::max(known_width, made.run->output.page.graph_width);
      // A made listing's run waits for its turn too, with its store.
      job.kept = made.run ? xref_footprint(made.run->st.xref) : 0;
      held += job.kept;
      job.made = std::move(made);
      job.count = count;
      job.error = error;
    }
    signal(job);
  }
}

void ListingPool::Impl::publish(Job& job, RecordedSegment&& segment) {
  // A listing that met a file it may not read ahead of its turn is made
  // again in its turn, after what it handed on before: nothing it made
  // since (the failure to open) may go out.
  if (irregular_file_refused()) throw ListingDropped{};
  std::unique_lock<std::mutex> hold(lock);
  if (job.dropped) throw ListingDropped{};
  // What the writer is done with goes while a long listing is made, too.
  if (!trash[job.maker].segments.empty()) {
    std::vector<std::vector<RecordedSegment>> written = std::move(trash[job.maker].segments);
    trash[job.maker].segments.clear();
    hold.unlock();
    written.clear();
    hold.lock();
  }
  const std::size_t size = segment.footprint();
  job.segments.push_back(std::move(segment));
  job.held += size;
  held += size;
  signal(job);
  // A listing whose turn has not come keeps what it made within the bounds;
  // the one in turn goes out as it is made, a few segments ahead of the
  // writing at most (a device slower than the listing must not make the
  // listing pile up).
  const auto may_go_on = [&] {
    if (job.dropped || stopping) return true;
    if (head == job.number) return job.segments.size() < kSegmentsInTurn;
    return held <= budget && job.held <= kHeldPerListing;
  };
  if (!may_go_on() && job.maker == writer_index) {
    // Only the writer makes room: a listing it makes ahead that outgrows
    // the bounds is made in its turn, after what it handed on.
    job.in_turn_after_all = true;
    throw ListingDropped{};
  }
  if (!may_go_on()) {
    ++waiting_for_room;
    room.wait(hold, may_go_on);
    --waiting_for_room;
  }
  if (job.dropped || stopping) throw ListingDropped{};
}

void ListingPool::Impl::drop(Job& job) {
  job.dropped = true;
  held -= job.held + job.kept;
  job.held = 0;
  job.kept = 0;
  job.segments.clear();
  if (waiting_for_room) room.notify_all();
}

void ListingPool::Impl::drop(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < jobs.size(); ++i)
    if (!jobs[i].dropped) drop(jobs[i]);
}

bool ListingPool::Impl::assumption_holds(const Job& job, const Run& run, int listing_number,
                                         bool graph_counts) const {
  const ListingState& st = run.st;
  if (!(job.plan.opt == st.opt)) return false;
  if ((job.plan.listing_number == 1) != (listing_number == 1)) return false;
  if (job.epoch_warned != st.epoch_warned) return false;
  if (job.plan.filter_read != (st.filter.filter_read != 0)) return false;
  // The graph is at least DEPTH wide from its first cell on, whatever it
  // stood at before.
  if (graph_counts && std::max(job.graph_width, run.set.DEPTH) !=
                          std::max(run.output.page.graph_width, run.set.DEPTH))
    return false;
  // A listing whose store and pages go on is never made ahead.
  if (runs_on(st.opt, listing_number)) return false;
  // A listing that resets a store the one before left unlisted tells a
  // device that links names that its entries never come; the listing made
  // ahead began with a store of its own and told nothing.
  if (wants_names && st.xref.xref_head != kXrefNone) return false;
  return true;
}

bool ListingPool::Impl::replay(Run& run, const RecordedSegment& s, std::uint32_t own_xref, std::uint32_t run_xref,
                               std::uint64_t& handed, std::uint64_t& said) {
  if (events) return replay_events(s, run.output.listing.device(), own_xref, run_xref, run.err, handed, said);
  TextDevice& device = run.output.text_device;
  const char* const bytes = s.bytes.data();
  const auto pass = [&](const char* p, std::size_t n) {
    const std::size_t k = device.pass(p, n);
    handed += k;
    return k == n;
  };
  std::size_t at = 0;
  for (const RecordedMark& m : s.marks) {
    if (m.pos > at) {
      if (!pass(bytes + at, m.pos - at)) return false;
      at = m.pos;
    }
    if (m.kind == RecordedMark::kMessage) {
      std::fwrite(s.texts.data() + m.text_at, 1, m.length, run.err);
      said += m.length;
    } else if (m.kind == RecordedMark::kMessagesFlushed) {
      std::fflush(run.err);
    }
  }
  return at >= s.bytes.size() || pass(bytes + at, s.bytes.size() - at);
}

int ListingPool::Impl::in_turn(Run& run, std::string& arg, int listing_number, FileArgument kind,
                               std::uint64_t handed, std::uint64_t said, bool failed_check) {
  if (handed == 0 && said == 0 && !failed_check) return list_file(run, arg, listing_number, kind);
  // The listing was partly written: it is made again, what was written of
  // it dropped as it comes, the checks of those writes giving what they gave.
  SkippedMessages messages(run.err, said);
  std::FILE* const err = run.err;
  ListingDevice& device = run.output.listing.device();
  SkippingDevice skipping(device, handed, failed_check);
  struct Restore {
    Run& run;
    std::FILE* err;
    ListingDevice& device;
    bool events;
    ~Restore() {
      run.err = err;
      run.flushes = nullptr;
      if (events)
        run.output.listing.use(device);
      else
        run.output.text_device.skip(0);
    }
  } restore{run, err, device, events};
  run.err = messages.stream();
  run.flushes = &messages;
  if (events)
    run.output.listing.use(skipping);
  else
    run.output.text_device.skip(handed);
  const int count = list_file(run, arg, listing_number, kind);
  messages.rethrow();
  return count;
}

void ListingPool::Impl::stop() {
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
    drop(0, jobs.size());
  }
  work.notify_all();
  room.notify_all();
  for (std::thread& t : threads) t.join();
  threads.clear();
}

ListingPool::ListingPool(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ListingPool::~ListingPool() { impl_->stop(); }

std::unique_ptr<ListingPool> ListingPool::start(Run& run, const std::vector<CommandArgument>& args, bool events) {
  if (run.jobs < 2) return nullptr;
  // The writes of a recorded listing follow those of the listing made on
  // the run's own thread only on a fully buffered stream (see
  // TextDevice::pass).
  if (!events && !run.output.text_device.fully_buffered()) return nullptr;
  // A test's allocation limit counts the blocks of the run's own stores.
  if (run.st.xref.alloc_budget.limited() || run.st.filter.alloc_budget.limited()) return nullptr;
  const std::size_t n = threads_within_address_space(static_cast<std::size_t>(run.jobs));
  if (n < 2) return nullptr;
  auto impl = std::make_unique<Impl>(run, events);
  impl->wants_names = run.output.listing.wants_names();
  impl->plan(args);
  // Threads pay only for two listings or more made ahead.
  if (std::count_if(impl->jobs.begin(), impl->jobs.end(), [](const Job& j) { return !made_in_turn(j.plan); }) < 2)
    return nullptr;

  impl->window = n + 2;
  impl->ahead = kAheadPerThread * n;
  impl->ahead_bytes = kAheadBytesPerThread * n;
  impl->budget = (events ? kHeldPerThreadEvents : kHeldPerThread) * n;
  impl->spares_kept = kSparesPerThread * n;
  impl->known_width = run.output.page.graph_width;
  EpochUse use = EpochUse::kUnset;
  read_run_date(&use, run.clock, run.st.latest_year);
  impl->epoch_bad = use == EpochUse::kMalformed || use == EpochUse::kOutOfRange;
  if (std::any_of(impl->jobs.begin(), impl->jobs.end(), [](const Job& j) { return j.plan.opt.xref_mode > 0; })) {
    impl->filter = std::make_unique<FilterState>();
    load_filter(*impl->filter);
  }
  const std::size_t workers = std::min(n - 1, impl->jobs.size());
  // The writer's trash is the last (see make_ahead_while_waiting).
  impl->trash.resize(workers + 1);
  impl->writer_index = workers;
  // A device other than the printer draws on the writer's thread: that is
  // what such a run waits for, and the writer has no time to spare.
  impl->writer_makes = !events;
  for (std::size_t i = 0; i < workers; ++i) {
    try {
      impl->threads.emplace_back(&Impl::work_loop, impl.get(), i);
    } catch (const std::system_error&) {
      break;  // as many as the system gives
    }
  }
  if (impl->threads.empty()) return nullptr;
  return std::unique_ptr<ListingPool>(new ListingPool(std::move(impl)));
}

int ListingPool::list(Run& run, std::size_t index, int copy, std::string& arg, int listing_number,
                      FileArgument kind) {
  Impl& p = *impl_;
  std::unique_lock<std::mutex> hold(p.lock);
  // The walk reaches the listings in the order of the plan, leaving out
  // the copies it does not make.
  std::size_t k = p.released;
  while (k < p.jobs.size() && !(p.jobs[k].plan.index == index && p.jobs[k].plan.copy == copy)) ++k;
  p.drop(p.released, k);
  if (k == p.jobs.size()) {
    hold.unlock();
    return list_file(run, arg, listing_number, kind);
  }
  Job& job = p.jobs[k];
  // Copies left out free their places in the window.
  if (k > p.released && p.waiting_for_work) p.work.notify_all();
  p.released = k;
  p.head = k;
  if (p.waiting_for_room) p.room.notify_all();

  // What became of the listing: written from its recording, or made now.
  std::uint64_t handed = 0;  // of its bytes (events) that reached the device
  std::uint64_t said = 0;    // of its message bytes that were written
  bool failed_check = false;
  bool verified = false;
  bool made_here = false;
  const std::uint32_t begun_before = run.st.listings_begun;
  // The listing numbered its cross-reference as the listing it would begin;
  // it is the one it begins in its turn.
  const std::uint32_t own_xref = static_cast<std::uint32_t>(job.plan.listing_number);
  const std::uint32_t run_xref = begun_before + 1;
  // A listing that could not be written (made in its turn, or a write that
  // failed before): from here on, as on one thread.
  if (!p.in_turn_only && run.output.listing.device().failed()) {
    p.in_turn_only = true;
    p.drop(k + 1, p.jobs.size());
  }
  // A listing no worker has taken is made here, now, as one thread makes
  // it: workers take the listings in order, so none of them has one of its
  // own to make when the listing in turn is still waiting for one (the
  // start of the run), and nothing is recorded and copied.
  if (p.in_turn_only || job.state == Job::State::kPending) {
    made_here = true;
  } else {
    for (;;) {
      const auto ready = [&] {
        return job.state == Job::State::kMade || job.state == Job::State::kInTurn || !job.segments.empty();
      };
      if (!ready()) {
        if (p.make_ahead_while_waiting(hold)) continue;
        const std::uint32_t seen = job.signal.load(std::memory_order_relaxed);
        hold.unlock();
        spin_for([&] { return job.signal.load(std::memory_order_acquire) != seen; });
        hold.lock();
        if (!ready()) {
          p.writer_waiting = true;
          p.turn.wait(hold, ready);
          p.writer_waiting = false;
        }
      }
      if (job.state == Job::State::kInTurn) {
        made_here = true;
        break;
      }
      if (!verified) {
        // The brace graph's width counts only when the listing drew it.
        const bool graph_counts =
            job.plan.opt.opt_brace_graph &&
            (job.state != Job::State::kMade || !job.made.run || job.made.run->output.source_printed);
        if (!p.assumption_holds(job, run, listing_number, graph_counts)) {
          made_here = true;
          break;
        }
        verified = true;
      }
      std::vector<RecordedSegment> segments = std::move(job.segments);
      job.segments.clear();
      p.held -= job.held;
      job.held = 0;
      if (p.waiting_for_room) p.room.notify_all();
      hold.unlock();
      bool written = true;
      for (const RecordedSegment& s : segments) {
        if (!p.replay(run, s, own_xref, run_xref, handed, said)) {
          written = false;
          break;
        }
      }
      hold.lock();
      p.written(job.maker, std::move(segments));
      if (!written) {
        // The listing could not be written: from here on, as on one thread.
        failed_check = p.events;
        made_here = true;
        p.in_turn_only = true;
        p.drop(k + 1, p.jobs.size());
        break;
      }
      if (job.state == Job::State::kMade && job.segments.empty()) break;
    }
  }

  int count = 0;
  Job::Made made;
  std::exception_ptr error;
  if (made_here) {
    if (!job.dropped) p.drop(job);
    hold.unlock();
    count = p.in_turn(run, arg, listing_number, kind, handed, said, failed_check);
  } else {
    made = std::move(job.made);
    error = std::exchange(job.error, nullptr);
    count = job.count;
    hold.unlock();
    if (made.run) {
      adopt(run, *made.run, begun_before, static_cast<std::uint32_t>(job.plan.listing_number - 1), run_xref);
      count = run.st.diag.signed_count();
    }
  }
  hold.lock();
  p.released = k + 1;
  p.head = static_cast<std::size_t>(-1);
  p.held -= job.kept;
  job.kept = 0;
  p.known_width = std::max(p.known_width, run.output.page.graph_width);
  if (made.run || made.recorder) p.trash[job.maker].made.push_back(std::move(made));
  // What the writer made itself it frees itself, now.
  if (!p.trash[p.writer_index].made.empty() || !p.trash[p.writer_index].segments.empty())
    p.empty_trash(p.writer_index, hold);
  // One more listing may be taken.
  const bool wake = p.waiting_for_work != 0;
  hold.unlock();
  if (wake) p.work.notify_one();
  if (error) std::rethrow_exception(error);
  return count;
}

// The printer device: the listing's events as the bytes a line printer
// takes. Text goes out as it stands, a sequence as the configured bytes, an
// overstrike as c BS c, a line end as LF and a page end as FF (or the
// FORMFEED setting's bytes, which a screen profile sets). Bytes are
// collected in one block and handed to the stream in one write: a source
// line with the brace graph and highlighted keywords is made of dozens of
// pieces of one or two bytes, and a stream call per piece costs more than
// the bytes themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "output/device.h"
#include "output/recording.h"

// Invariants: used_ <= kSize; the bytes of bytes_[0..used_) have not reached
// the stream yet, and reach it before any later byte. The settings are read
// at each event, so a device made before the configuration is loaded writes
// the loaded sequences. diverted_ holds exactly when a recorder is set or
// bytes are being skipped (see record_into and skip).
class TextDevice final : public ListingDevice {
 public:
  // Writes to out with the control sequences of set, which outlives the
  // device. Fails only through the stream (see flush).
  TextDevice(std::FILE* out, const Settings& set) : out_(out), set_(&set) {}
  // What is still collected goes out; the stream is not touched otherwise
  // (its owner may have closed it after the last flush).
  ~TextDevice() override {
    if (used_ != 0) flush();
  }
  TextDevice(const TextDevice&) = delete;
  TextDevice& operator=(const TextDevice&) = delete;

  // Hands what is collected to the old stream, then writes to out.
  void rebind(std::FILE* out) {
    flush();
    out_ = out;
  }
  std::FILE* stream() const { return out_; }

  // --- the events, for the virtual interface ---
  void text(const char* bytes, std::size_t n) override { put(bytes, n); }
  void sequence(Sequence s) override { put(bytes_of(s)); }
  void overstrike(char c) override { put_overstrike(static_cast<unsigned char>(c)); }
  void line_end() override { put(static_cast<unsigned char>('\n')); }
  // The form feed, or the bytes the configuration puts in its place.
  void page_end(std::int32_t) override { put(set_->FORMFEED); }
  // True when every byte so far reached the stream and the stream shows no
  // error (a failure in an earlier write shows in its error flag).
  bool flush() override { return hand_on(); }
  bool failed() const override { return !diverted_ && std::ferror(out_) != 0; }
  // The stream itself is flushed too: the end of the run must know whether
  // the listing reached its destination.
  bool finish() override {
    const bool ok = flush();
    return std::fflush(out_) == 0 && ok && !std::ferror(out_);
  }

  // --- the same, inline, for the listing's hot path (ListingWriter) ---
  // flush() itself.
  [[gnu::always_inline]] bool hand_on() {
    const std::size_t n = used_;
    used_ = 0;
    if (diverted_) [[unlikely]]
      return hand_on_diverted(n);
    const bool wrote = n == 0 || write_to_stream(n) == n;
    return wrote && !stream_error_of_stream();
  }
  // The checked write of a source line or an entry: flush() where the
  // bytes go to the stream. A recorded listing keeps collecting instead
  // (no recorded write can fail, so the check gives true either way), and
  // its bytes reach the recorder a block at a time, in the same order:
  // handing on every line cost a call into the recorder and a copy of a
  // few dozen bytes each. Whatever must precede other output (a message,
  // the recording's end) spills the block first (spill). Written out as
  // hand_on is rather than shared through a template: so the stream's
  // path compiles to the instructions it always had (the shared form cost
  // one thread 0.1 % more).
  [[gnu::always_inline]] bool hand_on_line() {
    const std::size_t n = used_;
    used_ = 0;
    if (diverted_) [[unlikely]]
      return line_diverted(n);
    const bool wrote = n == 0 || write_to_stream(n) == n;
    return wrote && !stream_error_of_stream();
  }

  void put(unsigned char c) {
    if (used_ == kSize) flush();
    bytes_[used_++] = c;
  }

  // n bytes from p; a piece larger than the block goes out directly.
  void put(const void* p, std::size_t n) {
    if (n > kSize - used_) {
      flush();
      if (n >= kSize) {
        write_out(p, n);
        return;
      }
    }
    std::memcpy(bytes_ + used_, p, n);
    used_ += n;
  }

  // A control sequence's bytes; an empty or negative-length one puts nothing.
  // Always inlined: the brace graph and the keywords put one for every cell
  // and every keyword, and a call costs more than the copy.
  [[gnu::always_inline]] void put(const ControlSequence& s) {
    if (s.length <= 0) return;
    const std::size_t n = static_cast<std::size_t>(s.length);
    if (n <= kShort && kSize - used_ >= kShort) {
      // Most sequences are a byte or two, put for every graph cell and
      // around every keyword: a fixed-size copy (the sequence's array is
      // longer than kShort) costs less than a call. The bytes beyond n are
      // scratch, overwritten by what comes next.
      std::memcpy(bytes_ + used_, s.bytes, kShort);
      used_ += n;
      return;
    }
    put(s.bytes, n);
  }

  // Room for n bytes (n <= kSize) to be written in place at the pointer
  // given, flushing first when the block lacks it; took(k) then counts the
  // k <= n bytes written. A piece formatted straight into the block is not
  // built on the stack and copied: its stores are not read back at once.
  char* room(std::size_t n) {
    if (kSize - used_ < n) flush();
    return reinterpret_cast<char*>(bytes_ + used_);
  }
  void took(std::size_t k) { used_ += k; }

  // Always inlined, as put is: out of line the optimiser folds it into the
  // virtual sequence, and every keyword's bold pays a call.
  [[gnu::always_inline]] void put_sequence(Sequence s) { put(bytes_of(s)); }
  void text(char c) { put(static_cast<unsigned char>(c)); }

  // count copies of a sequence.
  void repeat(Sequence which, long count) {
    const ControlSequence& s = bytes_of(which);
    if (s.length <= 0) return;
    if (s.length == 1) {
      fill(s.bytes[0], count);
      return;
    }
    // The graph's cells of several bytes (a UTF-8 line drawing character)
    // come in runs of a few: with room for the whole run (and the scratch
    // of the last fixed-size copy) checked once, each cell is one copy.
    const std::size_t n = static_cast<std::size_t>(s.length);
    if (n <= kShort && count > 0 && static_cast<std::size_t>(count) <= kSize / n &&
        kSize - used_ >= static_cast<std::size_t>(count) * n + kShort) {
      for (long i = 0; i < count; ++i) {
        std::memcpy(bytes_ + used_, s.bytes, kShort);
        used_ += n;
      }
      return;
    }
    for (long i = 0; i < count; ++i) put(s);
  }

  // The character twice over: c, a backspace, c.
  void put_overstrike(unsigned char c) {
    if (kSize - used_ < 3) flush();
    bytes_[used_] = c;
    bytes_[used_ + 1] = kBackspace;
    bytes_[used_ + 2] = c;
    used_ += 3;
  }

  // n copies of the byte c (nothing for n <= 0).
  void fill(unsigned char c, long n) {
    while (n > 0) {
      if (used_ == kSize) flush();
      const std::size_t room = kSize - used_;
      const std::size_t k = static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
      std::memset(bytes_ + used_, c, k);
      used_ += k;
      n -= static_cast<long>(k);
    }
  }

  // n blanks (nothing for n <= 0).
  void blanks(long n) {
    if (n > 0 && static_cast<std::size_t>(n) <= kShort && kSize - used_ >= kShort) {
      // A margin or a short fill, as above.
      std::memset(bytes_ + used_, ' ', kShort);
      used_ += static_cast<std::size_t>(n);
      return;
    }
    fill(static_cast<unsigned char>(' '), n);
  }

  // The configured bytes of a sequence.
  const ControlSequence& bytes_of(Sequence s) const { return set_->*kSequences[static_cast<int>(s)]; }

  // --- a listing made ahead of its turn (--jobs) ---
  // From now on everything goes to the recorder instead of the stream (what
  // is collected already goes first; the stream is never touched, and no
  // write fails); null: the stream again.
  void record_into(OutputRecorder* recorder) {
    flush();
    recorder_ = recorder;
    diverted_ = recorder_ != nullptr || skip_ != 0;
  }
  // What is collected goes to the recorder now, as one piece of its bytes.
  void spill() {
    if (recorder_ && used_ != 0) {
      const std::size_t n = used_;
      used_ = 0;
      recorder_->bytes(bytes_, n);
    }
  }
  // Forgets what is collected, and the recorder or the bytes to skip: the
  // device of a listing that is dropped, which writes nothing more.
  void abandon() {
    used_ = 0;
    recorder_ = nullptr;
    skip_ = 0;
    diverted_ = false;
  }
  // A listing made again after its first n bytes reached the stream: those
  // n bytes are dropped when they come, and every check of the stream
  // succeeds until they have all come (they went out, and were checked,
  // before).
  void skip(std::uint64_t n) {
    skip_ = n;
    diverted_ = recorder_ != nullptr || skip_ != 0;
  }
  // Bytes of a recorded listing, straight to the stream behind what is
  // collected. Gives n; or, when handing them set the stream's error flag,
  // how many were handed up to and including the byte at which it was set
  // (0: by what was collected before them). The bytes fill the stream's
  // buffer while it has room, and where it is full one byte makes it write
  // the buffer out: the byte at which the stream wrote, and failed, is known
  // exactly, as it must be for the check after it (which the stream's
  // writes decide, not the pieces the bytes come in). Meant for a fully
  // buffered stream (fully_buffered).
  std::size_t pass(const char* p, std::size_t n) {
    if (stream_error()) return 0;
    if (used_ != 0) {
      const std::size_t k = used_;
      used_ = 0;
      write_block(k);
      if (stream_error()) return 0;
    }
#if defined(__GLIBC__)
    std::size_t done = 0;
    while (done < n) {
      char* const at = out_->_IO_write_ptr;
      const std::size_t room = at < out_->_IO_write_end ? static_cast<std::size_t>(out_->_IO_write_end - at) : 0;
      if (room != 0) {
        const std::size_t k = n - done < room ? n - done : room;
        std::memcpy(at, p + done, k);
        out_->_IO_write_ptr = at + k;
        done += k;
        continue;
      }
      fwrite_unlocked(p + done, 1, 1, out_);
      ++done;
      if (ferror_unlocked(out_)) return done;
    }
    return n;
#else
    const std::size_t wrote = std::fwrite(p, 1, n, out_);
    return std::ferror(out_) ? (wrote < n ? wrote + 1 : n) : n;
#endif
  }
  // Whether the stream writes only when its buffer is full (neither line
  // buffered nor unbuffered), so that what it writes follows from the bytes
  // handed to it alone. The flags are glibc's own (libio: _IO_UNBUFFERED,
  // _IO_LINE_BUF).
  bool fully_buffered() const {
#if defined(__GLIBC__)
    return (out_->_flags & (0x0002 | 0x0200)) == 0;
#else
    return false;
#endif
  }

 private:
  // A recorder takes the bytes, or skipped bytes are dropped (see skip).
  // Out of line: the listing's own path keeps only the test.
  [[gnu::noinline]] std::size_t divert(const void* p, std::size_t n) {
    if (recorder_) {
      recorder_->bytes(p, n);
      return n;
    }
    if (n <= skip_) {
      skip_ -= n;
      diverted_ = skip_ != 0;
      return n;
    }
    const std::size_t k = static_cast<std::size_t>(skip_);
    skip_ = 0;
    diverted_ = false;
    return k + write_out(static_cast<const char*>(p) + k, n - k);
  }

  // One block to the stream. The program is single-threaded, and the
  // stream's lock, taken and released by every fwrite, costs about as much
  // as copying a source line: where the C library offers the unlocked
  // write, it is used. Either writes the same bytes and sets the same error
  // flag.
  std::size_t write_out(const void* p, std::size_t n) {
    if (diverted_) [[unlikely]]
      return divert(p, n);
#if defined(__GLIBC__)
    return fwrite_unlocked(p, 1, n, out_);
#else
    return std::fwrite(p, 1, n, out_);
#endif
  }
  // The block's first n bytes to the stream, or to what diverts them.
  std::size_t write_block(std::size_t n) {
    if (diverted_) [[unlikely]]
      return divert(bytes_, n);
    return write_to_stream(n);
  }
  // hand_on() of a recorded or skipped block. Out of line, as divert.
  [[gnu::noinline]] bool hand_on_diverted(std::size_t n) {
    const bool wrote = n == 0 || divert(bytes_, n) == n;
    return wrote && !stream_error();
  }
  // hand_on_line() of a diverted block: a recorded one stays collected
  // (its n bytes put back), a skipped one goes as hand_on's.
  [[gnu::noinline]] bool line_diverted(std::size_t n) {
    if (recorder_) {
      used_ = n;
      return true;
    }
    return hand_on_diverted(n);
  }
  // The block's first n bytes to the stream, nothing being diverted. Where
  // they fit the room left in the stream's put area they are copied in, as
  // glibc's own putc_unlocked puts a byte: the call and the checks of
  // fwrite cost more than the few dozen bytes of a line, which is what a
  // block mostly holds. A line-buffered or unbuffered stream shows no room
  // (its put area ends where it starts), nor does one not yet written to:
  // fwrite takes those, and a block that does not fit, as before.
  [[gnu::always_inline]] std::size_t write_to_stream(std::size_t n) {
#if defined(__GLIBC__)
    char* const at = out_->_IO_write_ptr;
    if (at < out_->_IO_write_end && static_cast<std::size_t>(out_->_IO_write_end - at) >= n) {
      std::memcpy(at, bytes_, n);
      out_->_IO_write_ptr = at + n;
      return n;
    }
#endif
    return write_out(bytes_, n);
  }
  // The stream's error flag (without the lock, as above).
  bool stream_error() const {
    // Recorded bytes meet no stream; skipped ones met it before.
    if (diverted_) [[unlikely]]
      return false;
    return stream_error_of_stream();
  }
  // The same, nothing being diverted.
  bool stream_error_of_stream() const {
#if defined(__GLIBC__)
    return ferror_unlocked(out_) != 0;
#else
    return std::ferror(out_) != 0;
#endif
  }

  static constexpr unsigned char kBackspace = 8;
  // Holds a wrapped line's worth of pieces in most listings; a line of many
  // long control sequences is simply written in several blocks.
  static constexpr std::size_t kSize = 4096;
  // What the fixed-size copies of short pieces move at once.
  static constexpr std::size_t kShort = 16;
  static_assert(sizeof(ControlSequence::bytes) >= kShort);

  // The setting that holds each sequence, in the order of Sequence.
  static constexpr ControlSequence Settings::*kSequences[] = {
      &Settings::INITIALIZE, &Settings::NORMAL, &Settings::BDARK, &Settings::EDARK,
      &Settings::BCNTL,      &Settings::ECNTL,  &Settings::HLINE, &Settings::VLINE,
      &Settings::TCRNR,      &Settings::BCRNR,
  };
  static_assert(sizeof kSequences / sizeof kSequences[0] ==
                    static_cast<std::size_t>(Sequence::BottomCorner) + 1,
                "one setting for every sequence");

  std::FILE* out_;
  const Settings* set_;
  OutputRecorder* recorder_ = nullptr;
  std::uint64_t skip_ = 0;
  bool diverted_ = false;
  std::size_t used_ = 0;
  unsigned char bytes_[kSize];
};

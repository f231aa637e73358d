#include "platform/text_file.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/utf8.h"

namespace {
// Reads go through one block of this size: large enough that a line costs a
// memchr, not a system call, and far larger than any piece plus the one byte
// of look-ahead that a piece needs.
constexpr std::size_t kBlock = 1 << 16;

// The offset of the injected read fault for files opened from now on.
long long g_read_fault_at = -1;

// Whether the stream reads a directory.
bool is_directory(std::FILE* stream) {
  struct stat sb;
  return fstat(fileno(stream), &sb) == 0 && S_ISDIR(sb.st_mode);
}
}  // namespace

void inject_read_fault(long long offset) { g_read_fault_at = offset < 0 ? -1 : offset; }

namespace {
thread_local bool t_irregular_allowed = true;
thread_local bool t_irregular_refused = false;
}  // namespace

void allow_irregular_files(bool allow) { t_irregular_allowed = allow; }
bool irregular_file_refused() { return t_irregular_refused; }
void clear_irregular_file_refused() { t_irregular_refused = false; }

TextFile::~TextFile() {
  close();
  std::free(buf_);
}

bool TextFile::open(const std::string& host_path) {
  close();
  if (!buf_) buf_ = static_cast<char*>(std::malloc(kBlock));
  if (!buf_) return false;
  if (!t_irregular_allowed) {
    // Looked at before it is opened: opening a FIFO waits for its writer.
    // A directory goes on to fail as below.
    struct stat st;
    if (stat(host_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      t_irregular_refused = true;
      return false;
    }
  }
  file_ = std::fopen(host_path.c_str(), "rb");
  if (!file_) return false;
  // Every read goes through the block above, in large pieces: a stream
  // buffer of its own would only add a copy (and a system call to size it).
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return start_reading();
}

bool TextFile::open_standard_input() {
  close();
  if (!buf_) buf_ = static_cast<char*>(std::malloc(kBlock));
  if (!buf_) return false;
  // Its buffering stays as it is: the stream may have been read before.
  file_ = stdin;
  standard_input_ = true;
  return start_reading();
}

bool TextFile::start_reading() {
  pos_ = end_ = 0;
  base_ = 0;
  eof_ = false;
  failed_ = false;
  fault_at_ = g_read_fault_at;
  // The first block is read at once. fopen gives a stream for a directory
  // too, whose first read fails: it must fail as a missing file does. A
  // stat would cost a system call for every file; the read is needed
  // anyway, and only a failed one asks what the stream is. Any other file
  // whose first read fails is open, and reads as a read error (the failure
  // is a fault of the file, not its absence).
  fill(1);
  if (failed_ && is_directory(file_)) {
    if (standard_input_)
      std::clearerr(file_);
    else
      std::fclose(file_);
    file_ = nullptr;
    standard_input_ = false;
    pos_ = end_ = 0;
    eof_ = false;
    failed_ = false;
    return false;
  }
  return true;
}

// Makes at least want unread bytes available when the file still has them:
// the unread bytes move to the front of the block and the rest of the block
// is filled. True when at least one byte is unread afterwards.
bool TextFile::fill(std::size_t want) {
  if (end_ - pos_ >= want || eof_) return pos_ < end_;
  if (pos_ > 0) {
    std::memmove(buf_, buf_ + pos_, end_ - pos_);
    base_ += static_cast<long>(pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  std::size_t room = kBlock - end_;
  if (fault_at_ >= 0) {
    // The injected fault: the bytes before its offset, then the failure.
    const long long at = base_ + static_cast<long long>(end_);
    if (at >= fault_at_) {
      eof_ = failed_ = true;
      return pos_ < end_;
    }
    if (static_cast<long long>(room) > fault_at_ - at) room = static_cast<std::size_t>(fault_at_ - at);
  }
  const std::size_t got = std::fread(buf_ + end_, 1, room, file_);
  end_ += got;
  // fread gives a short count only at the end of the file or on an error;
  // both end the reading, and the error is kept to be told.
  if (got < room) {
    eof_ = true;
    if (std::ferror(file_)) failed_ = true;
  }
  return pos_ < end_;
}

int TextFile::get_char() {
  if (!file_ || !fill(2)) return -1;
  const unsigned char c = static_cast<unsigned char>(buf_[pos_]);
  if (c == '\r' && pos_ + 1 < end_ && buf_[pos_ + 1] == '\n') {
    // A CR directly before a LF is not part of the text.
    pos_ += 2;
    return '\n';
  }
  ++pos_;
  return c;
}

bool TextFile::read_line_whole_way(char* buf, std::size_t max, std::size_t& len) {
  len = 0;
  if (!file_ || max == 0) return false;
  if (max > kBlock - 1) max = kBlock - 1;
  // The piece is decided within max + 1 bytes: max characters, or max - 1
  // characters and a CR before the LF that ends them.
  if (!fill(max + 1)) return false;
  const char* const start = buf_ + pos_;
  const std::size_t avail = end_ - pos_;
  const std::size_t window = avail < max + 1 ? avail : max + 1;
  const void* lf = std::memchr(start, '\n', window);
  if (!lf) {
    // No line end in reach: a full piece, or the file's last line, which has
    // no line feed. A CR here is a lone CR and is data. After a read error
    // a short tail is the part of a line that the error cut: not a line.
    if (failed_ && window < max) {
      pos_ = end_;
      return false;
    }
    len = window < max ? window : max;
    std::memcpy(buf, start, len);
    pos_ += len;
    return true;
  }
  const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
  if (at > 0 && start[at - 1] == '\r') {
    // CR LF: the CR is dropped, so at - 1 characters fit whatever at is.
    len = at - 1;
    pos_ += at + 1;
  } else if (at < max) {
    len = at;
    pos_ += at + 1;
  } else {
    // Exactly max characters before the LF: the piece is full and the LF is
    // left to end the next, empty, piece.
    len = max;
    pos_ += max;
  }
  std::memcpy(buf, start, len);
  return true;
}

bool TextFile::line_goes_on() {
  if (!file_ || !fill(2)) return false;
  if (buf_[pos_] == '\n') {
    ++pos_;
    return false;
  }
  if (buf_[pos_] == '\r' && pos_ + 1 < end_ && buf_[pos_ + 1] == '\n') {
    pos_ += 2;
    return false;
  }
  return true;
}

std::size_t TextFile::end_piece_at_character(const char* piece, std::size_t len) {
  // The lead byte of the last character begun in the piece stands at most
  // three bytes from its end, behind the continuation bytes (10xxxxxx).
  std::size_t begun = 0;
  for (std::size_t back = 1; back <= 3 && back <= len; ++back) {
    const unsigned char c = static_cast<unsigned char>(piece[len - back]);
    if ((c & 0xC0) == 0x80) continue;
    if (c >= 0xC2 && c <= 0xF4) begun = back;
    break;
  }
  if (begun == 0) return len;
  const unsigned char lead = static_cast<unsigned char>(piece[len - begun]);
  const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (need <= begun) return len;  // the character ends within the piece
  const long at = tell();
  if (!seek(at - static_cast<long>(begun))) return len;
  // The character is whole only when the bytes after the piece complete a
  // valid sequence; otherwise its bytes belong to none, and the piece stays.
  fill(need);
  if (end_ - pos_ >= need) {
    const Utf8Sequence s = decode_utf8(reinterpret_cast<const unsigned char*>(buf_ + pos_), static_cast<int>(need));
    if (s.form == Utf8Form::kValid && static_cast<std::size_t>(s.length) == need) return len - begun;
  }
  seek(at);
  return len;
}

bool TextFile::identity(FileId& id) const { return file_ && stream_identity(file_, id); }

long TextFile::tell() const { return base_ + static_cast<long>(pos_); }

bool TextFile::seek(long offset) {
  if (!file_ || offset < 0) return false;
  // A position inside the block needs no system call (a reader that goes
  // back to a place it has just read seeks within the block).
  if (offset >= base_ && offset <= base_ + static_cast<long>(end_)) {
    pos_ = static_cast<std::size_t>(offset - base_);
    return true;
  }
  if (std::fseek(file_, offset, SEEK_SET) != 0) return false;
  base_ = offset;
  pos_ = end_ = 0;
  eof_ = false;
  return true;
}

bool TextFile::close() {
  bool ok = true;
  if (file_ && !standard_input_) ok = std::fclose(file_) == 0;
  file_ = nullptr;
  standard_input_ = false;
  pos_ = end_ = 0;
  base_ = 0;
  eof_ = false;
  failed_ = false;
  return ok;
}

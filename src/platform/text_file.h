// A file read as DOS text: a CR directly before a LF is dropped before lines
// are formed (a lone CR is an ordinary byte), lines arrive in pieces of a
// bounded length, and read positions are byte offsets in the file. Reads go
// through one large block, so that a line costs a memchr and a memcpy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform/file_identity.h"

// For tests: a read fault, as a failing disk gives it. Every file opened
// after the call reads normally up to that byte offset and then fails as a
// read error does (at offset 0 its very first read fails: the file opens,
// and its first line is a read error). Negative: no fault, which is how a
// run starts.
void inject_read_fault(long long offset);

// Whether files that are not regular files (a pipe, a FIFO, a device) may be
// opened by this thread. A listing made ahead of its turn reads only regular
// files: another may be read once only, or blocks, or never ends, and is
// left to the listing when its turn comes. While refused, open() gives false
// for such a file without opening it, and irregular_file_refused() tells the
// thread's refusal apart from a file that does not open (until cleared).
void allow_irregular_files(bool allow);
bool irregular_file_refused();
void clear_irregular_file_refused();

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  // Opens the host path for reading, closing any file open before, and
  // reads its first block. False when it does not open, when it is a
  // directory, or when no read block can be had. A file that opens and
  // whose first read fails is open: its first read_line gives false, and
  // failed() says it was a fault.
  bool open(const std::string& host_path);
  bool is_open() const { return file_ != nullptr; }

  // Reads standard input from where it stands, closing any file open
  // before. Standard input is never closed: close() only lets go of it, so
  // that a later open finds it where this reading left it (at its end).
  // False when it is a directory or no read block can be had; a first read
  // that fails otherwise is a read error, as for open().
  bool open_standard_input();
  // The identity of the open file into id. False when no file is open or
  // the system cannot say (id is then unchanged).
  bool identity(FileId& id) const;

  // Reads the next piece of a line into buf, as fgets would with room for
  // max characters: at most max bytes (1 <= max <= 65535; a larger max reads
  // as 65535), stopping after a LF, which
  // is consumed but not stored. A CR before a LF does not count. A LF that
  // would be character max + 1 stays unread and gives the next, empty piece.
  // len gets the byte count (NUL bytes are data; nothing is terminated).
  // False at the end of the file, when nothing is left, and after a read
  // error (see failed). A read error gives no piece of the line it cut.
  bool read_line(char* buf, std::size_t max, std::size_t& len) {
    // Inline for the line that most are: its line feed lies in the bytes
    // read already, within its room, with no CR before it (at most a
    // search and a copy). Anything else goes the whole way.
    if (file_ && max != 0 && end_ - pos_ > max) {
      const char* const start = buf_ + pos_;
      if (const void* lf = std::memchr(start, '\n', max + 1)) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
        if (at < max && (at == 0 || start[at - 1] != '\r')) {
          std::memcpy(buf, start, at);
          len = at;
          pos_ += at + 1;
          return true;
        }
      }
    }
    return read_line_whole_way(buf, max, len);
  }

  // After a piece that filled its room: whether the line goes on. A line
  // feed (or CR LF) next ends the line, and is consumed: false. False too at
  // the end of the file (or where a read failed); true when another byte of
  // the line follows.
  bool line_goes_on();

  // After a piece of len bytes that filled its room and went on (no line end
  // in it or after it), read as UTF-8: when its last bytes (one to three)
  // begin a character that the bytes after the piece complete, gives them
  // back to be read again, so that the next piece begins with the whole
  // character and no piece ends inside one. Gives the piece's length then
  // (len, or len less those bytes). The bytes are given back within the
  // read block, or by a seek where the file has one; a stream that has
  // neither keeps the piece as it is.
  std::size_t end_piece_at_character(const char* piece, std::size_t len);

  // True once a read of the open file failed: what read_line and get_char
  // said was the end was a fault, not the end of the file.
  bool failed() const { return failed_; }


  // Next character (0..255; a CR LF gives one '\n'), or -1 at the end of the
  // file.
  int get_char();

  // Byte offset of the next unread byte.
  long tell() const;
  // Positions the next read at a byte offset. False when the seek fails
  // (the read position is then unchanged).
  bool seek(long offset);

  // Closes the file. False when the close failed. Closing a closed file is
  // a no-op that succeeds. The read block is kept for the next open.
  bool close();

 private:
  // read_line for every case.
  bool read_line_whole_way(char* buf, std::size_t max, std::size_t& len);
  bool fill(std::size_t want);
  // The common part of the two opens: the first block read, the stream
  // given up when that read fails.
  bool start_reading();

  std::FILE* file_ = nullptr;
  char* buf_ = nullptr;
  std::size_t pos_ = 0;   // next unread byte in buf_
  std::size_t end_ = 0;   // bytes valid in buf_
  long base_ = 0;         // file offset of buf_[0]
  bool eof_ = false;      // the file has no byte behind buf_[end_ - 1]
  bool failed_ = false;   // a read failed; eof_ is set with it
  long long fault_at_ = -1;  // the injected fault's offset, or none
  bool standard_input_ = false;  // file_ is stdin, which is never closed
};

/*
 * Reads and writes files with POSIX calls and converts between file encodings and UTF-8 lines.
 * Reading goes through ReadFileBytes or ReadFileBlock to DecodeTextBytes, which chooses the
 * encoding by byte-order mark and splits the lines. Writing joins lines in EncodeTextLines and
 * hands the bytes to TAtomicFile. TAtomicFile writes a temporary file in the target's folder and
 * renames it over the target only in Commit. Failures throw EFileError carrying the system
 * message.
 */
#include "model/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "model/CodePage.h"
#include "model/Errors.h"
#include "model/Utility.h"

namespace {
std::string SysError(const std::string& what, const std::string& fileName, int err) {
  return what + " \"" + fileName + "\": " + std::strerror(err);
}

// Closes the descriptor on scope exit unless Release has handed it on; -1 means no descriptor is
// held.
class TFd {
public:
  explicit TFd(int fd) : Fd(fd) {}
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Release() {
    int f = Fd;
    Fd = -1;
    return f;
  }
  int Fd;
};

bool StartsWith(const std::string& s, const char* prefix, size_t n) {
  return s.size() >= n && std::memcmp(s.data(), prefix, n) == 0;
}
}  // namespace

std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0, n = text.size();
  // CR, LF and CRLF each end a line. A final terminator adds no empty line, and empty text gives
  // no lines. For "a\r\nb\n\nc" the lines are "a", "b", "" and "c".
  while (i < n) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text, start, i - start);
      i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) lines.emplace_back(text, start, n - start);
  return lines;
}

TTextFileContent DecodeTextBytes(const std::string& bytes, int codepage) {
  TTextFileContent r;
  std::string text;
  // The mark alone decides the encoding. Without a mark the bytes are converted as ANSI in
  // `codepage`, even if they are UTF-8 or UTF-16. The reported Encoding lets a caller write the
  // file back the same way.
  if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) {
    r.Encoding = TTextEncoding::UTF8;
    text = bytes.substr(3);
    if (!IsValidUTF8(text)) text = UTF8ToAnsi(text, 65001);  // bad sequences become "?"
  } else if (StartsWith(bytes, "\xFF\xFE", 2)) {
    r.Encoding = TTextEncoding::UTF16LE;
    text = UTF16LEToUTF8(bytes.substr(2));
  } else if (StartsWith(bytes, "\xFE\xFF", 2)) {
    r.Encoding = TTextEncoding::UTF16BE;
    text = UTF16BEToUTF8(bytes.substr(2));
  } else {
    r.Encoding = TTextEncoding::Ansi;
    text = AnsiToUTF8(bytes, codepage);
  }
  r.Lines = SplitTextLines(text);
  return r;
}

TTextFileContent DecodeTextBytes(const std::string& bytes) { return DecodeTextBytes(bytes, SystemAnsiCodePage()); }

TTextFileContent ReadTextFile(const std::string& fileName, int codepage) {
  return DecodeTextBytes(ReadFileBytes(fileName), codepage);
}

TTextFileContent ReadTextFile(const std::string& fileName) { return ReadTextFile(fileName, SystemAnsiCodePage()); }

std::string EncodeTextLines(const std::vector<std::string>& lines, TTextEncoding encoding, int codepage) {
  std::string text;
  // Every line ends with CRLF, the last one too. Unicode encodings get their byte-order mark, so
  // DecodeTextBytes reads them back as the same encoding.
  for (const auto& l : lines) {
    text += l;
    text += "\r\n";
  }
  switch (encoding) {
    case TTextEncoding::UTF8: return "\xEF\xBB\xBF" + text;
    case TTextEncoding::UTF16LE: return "\xFF\xFE" + UTF8ToUTF16LE(text);
    case TTextEncoding::UTF16BE: return "\xFE\xFF" + UTF8ToUTF16BE(text);
    case TTextEncoding::Ansi: break;
  }
  return UTF8ToAnsi(text, codepage);
}

void WriteTextFile(const std::string& fileName, const std::vector<std::string>& lines, TTextEncoding encoding,
                   int codepage) {
  WriteFileAtomic(fileName, EncodeTextLines(lines, encoding, codepage));
}

void WriteTextFile(const std::string& fileName, const std::vector<std::string>& lines, TTextEncoding encoding) {
  WriteTextFile(fileName, lines, encoding, SystemAnsiCodePage());
}

namespace {
// Opens a regular file for reading; its size in `st`.
int OpenRegularFile(const std::string& fileName, struct stat& st) {
  TFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Fd < 0) throw EFileError(SysError("Cannot open file", fileName, errno));
  if (::fstat(fd.Fd, &st) != 0) throw EFileError(SysError("Cannot read file", fileName, errno));
  // Folders and device files are refused, since the callers use st_size as the expected length.
  if (!S_ISREG(st.st_mode)) throw EFileError("Cannot read file \"" + fileName + "\": not a regular file");
  return fd.Release();
}
}  // namespace

std::string ReadFileBytes(const std::string& fileName) {
  struct stat st {};
  TFd fd(OpenRegularFile(fileName, st));
  std::string data;
  // st_size is only a capacity hint: reading runs to end of file, so a file that changes size
  // meanwhile is still read whole. Interrupted reads are retried.
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  while (true) {
    ssize_t n = ::read(fd.Fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EFileError(SysError("Cannot read file", fileName, errno));
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

char* ReadFileBlock(const std::string& fileName, size_t& size, void* (*allocate)(size_t), void (*release)(void*)) {
  struct stat st {};
  TFd fd(OpenRegularFile(fileName, st));
  // One byte more than the size: a block that fills up means the file grew while read.
  size_t capacity = static_cast<size_t>(st.st_size) + 1;
  // The block comes from the caller's `allocate` and is freed by `release` on any throw. On
  // success the caller owns it and must free it with the same `release`.
  std::unique_ptr<char, void (*)(void*)> block(static_cast<char*>(allocate(capacity)), release);
  if (!block) throw EFileError("Cannot read file \"" + fileName + "\": out of memory");
  size = 0;
  while (true) {
    // Example: a 10-byte file gets capacity 11, and the read after the tenth byte returns 0. Had
    // the file grown to fill all 11 bytes, the block would double to 22. The block is not
    // null-terminated, and an empty file still gets a one-byte block.
    if (size == capacity) {
      std::unique_ptr<char, void (*)(void*)> larger(static_cast<char*>(allocate(capacity * 2)), release);
      if (!larger) throw EFileError("Cannot read file \"" + fileName + "\": out of memory");
      std::memcpy(larger.get(), block.get(), size);
      block = std::move(larger);
      capacity *= 2;
    }
    ssize_t n = ::read(fd.Fd, block.get() + size, capacity - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EFileError(SysError("Cannot read file", fileName, errno));
    }
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  return block.release();
}

TAtomicFile::TAtomicFile(const std::string& fileName) : FFileName(fileName) {
  namespace fs = std::filesystem;
  fs::path target(fileName);
  std::error_code ec;
  // A symlink is replaced through its resolved target, so the link itself survives the rename. If
  // resolution fails, the path is used as given.
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  FTarget = target.string();
  FDir = dir.string();
  struct stat old {};
  FHadOld = ::stat(FTarget.c_str(), &old) == 0;
  if (FHadOld && S_ISDIR(old.st_mode)) throw EFileError("Cannot write file \"" + fileName + "\": it is a folder");
  // The old permission bits are kept so Commit can give them to the new file. Without an old file,
  // the temporary file keeps 0666 minus the umask.
  FOldMode = old.st_mode & 07777;
  // The temporary file sits in the target's folder so rename can replace the target in one step.
  // Each attempt takes a new GetGUIDStr-based name; it retries up to 16 times only while the name
  // exists, and any other error stops at once.
  for (int attempt = 0; attempt < 16 && FFd < 0; ++attempt) {
    FTemp = (dir / ("." + target.filename().string() + "." + GetGUIDStr().substr(0, 12) + ".tmp")).string();
    FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (FFd < 0 && errno != EEXIST) break;
  }
  if (FFd < 0) throw EFileError(SysError("Cannot create file", fileName, errno));
  FBuffer.reserve(1 << 16);
}

// An uncommitted write leaves the target untouched: the temporary file is closed and removed.
TAtomicFile::~TAtomicFile() {
  if (FFd >= 0) {
    ::close(FFd);
    ::unlink(FTemp.c_str());
  }
}

// FFd becomes -1 before the throw, so later Write or Commit calls report "already closed" and the
// destructor does nothing.
void TAtomicFile::Fail(const char* what, int err) {
  ::close(FFd);
  FFd = -1;
  ::unlink(FTemp.c_str());
  throw EFileError(SysError(what, FFileName, err));
}

void TAtomicFile::Flush() {
  const char* p = FBuffer.data();
  size_t left = FBuffer.size();
  // write may take fewer bytes than asked, so the loop resumes where it stopped.
  while (left > 0) {
    ssize_t n = ::write(FFd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write file", errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  FBuffer.clear();
}

void TAtomicFile::Write(const void* data, size_t size) {
  if (FFd < 0) throw EFileError("Cannot write file \"" + FFileName + "\": already closed");
  // Example with capacity 65536: a 100-byte write is appended. A following 70000-byte write first
  // flushes those 100 bytes, then passes alone through the buffer and is flushed at once.
  if (FBuffer.size() + size > FBuffer.capacity()) Flush();
  if (size >= FBuffer.capacity()) {
    FBuffer.assign(static_cast<const char*>(data), size);
    Flush();
  } else {
    FBuffer.append(static_cast<const char*>(data), size);
  }
}

void TAtomicFile::Commit() {
  if (FFd < 0) throw EFileError("Cannot write file \"" + FFileName + "\": already closed");
  Flush();
  // Permissions are restored and fsync runs before rename, so the content is on disk before it
  // becomes visible. FFd is cleared before close so that no later path closes it again.
  if (FHadOld && ::fchmod(FFd, FOldMode) != 0) Fail("Cannot write file", errno);
  if (::fsync(FFd) != 0) Fail("Cannot write file", errno);
  int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(FTemp.c_str());
    throw EFileError(SysError("Cannot write file", FFileName, err));
  }
  if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) {
    int err = errno;
    ::unlink(FTemp.c_str());
    throw EFileError(SysError("Cannot write file", FFileName, err));
  }
  // Make the rename itself durable; a failure here no longer endangers the data.
  TFd dfd(::open(FDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dfd.Fd >= 0) ::fsync(dfd.Fd);
}

void WriteFileAtomic(const std::string& fileName, const std::string& bytes) {
  // If Write throws, f's destructor removes the temporary file and the target stays as it was.
  TAtomicFile f(fileName);
  f.Write(bytes.data(), bytes.size());
  f.Commit();
}

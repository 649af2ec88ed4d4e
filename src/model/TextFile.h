#pragma once
// Text files by byte-order mark: UTF-8, UTF-16 LE/BE with a mark, else the ANSI code page.
#include <string>
#include <vector>

enum class TTextEncoding { Ansi, UTF8, UTF16LE, UTF16BE };

struct TTextFileContent {
  std::vector<std::string> Lines;  // UTF-8, without line breaks
  TTextEncoding Encoding = TTextEncoding::Ansi;
};

// Decodes bytes; `codepage` is used when there is no byte-order mark.
TTextFileContent DecodeTextBytes(const std::string& bytes, int codepage);
TTextFileContent DecodeTextBytes(const std::string& bytes);  // system code page

// Throws EFileError when the file cannot be read.
TTextFileContent ReadTextFile(const std::string& fileName, int codepage);
TTextFileContent ReadTextFile(const std::string& fileName);  // system code page

// Lines split at CR LF, LF or CR; a last line break does not add an empty line.
std::vector<std::string> SplitTextLines(const std::string& text);

// Each line ends with CR LF; UTF encodings get their byte-order mark.
std::string EncodeTextLines(const std::vector<std::string>& lines, TTextEncoding encoding, int codepage);
// Throws EFileError when the file cannot be written; replaces the file through a
// temporary file so a failed write leaves the old one intact.
void WriteTextFile(const std::string& fileName, const std::vector<std::string>& lines,
                   TTextEncoding encoding, int codepage);
void WriteTextFile(const std::string& fileName, const std::vector<std::string>& lines,
                   TTextEncoding encoding);  // system code page

// Reads the whole file as bytes; EFileError when it cannot be read.
std::string ReadFileBytes(const std::string& fileName);
// The same into one block from `allocate` (the caller frees it with `release`),
// for readers that take the bytes over without a copy; `size` gets their count.
char* ReadFileBlock(const std::string& fileName, size_t& size, void* (*allocate)(size_t), void (*release)(void*));
// Writes bytes through a temporary file in the same folder, flushed, then renamed
// over the target; EFileError on any failure, the old file stays intact.
void WriteFileAtomic(const std::string& fileName, const std::string& bytes);

// The same, streamed: a temporary file beside the target that only Commit puts
// in its place. Destroying it uncommitted removes the temporary file. A link is
// followed so the file it points to is replaced; the old file's permissions stay.
class TAtomicFile {
public:
  explicit TAtomicFile(const std::string& fileName);  // EFileError when the temporary cannot be made
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;
  void Write(const void* data, size_t size);  // buffered; EFileError
  void Commit();                              // flush, sync, rename; EFileError

private:
  void Flush();
  [[noreturn]] void Fail(const char* what, int err);
  std::string FFileName;  // as the caller named it, for messages
  std::string FTarget;    // the file actually replaced
  std::string FTemp;
  std::string FDir;
  int FFd = -1;
  bool FHadOld = false;
  unsigned FOldMode = 0;
  std::string FBuffer;
};

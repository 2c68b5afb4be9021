// The operating-system services qelt stands on, behind one small interface.
//
// Each function here has one implementation per platform, in the *_posix.cc
// files on Linux and the *_win32.cc files on Windows, which the build picks.
// Nothing above this layer knows which one it runs on; no OS type appears in
// these declarations.
//
// Error numbers are in the run-time's numbering, the one the console and file
// errors report: 2 file not found, 4 too many open files, 5 access denied,
// 101 disk full, 1117 device I/O error; any other OS error keeps its own
// number.
//
// None of these functions throws, except where memory runs out.
#ifndef QELT_PLATFORM_PLATFORM_H_
#define QELT_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/locale_item.h"

namespace platform {

// ---- Command line -------------------------------------------------------------

// The arguments after the program's own name, as this platform splits its
// command line (see command_line.h); `argc` and `argv` are main()'s.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes argument `position` (0 is the first after the program's name, as
// CommandLineArguments counts) unreadable in what the process list shows.
void HideArgument(int argc, char** argv, size_t position);

// ---- Console handles ------------------------------------------------------

// What standard output is. Asked once, when the first console line is made.
OutputKind StandardOutputKind();

// Writes all `size` bytes to standard output. Returns 0, or the error number
// of the failed write (a short write counts as disk full, 101).
int WriteStandardOutput(const char* data, size_t size);

// Reads at most `capacity` bytes of standard input into `buffer`. Returns 0
// and sets *got (0 at the end of input; a pipe whose writer has gone is the
// end of input too), or the error number of the failed read. Returns 104 when
// standard input can't be used at all. On a terminal the key that ends a line
// is delivered as CR, as the console delivers ENTER.
int ReadStandardInput(char* buffer, size_t capacity, size_t* got);

// ---- Code page ---------------------------------------------------------------

// True when `byte` is the lead byte of a two-byte character in the system's
// code page; then it and the byte after it are one character.
bool IsLeadByte(unsigned char byte);

// ---- Program path -----------------------------------------------------------

// The running executable's full path up to and including its last directory
// separator; empty when it can't be found.
std::string ProgramDirectory();

// ---- File search and reading -----------------------------------------------

// True when a directory search with `pattern` ("*" and "?" are wildcards, a
// relative name starts at the current directory) finds an entry, the first
// entry is not a directory, and its last-write time in local time lies
// between 1 January 1980 and 31 December 2107.
bool FindPlainFile(const std::string& pattern);

// Opens the existing file `name` for reading and appends its whole content,
// up to its size as measured after opening, to *content. Returns false when
// the file can't be opened or read.
bool ReadWholeFile(const std::string& name, std::string* content);

// ---- Result file --------------------------------------------------------------

// A file written the careful way. The content grows in a new file that no one
// sees (an unnamed one where the system has them, so a process killed at any
// moment leaves nothing behind; else one with a short temporary name that the
// destructor removes), and takes the target's place in one step, only when
// Publish() is called. Until then the target stays as it was.
//
//   ReplacementFile f;
//   f.Create(target);         grows beside `target`, else in the temporary directory
//   f.Write(data, n) ...      appends; false when a write fails
//   f.Finish(target);         readies it for `target` (may differ from Create's)
//   f.Publish();              puts the content in place
//
// Create() returns false when no directory can take the new file. Write()
// starts the write-back of finished stretches as it goes, so that the sync at
// the end has little left to wait for. Finish() changes nothing anyone sees:
// it checks that `target` can be written, moves the content to the target's
// directory when it grew elsewhere (rename, or copy across file systems),
// gives it the owner and access rights of the file it replaces, and syncs it.
// Publish() then, by what the target is:
// - a regular file, a new name, or a symbolic link to either: the new file is
//   renamed over the file, and its directory synced;
// - a FIFO, a device, or an open stream (/dev/stdout, /dev/fd/N,
//   /proc/self/fd/N): the content is written to it as it is, a stream
//   through its open descriptor; what it points at is never replaced;
// - an existing file the process may write, in a directory that can't take
//   a new file: the content is written into the file itself, truncated
//   first, and synced.
// A target that can't be written: an empty name, a directory, a read-only
// file, a missing directory, a stream that is not open for writing.
enum class FileOutcome {
  kDone,
  kCantCreate,   // the target can't be created or replaced
  kWriteFailed,  // writing, moving or syncing the content failed
};

class ReplacementFile {
 public:
  ReplacementFile();
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool Create(const std::string& target);
  bool Write(const char* data, size_t size);
  FileOutcome Finish(const std::string& target);
  FileOutcome Publish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True when both names exist and name the same file, through links too.
bool SameFile(const std::string& a, const std::string& b);

// ---- Settings file -------------------------------------------------------------

// The value of `key` in `section` of the INI file `file`, or `default_value`
// when the file, the section or the key is missing. At most 2047 bytes.
std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& default_value);

// The values of `keys` in `section` of the INI file `file`, in the keys'
// order, each as ReadProfileString() gives it with an empty default. Where
// the system's profile reader is not used, the file is read once for all.
std::vector<std::string> ReadProfileStrings(const std::string& file, const std::string& section,
                                            const std::vector<std::string>& keys);

// ---- Locale ----------------------------------------------------------------------

// Opens the user's regional settings for GetLocaleItem. Called before the
// first GetLocaleItem. They stay apart from the process's locale, so nothing
// else the process runs (the embedded database engine included) formats
// numbers or dates by them; only the character set of text is the user's.
void InitLocale();

// Sets *text to the user's value of `item` (`index` for the names) and
// returns true, or returns false when the user's locale does not supply it.
bool GetLocaleItem(LocaleItem item, int index, std::string* text);

// ---- Library loading --------------------------------------------------------------

// The client library's file name, as it is looked up and as messages name it.
const char* ClientLibraryFileName();

// Loads the library by name through the system's normal search; null when it
// can't be loaded. The library stays loaded until the process ends.
void* LoadLibrary(const char* file_name);

// The address of the exported symbol `name`, or null.
void* LibrarySymbol(void* library, const char* name);

// Asked right after LibrarySymbol gave null: true when the system reports a
// missing entry point as an error of its own, with *message set to the
// EWin32Error text ("Win32-Fehler. Code: {code}." LF and the system's text
// for the code; Windows); false when the caller describes it (POSIX).
bool MissingSymbolError(std::string* message);

// ---- Process end and the signals that stop a run ---------------------------------

// Ends the process with `status` at once: no exit-time clean-up of the program
// or of any library it loaded runs. After an error the run leaves its
// connection, and perhaps a cursor, open on purpose; the client library's own
// shutdown at the process end would end them, and Firebird 3.0.11's crashes
// doing so over a network connection with a cursor still open.
[[noreturn]] void EndProcessAtOnce(int status);

// Interrupt, terminate, hang-up and quit stop a run at once: the program
// installs no handling of them, and undoes what the client library installs
// (Firebird's catches interrupt and terminate on its first attach, shuts
// itself down in a thread of its own and lets the run go on). The library's
// calls that may install handlers run with the signals held back:
//
//   HoldStopSignals();     // the first call notes their start-up handling
//   ... load the library, or attach ...
//   RestoreStopSignals();  // that handling again; a held-back signal acts now
//
// The start-up handling is each signal's default action unless the program
// was started with the signal ignored (nohup, a shell's background job): then
// it stays ignored. Held back is not put off: a call inside the hold can wait
// for good on a network that died, so while they are held a thread of the
// platform's takes each one that comes and lets it act with its start-up
// handling at once. A thread made inside the hold keeps them held back for
// its whole life, so that they always meet a thread that acts on them as the
// program means to.
void HoldStopSignals();
void RestoreStopSignals();

// ---- Code location ---------------------------------------------------------------------

struct CodeLocation {
  std::string module;  // file name of the module, without directory
  uint32_t offset;     // the address's distance from the module's start
};

// Where `address` lies: the module that holds it and the offset into it. For
// an address in no module, the program's own file name and the address.
CodeLocation LocateCode(const void* address);

}  // namespace platform

#endif  // QELT_PLATFORM_PLATFORM_H_

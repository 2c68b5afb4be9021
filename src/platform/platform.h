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

// ---- Environment ----------------------------------------------------------------

// The value of the environment variable `name`; empty when it is not set.
std::string EnvironmentVariable(const char* name);

// ---- Files -------------------------------------------------------------------

// True when something of exactly the name `name` exists and is no directory
// (a relative name starts at the current directory): a file whatever its time
// stamps, a pipe, a device. "*" and "?" are no wildcards but part of the
// name, so SQL text is never taken for a pattern of file names.
bool FindPlainFile(const std::string& name);

// Opens the existing file `name` for reading and appends its whole content,
// read to its end, to *content: a pipe or a terminal as well as a file, which
// may have grown since it was measured. Returns 0, or the error number of the
// failed open or read: 2 when there is no such file, 5 for a directory (as
// Windows refuses to open one). On Windows the open fails while another
// process has the file open for writing.
int ReadWholeFile(const std::string& name, std::string* content);

// ---- Result file --------------------------------------------------------------

// A file written the careful way. The content grows in a new file that no one
// sees (an unnamed one where the system has them, so a process killed at any
// moment leaves nothing behind; else one with a short temporary name,
// ".qelt-{process id}-{n}", that the destructor removes), and takes the
// target's place only when Publish() is called. Until then the target stays as
// it was. Create() first removes such names beside the target that a process
// no longer running left behind (killed between naming its file and putting
// it in place, or on a file system without unnamed files).
//
//   ReplacementFile f;
//   f.Create(target);            grows beside `target`, else in the temporary directory
//   f.Write(data, n) ...         appends
//   f.Examine(target, &facts);   what `target` is (may differ from Create's)
//   f.Prepare(road, target);     readies the road chosen from the facts
//   f.Publish();                 puts the content in place (after the commit)
//
// Every step returns a FileStatus: the step that failed and its error number,
// so a message can give the cause. Nothing is retried and a failed step
// leaves the target as it was, except Publish(), which is past the point of
// return: what it reports failed says what became of the target.
//
// Write() starts the write-back of finished stretches as it goes, so that the
// sync at the end has little left to wait for. Examine() changes nothing.
// Prepare() changes nothing anyone sees either; everything that can fail
// before the target is touched happens here, so that Publish() is left with
// the steps that can't be undone:
// - kReplace: the content moves to the target's directory when it grew
//   elsewhere (rename, or copy across file systems), gets the owner and access
//   rights of the file it replaces, and is synced. Publish() renames it over
//   the target (a symbolic link's file, not the link) and syncs the directory;
//   where the rename still fails because the target is a mount point or lies on
//   another file system, it writes the content into the target instead.
// - kInPlace: the room for the content is reserved in the existing target, so
//   the write after the commit can't run out of space; Publish() overwrites
//   the target from its start, cuts it to the content's size and syncs it. A
//   file system that can't reserve room refuses the road here.
// - kDirect: the FIFO or device is opened, or the stream's descriptor taken;
//   Publish() writes the content to it as it is.
enum class FileStep {
  kNone,           // no failure
  kCreate,         // starting the new file, or the target can't be created
  kWrite,          // writing the new file
  kExamine,        // finding out what the target is
  kMove,           // moving the content to the target's directory
  kReserve,        // reserving room in the target
  kSync,           // syncing the new file
  kRename,         // putting the new file in the target's place
  kSyncDirectory,  // syncing the directory after the rename
  kWriteTarget,    // writing the content into the target itself
};

struct FileStatus {
  FileStep step = FileStep::kNone;
  int error = 0;  // the run-time error number; 0 when there is none to give
  bool ok() const { return step == FileStep::kNone; }
};

enum class TargetKind {
  kMissing,        // no file of that name yet (a dangling link: none where it points)
  kRegular,        // an existing file, links followed
  kDirectory,      // a directory, or a name that is not a usable path
  kSpecial,        // a FIFO or a device
  kStream,         // an open stream the process was started with (/dev/stdout, /dev/fd/N)
  kForeignStream,  // a name for a descriptor the process opened itself, or no open one
  kLoop,           // symbolic links that never end
};

// What the target is, for choosing its road.
struct TargetFacts {
  TargetKind kind = TargetKind::kMissing;
  // The existing file, or the stream, may be written by the process.
  bool writable = false;
  // An existing file without any write permission at all.
  bool read_only = false;
  // The first bytes of an existing file, at most 32.
  std::string head;
  // Whether a new file can be made in the target's directory, and if not, why
  // (kRefusedByRights: no right to, or a read-only file system).
  enum class NewFile { kPossible, kRefusedByRights, kImpossible };
  NewFile new_file = NewFile::kPossible;
  int new_file_error = 0;
  // False when a new file can't be renamed over the existing one although the
  // directory takes new files: the target is a mount point of its own (a
  // bind-mounted file), or a sticky directory keeps it for its owner.
  bool rename_replaces = true;
};

enum class Road { kNone, kReplace, kInPlace, kDirect };

class ReplacementFile {
 public:
  ReplacementFile();
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  FileStatus Create(const std::string& target);
  FileStatus Write(const char* data, size_t size);
  FileStatus Examine(const std::string& target, TargetFacts* facts) const;
  FileStatus Prepare(Road road, const std::string& target);
  FileStatus Publish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True when both names exist and name the same file, through links too.
bool SameFile(const std::string& a, const std::string& b);

// True when `path` names a descriptor (/dev/stdout, /dev/fd/N, ...) that is
// not one the process was started with: a file the program or a library
// opened itself, or none at all. Such a path is never a result's target.
bool NamesForeignStream(const std::string& path);

// Notes which descriptors the process was started with: only those are
// streams a result may be written to. Makes standard input, output and error
// open on the null device when they were closed, so that no file opened later
// takes their numbers; StandardOutputKind() and ReadStandardInput() still
// report them as unavailable. Called first thing in the process.
void NoteInheritedDescriptors();

// ---- Spill file ------------------------------------------------------------------

// A temporary file for data that waits its turn outside memory: the record
// cache writes rows there that it can't keep in memory and reads them back
// in order. No other process sees it, and nothing of it outlives the process,
// however the process ends: on Linux it has no name (O_TMPFILE), or, on a
// file system that refuses unnamed files, a name that is removed as soon as
// the file is open; on Windows it is deleted when its handle closes, by the
// system at the process's end too. It lies in the temporary directory: TMPDIR,
// else /tmp (Windows: the system's temporary path, from TMP or TEMP).
//
//   SpillFile file;
//   int error = file.Create();
//   error = file.WriteAt(offset, data, size) ...   the caller keeps the offsets
//   error = file.ReadAt(offset, data, size) ...    reads back what was written
//   ~SpillFile()                                   closes, and so removes, it
//
// Each call returns 0, or the run-time error number of the failed step: 101
// for a full disk (a write that makes no progress counts as one), 100 for a
// read that meets the end of the file first. A failed write may have written
// part of its bytes; the caller writes there again. Calls come from one
// thread at a time.
class SpillFile {
 public:
  SpillFile();
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  int Create();
  int WriteAt(uint64_t offset, const char* data, size_t size);
  int ReadAt(uint64_t offset, char* data, size_t size);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// ---- Settings file -------------------------------------------------------------

// Sets *text to the text of the settings file `file`, read in one go, and
// returns 0; or returns the error number as ReadWholeFile() does (2: no such
// file). Others may go on writing the file meanwhile. On POSIX the text is
// the file's bytes. On Windows it is in the ANSI code page, as the system's
// profile call gives it: a file that starts with a UTF-16 byte-order mark,
// or with a UTF-8 one, is converted, the mark dropped; any other file's
// bytes are taken as they are.
int ReadSettingsText(const std::string& file, std::string* text);

// ---- Locale ----------------------------------------------------------------------

// Opens the user's regional settings for GetLocaleItem, in place of a named
// locale too. Called before the first GetLocaleItem. They stay apart from
// the process's locale, so nothing else the process runs (the embedded
// database engine included) formats numbers or dates by them; only the
// character set of text is the user's.
void InitLocale();

// Opens the locale `name` for GetLocaleItem in place of the user's: on POSIX
// a name such as "de_DE.UTF-8", on Windows one such as "de-DE". Returns
// false, and the earlier locale stays, when the system knows no locale of
// that name. Only the regional forms follow it; the character set of text
// stays the user's.
bool UseNamedLocale(const std::string& name);

// Sets *text to the value of `item` (`index` for the names) in the user's
// locale, or in the named one, and returns true; or returns false when the
// locale does not supply it.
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

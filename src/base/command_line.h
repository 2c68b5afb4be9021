// The program's arguments, taken from the command line.
//
// On Windows the process receives its command line as one string and splits
// it itself: SplitCommandLine. On POSIX the shell has split the line already
// and ArgumentsFromArgv takes its elements as they are. Both return the
// arguments after the program's own name, argument 1 first; an argument
// beyond the last is for the caller to take as the empty string.
// Neither function fails, and neither limits an argument's length: that is
// the run's to check.
#ifndef QELT_BASE_COMMAND_LINE_H_
#define QELT_BASE_COMMAND_LINE_H_

#include <string>
#include <vector>

// Splits a whole command line, the program's name first, by these rules:
// bytes 1 to 32 separate arguments (a run of them is one separation), bytes
// from 128 up are ordinary; where an argument would begin, a pair of double
// quotes is skipped like a separator, so "" gives no argument and the later
// ones move up; inside an argument a double quote opens a stretch that runs
// to the next double quote or to the end, in which separators belong to the
// argument; the quotes themselves are dropped and nothing escapes them (a
// backslash is ordinary). The line ends at its end or at a NUL byte, as the
// command line is a C string. An argument is never empty: a lone double
// quote at the very end gives no argument, like the empty pair.
std::vector<std::string> SplitCommandLine(const std::string& command_line);

// The arguments argv[1] to argv[argc - 1], every one of them. An empty
// element is an argument too: it is what an unset variable gives in a
// script, and the run must fail on it rather than take the next element in
// its place. Double quotes in an element are the user's own (the shell
// removed the quoting ones) and are kept.
std::vector<std::string> ArgumentsFromArgv(int argc, char** argv);

#endif  // QELT_BASE_COMMAND_LINE_H_

// Firebird's character sets of more than one byte per character, for the
// CHAR values the server delivers in them.
//
// The server gives a CHAR(n) column of such a set the room of n characters
// of the widest kind (n × 4 bytes for UTF8) and fills what its characters
// leave free with blanks, so "abc" in a UTF8 CHAR(10) arrives as 40 bytes.
// The value itself is n characters long, blanks included:
//
//   int width = BytesPerCharacter(id);                   id: the low byte of the sub-type
//   if (width > 1) n = length / width;                   the declared length in characters
//   size_t bytes = CharactersPrefix(data, length, n, id); "abc" and 7 blanks
//
// Nothing here fails. Bytes that are no valid character of the set count as
// characters of their own, so a prefix never runs past the data.
#ifndef QELT_DB_CHARACTER_SETS_H_
#define QELT_DB_CHARACTER_SETS_H_

#include <cstddef>

// The most bytes a character of the set `id` takes: 1 for the one-byte sets
// (NONE, OCTETS, ASCII, ISO8859_x, WINxxxx, DOSxxx, KOI8x, ...) and for any
// id not known.
int BytesPerCharacter(int id);

// The number of bytes of `data` (`size` bytes) that its first `characters`
// characters in the set `id` take; all `size` when it holds fewer.
size_t CharactersPrefix(const char* data, size_t size, size_t characters, int id);

#endif  // QELT_DB_CHARACTER_SETS_H_

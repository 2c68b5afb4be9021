// A binary blob's content as PostgreSQL's bytea hex form, for
// BinaryBlobs=Hex: the prefix \x, then two lowercase hex digits per byte
// ("\x00ff5c4e" for the bytes 0, 255 and \N). Every byte value passes, and
// the text holds nothing but the prefix's backslash that a reader could take
// for anything else.
//
//   out->append(kByteaHexPrefix);             once per value
//   end = WriteHexBytes(data, size, at);      for each piece of content
//
// WriteHexBytes() writes 2 * size digits at `at` and returns their end. The
// bytes may lie in the same buffer, as long as they start no earlier than
// 2 * size bytes past `at`: each byte is read before its digits are written,
// and no digit reaches a byte not yet read. So a piece can be read into the
// last third of room for its digits and turned into them in place. It
// can't fail.
#ifndef QELT_EXPORT_HEX_TEXT_H_
#define QELT_EXPORT_HEX_TEXT_H_

#include <cstddef>

inline constexpr char kByteaHexPrefix[] = "\\x";

char* WriteHexBytes(const char* data, size_t size, char* at);

#endif  // QELT_EXPORT_HEX_TEXT_H_

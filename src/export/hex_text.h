// A binary blob's content as PostgreSQL's bytea hex form, for
// BinaryBlobs=Hex: the prefix \x, then two lowercase hex digits per byte
// ("\x00ff5c4e" for the bytes 0, 255 and \N). Every byte value passes, and
// the text holds nothing but the prefix's backslash that a reader could take
// for anything else.
//
//   out->append(kByteaHexPrefix);             once per value
//   AppendHexBytes(data, size, out);          for each piece of content
//
// It appends to the caller's string, allocates nothing beyond its growth and
// can't fail.
#ifndef QELT_EXPORT_HEX_TEXT_H_
#define QELT_EXPORT_HEX_TEXT_H_

#include <cstddef>
#include <string>

inline constexpr char kByteaHexPrefix[] = "\\x";

void AppendHexBytes(const char* data, size_t size, std::string* out);

#endif  // QELT_EXPORT_HEX_TEXT_H_

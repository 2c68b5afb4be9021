// Reading a blob's whole content.
//
// ReadBlobContent() opens the blob by its identifier, asks for its total
// length, reads it in segments of at most 16384 bytes, handing each to
// `take` as it arrives, and closes it: the content is never held whole. A
// failure of the length query or of a segment read closes the blob (that
// close's own failure ignored) and raises the database error; a failure of
// the open, or of the close after a complete read, raises it directly. A
// blob that delivers less than its stated length (more empty segments than it
// has segments) is closed and raises EIBClientError "Blob ended after {n} of
// {total} bytes". The caller skips the all-zero identifier of a missing blob.
#ifndef QELT_DB_BLOB_H_
#define QELT_DB_BLOB_H_

#include <ibase.h>

#include <cstddef>
#include <functional>

class Database;
class Transaction;

void ReadBlobContent(Database* database, Transaction* transaction, ISC_QUAD id,
                     const std::function<void(const char* data, size_t size)>& take);

#endif  // QELT_DB_BLOB_H_

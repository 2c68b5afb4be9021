// Reading a blob's whole content.
//
// ReadBlobContent() opens the blob by its identifier, asks for its total
// length, reads it in segments of at most 16384 bytes, each straight into
// room the taker gives for it, and closes it: the content is never held
// whole. The taker is an object of the caller's, so reading a blob allocates
// nothing beyond what the taker does. A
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

class Database;
class Transaction;

// What takes a blob's segments: Room() gives room for up to `size` bytes,
// and Took() tells how many of them the segment filled (0 when it filled
// none or its read failed) before the next Room(). What either throws
// passes on as it is.
class BlobSegmentTaker {
 public:
  virtual char* Room(size_t size) = 0;
  virtual void Took(size_t size) = 0;

 protected:
  ~BlobSegmentTaker() = default;
};

void ReadBlobContent(Database* database, Transaction* transaction, ISC_QUAD id,
                     BlobSegmentTaker* taker);

#endif  // QELT_DB_BLOB_H_

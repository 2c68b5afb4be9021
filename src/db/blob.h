// Reading a blob's whole content.
//
// ReadBlobContent() opens the blob by its identifier, asks for its total
// length, reads it in segments of at most 16384 bytes, handing each to
// `taker` as it arrives, and closes it: the content is never held whole. The
// taker is an object of the caller's, so reading a blob allocates nothing. A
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

// What takes a blob's segments. What Take() throws passes on as it is.
class BlobSegmentTaker {
 public:
  virtual void Take(const char* data, size_t size) = 0;

 protected:
  ~BlobSegmentTaker() = default;
};

void ReadBlobContent(Database* database, Transaction* transaction, ISC_QUAD id,
                     BlobSegmentTaker* taker);

#endif  // QELT_DB_BLOB_H_

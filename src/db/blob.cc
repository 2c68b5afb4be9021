#include "db/blob.h"

#include <algorithm>

#include "db/client_library.h"
#include "db/database.h"
#include "db/ib_errors.h"

namespace {

constexpr unsigned short kMaxSegment = 16384;
constexpr short kInfoAnswerSize = 100;

// One number from a blob information answer; 0 when the answer lacks it.
size_t InfoNumber(decltype(&::isc_vax_integer) vax_integer, const char* answer, size_t size,
                  char wanted) {
  const char* const end = answer + size;
  for (const char* item = answer; end - item >= 3 && *item != isc_info_end;) {
    const auto length = static_cast<short>(vax_integer(item + 1, 2));
    if (length < 0 || end - item - 3 < length) break;
    if (*item == wanted) return static_cast<size_t>(vax_integer(item + 3, length));
    item += 3 + length;
  }
  return 0;
}

}  // namespace

void ReadBlobContent(Database* database, Transaction* transaction, ISC_QUAD id,
                     BlobSegmentTaker* taker) {
  const ClientCalls& c = ClientLibrary();
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  c.open_blob2(status, database->handle(), transaction->handle(), &blob, &id, 0, nullptr);
  CheckStatus(status);

  auto fail = [&](const ISC_STATUS* failure) {
    ISC_STATUS_ARRAY ignored;
    c.close_blob(ignored, &blob);
    RaiseDatabaseError(failure);
  };

  const char items[] = {isc_info_blob_num_segments, isc_info_blob_max_segment,
                        isc_info_blob_total_length, isc_info_blob_type};
  char answer[kInfoAnswerSize] = {};
  c.blob_info(status, &blob, sizeof items, items, sizeof answer, answer);
  if (status[1] > 0) fail(status);
  size_t total = InfoNumber(c.vax_integer, answer, sizeof answer, isc_info_blob_total_length);
  // A blob may hold empty segments, which read as nothing; there can't be
  // more of them than segments, so the loop never spins.
  size_t empty_reads_left =
      InfoNumber(c.vax_integer, answer, sizeof answer, isc_info_blob_num_segments);

  size_t done = 0;
  while (done < total) {
    auto ask = static_cast<unsigned short>(std::min<size_t>(kMaxSegment, total - done));
    unsigned short got = 0;
    c.get_segment(status, &blob, &got, ask, taker->Room(ask));
    // isc_segment: the segment was longer than the room asked for, and the
    // part delivered is good.
    if (status[1] > 0 && !StatusHolds(status, isc_segment)) {
      taker->Took(0);
      fail(status);
    }
    taker->Took(got);
    if (got == 0) {
      // More empty reads than the blob has segments: the rest of its stated
      // length is not coming, and a short value must not pass for a whole one.
      if (empty_reads_left == 0) {
        ISC_STATUS_ARRAY ignored;
        c.close_blob(ignored, &blob);
        throw EIBClientError("Blob ended after " + std::to_string(done) + " of " +
                             std::to_string(total) + " bytes");
      }
      --empty_reads_left;
      continue;
    }
    done += got;
  }

  c.close_blob(status, &blob);
  CheckStatus(status);
}

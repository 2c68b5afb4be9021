#include "export/result_road.h"

#include <cstdint>

#include "base/errors.h"

namespace {

using platform::FileStatus;
using platform::FileStep;
using platform::Road;
using platform::TargetFacts;
using platform::TargetKind;

// The header page's layout: the page type in byte 0, then after the 16-byte
// page header the page size and the on-disk structure version, both 16-bit
// little-endian. Firebird sets the version's top bit.
constexpr size_t kPageSizeOffset = 16;
constexpr size_t kOdsVersionOffset = 18;
constexpr unsigned char kHeaderPageType = 1;
constexpr unsigned kOdsMajorMask = 0x7FFF;
constexpr unsigned kMinOdsMajor = 8;
constexpr unsigned kMaxOdsMajor = 20;

unsigned Read16(std::string_view bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

Road Refuse(int error, FileStatus* refusal) {
  *refusal = {FileStep::kCreate, error};
  return Road::kNone;
}

}  // namespace

bool IsDatabaseHeader(std::string_view head) {
  if (head.size() < kOdsVersionOffset + 2) return false;
  if (static_cast<unsigned char>(head[0]) != kHeaderPageType) return false;
  const unsigned page_size = Read16(head, kPageSizeOffset);
  const unsigned ods_major = Read16(head, kOdsVersionOffset) & kOdsMajorMask;
  // 64 KiB reads as 0 in 16 bits.
  const bool known_page_size =
      page_size == 0 || (page_size >= 1024 && (page_size & (page_size - 1)) == 0);
  return known_page_size && ods_major >= kMinOdsMajor && ods_major <= kMaxOdsMajor;
}

Road ChooseRoad(const TargetFacts& facts, FileStatus* refusal) {
  *refusal = {};
  switch (facts.kind) {
    case TargetKind::kDirectory:
    case TargetKind::kForeignStream:
    case TargetKind::kLoop: return Refuse(0, refusal);
    case TargetKind::kStream:
      return facts.writable ? Road::kDirect : Refuse(io_error::kAccessDenied, refusal);
    case TargetKind::kSpecial: return Road::kDirect;
    case TargetKind::kMissing:
      if (facts.new_file != TargetFacts::NewFile::kPossible) {
        return Refuse(facts.new_file_error, refusal);
      }
      return Road::kReplace;
    case TargetKind::kRegular: break;
  }
  // Replacing a database with a few lines of text would destroy it, whoever's
  // it is.
  if (IsDatabaseHeader(facts.head)) return Refuse(0, refusal);
  // A read-only file is not replaced behind the user's back, not even for a
  // user whom the system would let write it.
  if (facts.read_only || !facts.writable) return Refuse(io_error::kAccessDenied, refusal);
  switch (facts.new_file) {
    case TargetFacts::NewFile::kPossible:
      return facts.rename_replaces ? Road::kReplace : Road::kInPlace;
    case TargetFacts::NewFile::kRefusedByRights:
      // A file made for the job in a directory the job can't write.
      return Road::kInPlace;
    case TargetFacts::NewFile::kImpossible: break;
  }
  return Refuse(facts.new_file_error, refusal);
}

/*
 * Keeps an XSQLDA and its variables' buffers in vectors of max_align_t, so every piece starts on
 * the strictest alignment. Resize() lays out the descriptor, AllocateBuffers() sizes one block
 * from the described variables, and PointAtBuffers() walks that block, giving each variable its
 * indicator and then its data.
 */
#include "db/descriptor.h"

#include <cstring>

namespace {

// Rounds up to whole units: with 16-byte max_align_t, 2 bytes take 1 unit and 17 bytes take 2.
size_t Units(size_t bytes) { return (bytes + sizeof(max_align_t) - 1) / sizeof(max_align_t); }

// The data bytes a variable of the described type takes.
size_t DataSize(const XSQLVAR& var) {
  size_t size = static_cast<size_t>(var.sqllen);
  // A VARCHAR's buffer holds a 2-byte length before its sqllen bytes.
  if ((var.sqltype & ~1) == SQL_VARYING) size += 2;
  return size == 0 ? 1 : size;
}

size_t VariableUnits(const XSQLVAR& var) { return Units(sizeof(ISC_SHORT)) + Units(DataSize(var)); }

}  // namespace

void Descriptor::Resize(int variables) {
  // Resizing drops the old buffers as well, so the variables must be described and
  // AllocateBuffers() called again.
  storage_.assign(Units(XSQLDA_LENGTH(variables)), max_align_t{});
  buffers_.clear();
  sqlda_ = reinterpret_cast<XSQLDA*>(storage_.data());
  sqlda_->version = SQLDA_VERSION1;
  sqlda_->sqln = static_cast<ISC_SHORT>(variables);
  sqlda_->sqld = 0;
}

void Descriptor::AllocateBuffers() {
  size_t total = 0;
  for (int i = 0; i < count(); ++i) total += VariableUnits((*this)[i]);
  buffers_.assign(total, max_align_t{});
  PointAtBuffers();
}

void Descriptor::PointAtBuffers() {
  max_align_t* base = buffers_.data();
  for (int i = 0; i < count(); ++i) {
    XSQLVAR& var = (*this)[i];
    // The null indicator first, then the data, each variable aligned.
    var.sqlind = reinterpret_cast<ISC_SHORT*>(base);
    var.sqldata = reinterpret_cast<ISC_SCHAR*>(base + Units(sizeof(ISC_SHORT)));
    // Must advance exactly as AllocateBuffers() summed, or the last variables would point past the
    // block.
    base += VariableUnits(var);
  }
}

void Descriptor::Clear() {
  storage_.clear();
  buffers_.clear();
  sqlda_ = nullptr;
}

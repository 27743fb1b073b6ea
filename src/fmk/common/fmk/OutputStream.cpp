/*
 * Both array writes funnel into the single-byte write that a subclass supplies.
 */
#include "fmk/OutputStream.h"

#include "fmk/GnoArray.h"

OutputStream::OutputStream() {}

OutputStream::~OutputStream() {}

void OutputStream::close() {}

std::int32_t OutputStream::write(signed char* buffer) { return write(buffer, 0, arrLen(buffer)); }

std::int32_t OutputStream::write(signed char* buffer, std::int32_t offset, std::int32_t count) {
    if (!buffer || offset < 0) return -1;
    std::int32_t end = arrLen(buffer);
    std::int32_t written = 0;
    for (std::int32_t i = offset; written < count && i < end; i++) {
        // A failure on the first byte gives 0; -1 is returned only for a null buffer or negative
        // offset.
        if (write(buffer[i]) == -1) break;
        written++;
    }
    return written;
}

void OutputStream::flush() {}

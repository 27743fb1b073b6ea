/*
 * Moves bytes into a fixed block and keeps its position and limit in order. Construct must come
 * first; until then capacity and limit are 0, so only empty copies fit. Writers advance the
 * position, and Flip then turns the written part into the part to read.
 */
#include "Osp/Base/ByteBuffer.h"

#include <cstring>
#include <new>

namespace Osp::Base {

result ByteBuffer::Construct(std::int32_t capacity) {
    if (bytes_) return E_INVALID_STATE;
    if (capacity < 0) return E_INVALID_ARG;
    bytes_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(capacity) + 1]());
    if (!bytes_) return E_OUT_OF_MEMORY;
    capacity_ = limit_ = capacity;
    position_ = 0;
    return E_SUCCESS;
}

result ByteBuffer::SetLimit(std::int32_t limit) {
    if (limit < 0 || limit > capacity_) return E_OUT_OF_RANGE;
    limit_ = limit;
    // Keeps the position from lying past the limit, which would make GetRemaining negative.
    if (position_ > limit_) position_ = limit_;
    return E_SUCCESS;
}

result ByteBuffer::SetPosition(std::int32_t position) {
    if (position < 0 || position > limit_) return E_OUT_OF_RANGE;
    position_ = position;
    return E_SUCCESS;
}

void ByteBuffer::Clear() {
    position_ = 0;
    limit_ = capacity_;
}

// After 5 bytes written into a block of 8, the limit is 5 and 5 bytes remain to be read.
void ByteBuffer::Flip() {
    limit_ = position_;
    position_ = 0;
}

result ByteBuffer::CopyFrom(ByteBuffer& source) {
    std::int32_t n = source.GetRemaining();
    // Source and target would be the same bytes and the position would advance twice.
    if (&source == this) return n == 0 ? E_SUCCESS : E_INVALID_ARG;
    if (n > GetRemaining()) return E_OVERFLOW;
    if (n > 0)
        std::memcpy(bytes_.get() + position_, source.bytes_.get() + source.position_, static_cast<std::size_t>(n));
    position_ += n;
    source.position_ += n;
    return E_SUCCESS;
}

result ByteBuffer::SetArray(const std::uint8_t* data, std::int32_t index, std::int32_t length) {
    if (!data || index < 0 || length < 0) return E_INVALID_ARG;
    if (length > GetRemaining()) return E_OVERFLOW;
    if (length > 0) std::memcpy(bytes_.get() + position_, data + index, static_cast<std::size_t>(length));
    position_ += length;
    return E_SUCCESS;
}

} // namespace Osp::Base

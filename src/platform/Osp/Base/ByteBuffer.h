#pragma once
// A fixed block of bytes with a position and a limit: 0 <= position <= limit <= capacity.
// Construct() allocates it zeroed with the limit at the capacity.

#include <cstdint>
#include <memory>

#include "Osp/Base/Result.h"

namespace Osp::Base {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Allocates capacity bytes (zeroed); E_INVALID_ARG for a negative capacity, E_INVALID_STATE when
    // constructed already.
    result Construct(std::int32_t capacity);

    std::int32_t GetCapacity() const { return capacity_; }
    std::int32_t GetLimit() const { return limit_; }
    std::int32_t GetPosition() const { return position_; }
    std::int32_t GetRemaining() const { return limit_ - position_; }
    // E_OUT_OF_RANGE outside 0 .. capacity; a position past the new limit moves to it.
    result SetLimit(std::int32_t limit);
    // E_OUT_OF_RANGE outside 0 .. limit.
    result SetPosition(std::int32_t position);
    // Position 0, limit at the capacity; the bytes stay.
    void Clear();
    // Limit at the position, position 0.
    void Flip();

    // Copies the source's remaining bytes to this buffer's position; both positions advance.
    // E_OVERFLOW (nothing copied) when they do not fit in this buffer's remaining room.
    result CopyFrom(ByteBuffer& source);
    // Copies length bytes from data[index ..] to the position, which advances. E_OVERFLOW when they
    // do not fit, E_INVALID_ARG for a null array or a negative index or length.
    result SetArray(const std::uint8_t* data, std::int32_t index, std::int32_t length);

    // The whole block (capacity bytes); null before Construct().
    std::uint8_t* GetPointer() { return bytes_.get(); }
    const std::uint8_t* GetPointer() const { return bytes_.get(); }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::int32_t capacity_ = 0;
    std::int32_t limit_ = 0;
    std::int32_t position_ = 0;
};

} // namespace Osp::Base

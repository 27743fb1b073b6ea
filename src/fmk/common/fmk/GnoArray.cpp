/*
 * Allocates and releases the counted arrays. The public allocators all end in allocArr, which
 * writes the count into the header, and the nested forms build their rows by calling the form one
 * level down. The header's multi-dimensional flag is what later lets deleteArrFunc release a whole
 * tree from its outer pointer. A file-wide allocation counter, shared by all these calls and not
 * locked, drives the failure on demand.
 */
#include "fmk/GnoArray.h"

#include <cstdlib>
#include <cstring>

namespace {
// The header word sits in the last four bytes of a 16-byte prefix, so the elements keep the
// alignment that malloc gives (pointers and doubles must not be misaligned).
constexpr std::size_t PREFIX = 16;

// The allocations asked for so far, and the number of the one to refuse (0: none).
std::int64_t allocCount = 0;
std::int64_t failAt = 0;

std::uint32_t* headerOf(const void* array) {
    return reinterpret_cast<std::uint32_t*>(const_cast<char*>(static_cast<const char*>(array)) - 4);
}
} // namespace

// Stored as an absolute number: with 7 allocations counted so far, n = 2 stores 9, so the next one
// succeeds and the one after it is refused.
void failArrAllocAt(std::int32_t n) { failAt = n > 0 ? allocCount + n : 0; }

std::int64_t arrAllocCount() { return allocCount; }

namespace {
void* allocArr(std::int32_t byteSize, std::int32_t elemSize, bool zeroed) {
    // The counter moves before the size checks, so rejected sizes count too. It is at least 1
    // here, so a disarmed failAt of 0 does not match.
    if (++allocCount == failAt) {
        failAt = 0;
        return nullptr;
    }
    if (byteSize < 0 || elemSize <= 0) return nullptr;
    std::int32_t count = byteSize / elemSize;
    // A larger count would run into the flag bits of the header word.
    if (count > ARR_MAX_LEN) return nullptr;
    std::size_t bytes = PREFIX + static_cast<std::size_t>(byteSize);
    char* block = static_cast<char*>(zeroed ? std::calloc(1, bytes) : std::malloc(bytes));
    if (!block) return nullptr;
    void* array = block + PREFIX;
    *headerOf(array) = static_cast<std::uint32_t>(count);
    return array;
}
} // namespace

void* newArrFunc(std::int32_t byteSize, std::int32_t elemSize, const char*, std::int32_t) {
    return allocArr(byteSize, elemSize, true);
}

void* newArrUninitFunc(std::int32_t byteSize, std::int32_t elemSize, const char*, std::int32_t) {
    return allocArr(byteSize, elemSize, false);
}

void* newArrFunc(std::int32_t outerBytes, std::int32_t innerBytes, std::int32_t elemSize, const char* file,
                 std::int32_t line) {
    // The outer size is given in units of 4 bytes per pointer whatever the real pointer size: 12
    // means 3 rows, which take 24 bytes where pointers have 8.
    void** outer = static_cast<void**>(
        newArrFunc(outerBytes / 4 * static_cast<std::int32_t>(sizeof(void*)), sizeof(void*), file, line));
    if (!outer) return nullptr;
    // Marked before the rows exist so that a failure halfway can hand the array to deleteArrFunc;
    // the rows not yet made are still null from the zeroed allocation and are skipped.
    markAsMultiDimensionalArray(outer);
    for (std::int32_t i = 0; i < arrLen(outer); i++) {
        outer[i] = newArrFunc(innerBytes, elemSize, file, line);
        if (!outer[i]) {
            deleteArrFunc(outer);
            return nullptr;
        }
    }
    return outer;
}

void* newArrFunc(std::int32_t outerBytes, std::int32_t middleBytes, std::int32_t innerBytes, std::int32_t elemSize,
                 const char* file, std::int32_t line) {
    void** outer = static_cast<void**>(
        newArrFunc(outerBytes / 4 * static_cast<std::int32_t>(sizeof(void*)), sizeof(void*), file, line));
    if (!outer) return nullptr;
    markAsMultiDimensionalArray(outer);
    for (std::int32_t i = 0; i < arrLen(outer); i++) {
        // Each element is itself a marked array of arrays, so one delete of the outer array
        // recurses through both lower levels.
        outer[i] = newArrFunc(middleBytes, innerBytes, elemSize, file, line);
        if (!outer[i]) {
            deleteArrFunc(outer);
            return nullptr;
        }
    }
    return outer;
}

void markAsMultiDimensionalArray(void* array) {
    if (array) *headerOf(array) |= ARR_MULTI_DIM;
}

void deleteArrFunc(void* array) {
    if (!array) return;
    if (*headerOf(array) & ARR_MULTI_DIM) {
        void** elements = static_cast<void**>(array);
        for (std::int32_t i = 0; i < arrLen(array); i++) deleteArrFunc(elements[i]);
    }
    // The pointer handed out lies PREFIX bytes into the block, and free needs the start of the
    // block.
    std::free(static_cast<char*>(array) - PREFIX);
}

std::int32_t arrLen(const void* array) { return array ? static_cast<std::int32_t>(*headerOf(array) & ARR_MAX_LEN) : 0; }

std::uint32_t arrHeader(const void* array) { return array ? *headerOf(array) : 0; }

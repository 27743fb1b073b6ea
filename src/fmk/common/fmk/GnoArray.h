#pragma once
// Plain arrays of the runtime library. Every array carries its element count in a hidden
// 32-bit header word placed immediately before its first element, so arrays travel as bare
// element pointers and anyone can ask for their length.
//
// Header word: bits 0-23 element count (at most 16,777,215), bit 24 set for an array of
// arrays (each element an owned array, released with the outer one), bits 25-31 zero.

#include <cstdint>
#include <cstring>
#include <memory>

constexpr std::int32_t ARR_MAX_LEN = 0xFFFFFF;
constexpr std::uint32_t ARR_MULTI_DIM = 1u << 24;

// Allocates byteSize bytes of zeroed elements (count = byteSize / elemSize) behind a header
// word. Returns null when the count does not fit the header or memory runs out.
void* newArrFunc(std::int32_t byteSize, std::int32_t elemSize, const char* file, std::int32_t line);
// The same with the elements left uninitialised, for arrays that are filled at once.
void* newArrUninitFunc(std::int32_t byteSize, std::int32_t elemSize, const char* file, std::int32_t line);
// Two levels: outerBytes / 4 pointers (marked as array of arrays), each a fresh array of
// innerBytes bytes of elements of elemSize.
void* newArrFunc(std::int32_t outerBytes, std::int32_t innerBytes, std::int32_t elemSize, const char* file,
                 std::int32_t line);
// Three levels, the same way.
void* newArrFunc(std::int32_t outerBytes, std::int32_t middleBytes, std::int32_t innerBytes, std::int32_t elemSize,
                 const char* file, std::int32_t line);

void markAsMultiDimensionalArray(void* array);
// Null is ignored; an array of arrays first releases its elements, in index order.
void deleteArrFunc(void* array);

// Failure on demand, for tests of what happens when memory runs out: after failArrAllocAt(n)
// with n >= 1 the n-th allocation from now (counting every array allocation, rows of
// arrays of arrays included) returns null, once; n <= 0 disarms it. arrAllocCount() counts every allocation
// asked for since the program started (successful or not).
void failArrAllocAt(std::int32_t n);
std::int64_t arrAllocCount();

// The element count from the header word; 0 for null.
std::int32_t arrLen(const void* array);
// The raw header word; 0 for null.
std::uint32_t arrHeader(const void* array);

// Holds an array of this kind and releases it (deleteArrFunc) with itself.
struct ArrDeleter {
    void operator()(void* array) const { deleteArrFunc(array); }
};
template <class T> using ArrPtr = std::unique_ptr<T, ArrDeleter>;

// Typed form: n elements of T, or null when n is negative, too large for the header or
// memory runs out.
template <class T>
inline T* newArr(std::int32_t n, const char* file = __builtin_FILE(), std::int32_t line = __builtin_LINE()) {
    if (n < 0 || n > ARR_MAX_LEN || static_cast<std::int64_t>(n) * sizeof(T) > INT32_MAX) return nullptr;
    return static_cast<T*>(newArrFunc(n * static_cast<std::int32_t>(sizeof(T)), sizeof(T), file, line));
}

// A new array of the n elements at from (which may be null when n is 0); null as for newArr.
template <class T>
inline T* newArrCopy(const T* from, std::int32_t n, const char* file = __builtin_FILE(),
                     std::int32_t line = __builtin_LINE()) {
    if (n < 0 || n > ARR_MAX_LEN || static_cast<std::int64_t>(n) * sizeof(T) > INT32_MAX) return nullptr;
    T* a = static_cast<T*>(newArrUninitFunc(n * static_cast<std::int32_t>(sizeof(T)), sizeof(T), file, line));
    if (a && n > 0) std::memcpy(a, from, static_cast<std::size_t>(n) * sizeof(T));
    return a;
}

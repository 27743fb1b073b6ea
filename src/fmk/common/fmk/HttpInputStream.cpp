/*
 * Answers with constants: nothing is available and both reads give -1, leaving the caller's buffer
 * untouched.
 */
#include "fmk/HttpInputStream.h"

HttpInputStream::HttpInputStream() {}

HttpInputStream::~HttpInputStream() {}

std::int32_t HttpInputStream::available() { return 0; }

std::int32_t HttpInputStream::read() { return -1; }

std::int32_t HttpInputStream::read(signed char*, std::int32_t, std::int32_t) { return -1; }

#pragma once
// Results of the platform's media calls: 0 is success, anything else a failure.

#include <cstdint>

namespace Osp::Base {

using result = std::int32_t;

constexpr result E_SUCCESS = 0;
constexpr result E_FAILURE = 1;
constexpr result E_INVALID_ARG = 2;
constexpr result E_INVALID_STATE = 3;
constexpr result E_OUT_OF_RANGE = 4;
constexpr result E_OVERFLOW = 5;
constexpr result E_OUT_OF_MEMORY = 6;
constexpr result E_FILE_NOT_FOUND = 7;
constexpr result E_UNSUPPORTED_FORMAT = 8;
constexpr result E_DEVICE_UNAVAILABLE = 9;
constexpr result E_UNSUPPORTED_OPERATION = 10;

} // namespace Osp::Base

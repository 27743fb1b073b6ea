/*
 * Hands the value straight to std::sqrt, so NaN gives NaN.
 */
#include "Osp/Base/Utility/Math.h"

#include <cmath>

namespace Osp::Base::Utility {

double Math::Sqrt(double value) { return std::sqrt(value); }

} // namespace Osp::Base::Utility

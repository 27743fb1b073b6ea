#pragma once

namespace Osp::Base::Utility {

class Math {
public:
    // The correctly rounded square root; NaN for negative values.
    static double Sqrt(double value);
};

} // namespace Osp::Base::Utility

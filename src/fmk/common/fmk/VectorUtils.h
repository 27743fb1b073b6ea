#pragma once

class Vector;

class VectorUtils {
public:
    // Adds every element of src to the end of dst, in order (shared, not copied).
    static void append(Vector* dst, Vector* src);

    static void static_ctor() {}
    static void static_dtor() {}
};

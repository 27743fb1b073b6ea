#pragma once
// A one-pass walk over a sequence of objects.

class GnoObject;

class Enumeration {
public:
    virtual bool hasMoreElements() = 0;
    virtual GnoObject* nextElement() = 0;
    virtual ~Enumeration() = default;
};

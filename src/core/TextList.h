#pragma once

#include <string>

namespace core {

// An indexed list of byte strings: the shape the channel table needs from
// whatever holds it (the hidden list box in the window, a vector in tests).
class TextList {
public:
    virtual ~TextList() = default;
    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    // Replaces entry `index`; an index equal to Count() appends.
    virtual void Put(int index, const std::string& text) = 0;
};

}  // namespace core

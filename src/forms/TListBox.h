#pragma once

#include "forms/TObject.h"

#include <string>
#include <utility>
#include <vector>

namespace forms {

// A list box whose item list is its whole use; it is never shown.
class TListBox : public TObject {
public:
    class TItems {
    public:
        int Count() const { return static_cast<int>(items_.size()); }
        // Throws EListError at or beyond the count.
        std::string Get(int index) const;
        // Replaces an item; an index equal to the count appends.
        void Put(int index, const std::string& text);
        // All the items at once, as the channel file holds them.
        const std::vector<std::string>& Strings() const { return items_; }
        void Assign(std::vector<std::string> items) { items_ = std::move(items); }

    private:
        std::vector<std::string> items_;
    };

    explicit TListBox(int itemCount);
    TItems Items;
};

}  // namespace forms

#pragma once

#include "core/TextList.h"
#include "forms/TObject.h"

#include <string>
#include <vector>

namespace forms {

// A list box whose item list is its whole use; it is never shown.
class TListBox : public TObject {
public:
    class TItems : public core::TextList {
    public:
        int Count() const override { return static_cast<int>(items_.size()); }
        // Throws EListError at or beyond the count.
        std::string Get(int index) const override;
        // Replaces an item; an index equal to the count appends.
        void Put(int index, const std::string& text) override;

    private:
        std::vector<std::string> items_;
    };

    explicit TListBox(int itemCount);
    TItems Items;
};

}  // namespace forms

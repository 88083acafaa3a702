/*
 * Keeps a list of strings without gaps, growing only at its end; the constructor fills it with
 * empty items by appending.
 */
#include "forms/TListBox.h"

#include "forms/Exceptions.h"

namespace forms {

TListBox::TListBox(int itemCount)
{
    for (int i = 0; i < itemCount; ++i) Items.Put(i, "");
}

std::string TListBox::TItems::Get(int index) const
{
    if (index < 0 || index >= Count()) throw EListError(index);
    return items_[static_cast<std::size_t>(index)];
}

void TListBox::TItems::Put(int index, const std::string& text)
{
    // With three items, Put(3) appends, while Put(4) and Put(-1) throw.
    if (index == Count())
        items_.push_back(text);
    else if (index < 0 || index > Count())
        throw EListError(index);
    else
        items_[static_cast<std::size_t>(index)] = text;
}

}  // namespace forms

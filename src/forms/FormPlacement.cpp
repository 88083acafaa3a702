/*
 * Carries bounds between a form and the placement types, through the form's own setters and
 * getters.
 */
#include "forms/FormPlacement.h"

#include "forms/TForm.h"

namespace forms {

void ApplyPlacement(TForm& form, const core::PlacementFile& file)
{
    if (file.Width) form.SetWidth(*file.Width);
    if (file.Height) form.SetHeight(*file.Height);
    if (file.Left) form.SetLeft(*file.Left);
    if (file.Top) form.SetTop(*file.Top);
}

core::ScreenRect PlacementOf(const TForm& form)
{
    // Filled by position: left and top come before the sizes.
    return {form.GetLeft(), form.GetTop(), form.GetWidth(), form.GetHeight()};
}

}  // namespace forms

#pragma once

#include "core/Placement.h"

namespace forms {

class TForm;

// Gives `form` the bounds `file` supplies, in the order the design sets
// them: Width, Height, Left, Top. A size that changes lays the form out at
// once; a bound the file does not supply keeps the form's.
void ApplyPlacement(TForm& form, const core::PlacementFile& file);

// The form's outer bounds, as the placement file keeps them.
core::ScreenRect PlacementOf(const TForm& form);

}  // namespace forms

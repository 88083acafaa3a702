#include "forms/WaylandAgreement.h"

#include <tuple>

namespace forms {

WindowAgreement::Size WaylandAgreement::ClientSizeOf(const GdkEventConfigure*) const
{
    // The window's surface holds the frame the toolkit draws itself (its
    // shadow and title bar); the size the toolkit gives without it is the
    // one it takes back in a resize.
    int width = 0, height = 0;
    window_.get_size(width, height);
    return {width, height};
}

void WaylandAgreement::SettleBounds()
{
    // A maximised rectangle would pair the screen's size with a position the
    // window never had: the size from before is kept, as a full screen's is.
    if (SizedByWindowSystem()) std::tie(bounds_.Width, bounds_.Height) = OuterSize(normalSize_);
}

}  // namespace forms

#include "forms/SizeRequests.h"

namespace forms {

void SizeRequests::Asked(Size size)
{
    superseded_ = requested_ ? *requested_ : reported_;
    requested_ = size;
}

bool SizeRequests::Reported(Size size)
{
    reported_ = size;
    if (!requested_) return true;
    if (size != *requested_ && size == superseded_) return false;  // sent before the request was handled
    requested_.reset();
    return true;
}

}  // namespace forms

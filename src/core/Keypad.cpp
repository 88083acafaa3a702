/*
 * Formats a channel number padded with zeros: 7 becomes "07".
 */
#include "core/Keypad.h"

#include <cstdio>

namespace core {

std::string ChannelDisplayText(int channel)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", channel);
    return text;
}

}  // namespace core

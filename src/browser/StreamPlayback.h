#pragma once

namespace browser {

// Lets the engine's own player play HLS and DASH streams, which WebKitGTK
// leaves off unless asked (since 2.38.4): its documented switches,
// WEBKIT_GST_ENABLE_HLS_SUPPORT and WEBKIT_GST_ENABLE_DASH_SUPPORT, set in
// this process's environment, which each web process inherits when it
// starts. Called before the first web process is started; a value the user
// set already stands.
void EnableStreamPlayback();

}  // namespace browser

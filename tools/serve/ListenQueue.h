#pragma once

namespace tessivar {

// Connections that may wait to be accepted. The HTTP library listens with a
// queue of 5, soon full when a window starts a few dozen workers at once; each
// connection beyond it waits a second for the client's retry.
inline constexpr int kListenQueue = 128;

// Listens again, with kListenQueue, on this process's listening socket for
// `port` (the library does not hand out its socket).
void WidenListenQueue(int port);

}  // namespace tessivar

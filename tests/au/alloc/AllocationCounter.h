#pragma once
// Counts the calls into the allocator (allocations and releases, through operator new and delete
// or the malloc family) made on the thread that opened a counting window. This executable replaces
// the global allocator with one that forwards to the system's and counts only while a window is
// open, so the rest of a test allocates as usual.

namespace alloccount
{

// [any-thread] Opens the calling thread's window at zero.
void Begin();
// [any-thread] Closes the window; returns the calls made in it.
int End();

}  // namespace alloccount

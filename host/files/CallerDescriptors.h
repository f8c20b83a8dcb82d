#pragma once
// The descriptors the caller started this process with. A path naming a descriptor (/dev/fd/N,
// /dev/stdout: OwnDescriptor.h) means one of these, as the shell that opened it meant; never a
// descriptor this process opened itself, which a number alone cannot tell apart from the caller's.

namespace host::files
{

// [main-thread] First thing in main, before the process opens anything of its own: records the
// descriptors open now as the caller's, then opens /dev/null on each standard stream the caller
// closed (`2>&-`), so that no file the process opens later takes that number and has messages
// printed into it. False with errno set when /dev/null cannot be opened.
bool TakeCallerDescriptors();

// [main-thread] Whether fd was open when TakeCallerDescriptors last ran, and not one it opened.
bool IsCallerDescriptor(int fd);

}  // namespace host::files

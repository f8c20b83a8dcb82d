#pragma once
// A file's extended attributes (user.*, its ACL as system.posix_acl_access, ...) passed to the new
// file that replaces it, as `cp -a` passes them: a user the ACL let write the file still may. Only
// the attributes this process can list pass: the kernel lists trusted.* only to CAP_SYS_ADMIN.

namespace host::files
{

// [main-thread] Gives the file `to` exactly the extended attributes of `from` (those `to` has
// that `from` lacks, such as an ACL inherited from the folder, are removed); false with errno set
// when one cannot be read, set or removed (EPERM for one this process may not set).
bool CopyExtendedAttributes(int from, int to);

}  // namespace host::files

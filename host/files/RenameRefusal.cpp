#include "RenameRefusal.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace host::files
{

namespace
{
bool HasEffectiveCapability(int capability)
{
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0)
    return false;
  return (data[capability / 32].effective & (uint32_t{1} << (capability % 32))) != 0;
}

// The inode flags chattr sets; 0 where the file system keeps none (or the descriptor is O_PATH).
int InodeFlags(int fd)
{
  int flags = 0;
  return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? flags : 0;
}

constexpr int kKeepsNames = FS_APPEND_FL | FS_IMMUTABLE_FL;

// The kernel's rule for removing a name from a sticky folder.
bool StickyFolderRefuses(const struct stat& file, const struct stat& folder)
{
  const uid_t user = ::geteuid();
  return (folder.st_mode & S_ISVTX) && file.st_uid != user && folder.st_uid != user &&
         !HasEffectiveCapability(CAP_FOWNER);
}

// A file mounted over its name, on this file system or another: a rename cannot move it away.
bool IsMountPoint(int file, const struct stat& info, const struct stat& folderInfo, int folder)
{
  if (info.st_dev != folderInfo.st_dev)
    return true;
  struct statx fileStatus = {}, folderStatus = {};
  if (::statx(file, "", AT_EMPTY_PATH, STATX_MNT_ID, &fileStatus) != 0)
    return false;
  if ((fileStatus.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
      (fileStatus.stx_attributes & STATX_ATTR_MOUNT_ROOT))
    return true;
  return ::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &folderStatus) == 0 &&
         (fileStatus.stx_mask & folderStatus.stx_mask & STATX_MNT_ID) &&
         fileStatus.stx_mnt_id != folderStatus.stx_mnt_id;
}
}  // namespace

bool RenameCannotReplace(int file, const struct stat& info, int folder)
{
  struct stat folderInfo = {};
  if (::fstat(folder, &folderInfo) != 0)
    return false;  // the rename then says why, as before
  return StickyFolderRefuses(info, folderInfo) || IsMountPoint(file, info, folderInfo, folder) ||
         (InodeFlags(file) & kKeepsNames) || FolderKeepsEveryName(folder);
}

bool FolderKeepsEveryName(int folder) { return (InodeFlags(folder) & kKeepsNames) != 0; }

}  // namespace host::files

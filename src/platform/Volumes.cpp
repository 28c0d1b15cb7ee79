/*
 * Lists the mounted file systems as volumes and finds the one that holds /usr. Both answers start
 * from a fresh read of the mount table, so nothing is remembered between calls. For a listing,
 * each mount is matched to a block device, sysfs tells whether that disk is removable, and the
 * kind follows from this and the type name. A table that cannot be read gives an empty list and
 * "/" as the system root.
 */
#include "platform/Volumes.h"

#include <libmount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace platform {
namespace {

// Compared whole, not by prefix, so a FUSE file system needs its "fuse." form in the list as well.
constexpr std::array<std::string_view, 19> kNetworkTypes = {
    "nfs",    "nfs4", "cifs",      "smb3",        "smbfs",          "sshfs", "fuse.sshfs",
    "9p",     "ceph", "fuse.ceph", "glusterfs",   "fuse.glusterfs", "afs",   "ncpfs",
    "lustre", "coda", "davfs",     "fuse.davfs2", "fuse.curlftpfs"};

struct TableReleaser {
  void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IteratorReleaser {
  void operator()(libmnt_iter* iterator) const { mnt_free_iter(iterator); }
};

struct Mount {
  std::string target;
  std::string fsType;
  std::string source;
  dev_t devno = 0;
};

// The mount table in its own order: a later mount on the same point hides an earlier one.
std::vector<Mount> ReadMountTable() {
  std::vector<Mount> mounts;
  std::unique_ptr<libmnt_table, TableReleaser> table(
      mnt_new_table_from_file("/proc/self/mountinfo"));
  if (!table) return mounts;
  std::unique_ptr<libmnt_iter, IteratorReleaser> iterator(mnt_new_iter(MNT_ITER_FORWARD));
  if (!iterator) return mounts;
  libmnt_fs* fs = nullptr;
  while (mnt_table_next_fs(table.get(), iterator.get(), &fs) == 0) {
    const char* target = mnt_fs_get_target(fs);
    if (target == nullptr) continue;
    const char* fsType = mnt_fs_get_fstype(fs);
    const char* source = mnt_fs_get_source(fs);
    // The strings belong to the table, which is released on return, so they are copied here; a
    // missing type or source becomes an empty string.
    mounts.push_back({target, fsType ? fsType : "", source ? source : "", mnt_fs_get_devno(fs)});
  }
  return mounts;
}

// The block device under a mount, when it has one.
std::optional<dev_t> BlockDevice(const Mount& mount) {
  struct stat device {};
  // The source node is tried first because some file systems, btrfs among them, show an anonymous
  // number in the mount table. st_rdev is the device the node stands for, not the one the node is
  // stored on.
  if (!mount.source.empty() && mount.source.front() == '/' &&
      ::stat(mount.source.c_str(), &device) == 0 && S_ISBLK(device.st_mode))
    return device.st_rdev;
  // Otherwise the mount's own number counts if sysfs knows it as a block device: major 8, minor 1
  // is looked up as /sys/dev/block/8:1.
  std::error_code error;
  if (std::filesystem::exists("/sys/dev/block/" + std::to_string(major(mount.devno)) + ":" +
                                  std::to_string(minor(mount.devno)),
                              error))
    return mount.devno;
  return std::nullopt;
}

// sysfs marks removable media on the whole disk, not on its partitions.
bool IsRemovable(dev_t device) {
  std::error_code error;
  std::filesystem::path node = std::filesystem::canonical(
      "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)),
      error);
  if (error) return false;
  // The resolved path of a partition lies inside its disk's folder, as in .../sda/sda1, so one
  // step up reaches the disk.
  if (std::filesystem::exists(node / "partition", error)) node = node.parent_path();
  std::ifstream removable(node / "removable");
  // Stays '0' when the file cannot be read, so such a disk counts as not removable.
  char flag = '0';
  removable >> flag;
  return flag == '1';
}

std::optional<std::uint64_t> FreeBytes(const std::string& mountPoint) {
  struct statvfs info {};
  if (::statvfs(mountPoint.c_str(), &info) != 0) return std::nullopt;
  // Widened before multiplying so that the product is 64-bit; 1000 free blocks of 4096 bytes give
  // 4096000. f_bfree includes the blocks reserved for privileged users.
  return static_cast<std::uint64_t>(info.f_bfree) * info.f_frsize;
}

std::string AsRoot(const std::string& mountPoint) {
  return mountPoint.ends_with('/') ? mountPoint : mountPoint + "/";
}

// The slash test keeps "/mnt/a" from holding "/mnt/ab", while "/mnt/a/b" passes.
bool Holds(const std::string& mountPoint, const std::string& path) {
  return mountPoint == "/" || path == mountPoint ||
         (path.starts_with(mountPoint) && path[mountPoint.size()] == '/');
}

}  // namespace

// The type name decides before the device does: a disc in a removable drive is Optical, and a
// network type is Network whatever the flags say.
VolumeKind ClassifyMount(std::string_view fsType, bool onBlockDevice, bool removableDevice) {
  if (fsType == "tmpfs" || fsType == "ramfs") return VolumeKind::Ram;
  for (std::string_view network : kNetworkTypes)
    if (fsType == network) return VolumeKind::Network;
  if (fsType == "iso9660" || fsType == "udf") return VolumeKind::Optical;
  if (!onBlockDevice) return VolumeKind::Other;
  return removableDevice ? VolumeKind::Removable : VolumeKind::Fixed;
}

std::vector<Volume> MountedVolumes::List() const {
  std::map<std::string, Mount> visible;  // by mount point, so in its order
  for (Mount& mount : ReadMountTable()) visible[mount.target] = std::move(mount);

  std::vector<Volume> volumes;
  for (const auto& [mountPoint, mount] : visible) {
    std::optional<dev_t> device = BlockDevice(mount);
    Volume volume;
    volume.root = AsRoot(mountPoint);
    volume.kind = ClassifyMount(mount.fsType, device.has_value(), device && IsRemovable(*device));
    if (volume.kind != VolumeKind::Network) volume.freeBytes = FreeBytes(mountPoint);
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

std::string MountedVolumes::SystemVolumeRoot() const {
  std::error_code error;
  std::string system = std::filesystem::canonical("/usr", error).string();
  if (error) system = "/usr";
  std::string best = "/";
  // The longest holding mount point wins: with "/" and "/usr" both mounted, "/usr" is the answer.
  for (const Mount& mount : ReadMountTable())
    if (Holds(mount.target, system) && mount.target.size() >= best.size()) best = mount.target;
  return AsRoot(best);
}

}  // namespace platform

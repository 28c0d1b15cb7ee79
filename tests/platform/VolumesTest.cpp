/*
 * Checks how mounts are sorted into kinds, first with a fixed table and then against the volumes
 * of the machine running the test. The second part can rely only on what holds for any machine it
 * supports, such as order, uniqueness and the presence of "/".
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Volumes.h"

namespace tessivar {

using platform::ClassifyMount;
using platform::VolumeKind;

namespace {

// Optical types stay optical whatever the removable flag says: iso9660 has it set, udf does not.
// The two fuse types land in different kinds, so the part before the dot cannot decide alone.
TEST(Volumes, MountsAreClassifiedByTypeAndDevice) {
  struct Case {
    const char* fsType;
    bool onBlockDevice;
    bool removable;
    VolumeKind expected;
  };
  const Case cases[] = {
      {"ext4", true, false, VolumeKind::Fixed},
      {"xfs", true, false, VolumeKind::Fixed},
      {"btrfs", true, false, VolumeKind::Fixed},
      {"vfat", true, true, VolumeKind::Removable},
      {"exfat", true, true, VolumeKind::Removable},
      {"nfs", false, false, VolumeKind::Network},
      {"nfs4", false, false, VolumeKind::Network},
      {"cifs", false, false, VolumeKind::Network},
      {"smb3", false, false, VolumeKind::Network},
      {"fuse.sshfs", false, false, VolumeKind::Network},
      {"9p", false, false, VolumeKind::Network},
      {"ceph", false, false, VolumeKind::Network},
      {"iso9660", true, true, VolumeKind::Optical},
      {"udf", true, false, VolumeKind::Optical},
      {"tmpfs", false, false, VolumeKind::Ram},
      {"ramfs", false, false, VolumeKind::Ram},
      {"overlay", false, false, VolumeKind::Other},
      {"proc", false, false, VolumeKind::Other},
      {"fuse.portal", false, false, VolumeKind::Other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyMount(c.fsType, c.onBlockDevice, c.removable), c.expected) << c.fsType;
}

TEST(Volumes, TheMachinesVolumesComeInOrderOfMountPointWithTheSystemVolumeAmongThem) {
  platform::MountedVolumes machine;
  std::vector<platform::Volume> volumes = machine.List();
  ASSERT_FALSE(volumes.empty());
  std::vector<std::string> mountPoints;
  for (const platform::Volume& volume : volumes) {
    ASSERT_TRUE(volume.root.ends_with('/')) << volume.root;
    // Order is judged without the closing slash, because the slash changes it: "/a" sorts before
    // "/a-b", but "/a/" sorts after "/a-b/", as '-' comes before '/'. The root is kept whole, or
    // it would become empty.
    mountPoints.push_back(volume.root == "/" ? "/" : volume.root.substr(0, volume.root.size() - 1));
  }
  EXPECT_TRUE(std::is_sorted(mountPoints.begin(), mountPoints.end()));
  // In a sorted list equal entries are neighbours, so finding no equal pair means no mount point
  // is listed twice.
  EXPECT_EQ(std::adjacent_find(mountPoints.begin(), mountPoints.end()), mountPoints.end());

  const std::string system = machine.SystemVolumeRoot();
  const bool listed = std::any_of(volumes.begin(), volumes.end(),
                                  [&](const platform::Volume& v) { return v.root == system; });
  EXPECT_TRUE(listed || system == "/") << system;
  auto root = std::find_if(volumes.begin(), volumes.end(),
                           [](const platform::Volume& v) { return v.root == "/"; });
  // Must stop the test here, since the next line dereferences the iterator.
  ASSERT_NE(root, volumes.end());
  EXPECT_TRUE(root->freeBytes.has_value());
}

}  // namespace

}  // namespace tessivar

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class VolumeKind { Fixed, Removable, Network, Optical, Ram, Other };

struct Volume {
  std::string root;  // mount point, ending with "/"
  VolumeKind kind = VolumeKind::Other;
  std::optional<std::uint64_t> freeBytes;  // all free bytes; empty when unreadable
};

// Where the cache-folder choice gets its volumes from; tests provide fakes.
class VolumeSource {
 public:
  virtual ~VolumeSource() = default;
  // Mounted volumes in order of mount point.
  virtual std::vector<Volume> List() const = 0;
  // Root of the volume that holds the system ("/usr"), ending with "/".
  virtual std::string SystemVolumeRoot() const = 0;
};

// The kind of a mounted file system of type `fsType` (as the mount table
// names it), on a block device or not, and on a removable one or not.
VolumeKind ClassifyMount(std::string_view fsType, bool onBlockDevice, bool removableDevice);

// The machine's mounted volumes, read from the mount table with libmount. A
// mount point mounted over another counts once. Free space is read for every
// volume but network ones, whose server may not answer.
class MountedVolumes : public VolumeSource {
 public:
  std::vector<Volume> List() const override;
  std::string SystemVolumeRoot() const override;
};

}  // namespace platform

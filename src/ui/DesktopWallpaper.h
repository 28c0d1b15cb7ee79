#pragma once

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

// Making a picture the desktop's wallpaper: which desktop runs, the commands
// it takes, and the copy of the picture the desktop is pointed at. No window
// code, so each step can be tried alone.

// The desktops whose wallpaper we know how to set. Gnome stands for every
// desktop that reads GNOME's background settings (Unity, Budgie, Pantheon).
enum class Desktop { Unknown, Gnome, Cinnamon, Mate, Kde, Xfce, Lxqt, Lxde };

// The desktop of this session from XDG_CURRENT_DESKTOP (a colon-separated
// list; the first name we know wins, in any case) and, when that names none
// we know, from DESKTOP_SESSION (which some systems set to a session file's
// path).
Desktop DetectDesktop(const QString& currentDesktop, const QString& session);

// One program to run, with its arguments exactly as they are passed: there
// is no shell between.
struct WallpaperCommand {
  std::string program;
  std::vector<std::string> arguments;
  // Whether the wallpaper counts as not set when this command fails.
  bool required = true;

  bool operator==(const WallpaperCommand&) const = default;
};

// Runs a program (looked up on PATH) and answers what it wrote to its
// standard output; nothing when it cannot start, ends with another exit code
// than 0 or is still running after `limit` (it is killed then).
std::optional<QString> ReadCommandOutput(
    const std::string& program, const std::vector<std::string>& arguments,
    std::chrono::milliseconds limit = std::chrono::seconds(10));

using CommandOutputReader = std::function<std::optional<QString>(
    const std::string& program, const std::vector<std::string>& arguments)>;

// The commands, in order, that make the picture at `picturePath` the
// wallpaper of `desktop`. Xfce keeps one picture per monitor and workspace:
// they are listed through `readOutput`. A desktop not recognised gets the
// generic X11 setter when it is on PATH and the session is not Wayland (where
// it would succeed without showing anything). Empty when no way is known.
std::vector<WallpaperCommand> WallpaperCommands(Desktop desktop, const QString& picturePath,
                                                const CommandOutputReader& readOutput);

// Where the wallpaper copies are kept: the program's data folder, so a
// portable copy keeps them beside itself and an installed one in the user's
// data folder ($XDG_DATA_HOME/tessivar).
QString WallpaperFolder();

// Writes the shown picture into `folder` (made when missing) as a new file
// "wallpaper-<millis>.<format>": a name never used before, because some
// desktops do not reload a changed file under a name they already show.
// The bytes of `sourceFile` are copied when it still reads as a picture of
// the shown size stored upright (no loss of quality); otherwise `shown` is
// saved as PNG, so a picture stored turned or mirrored is written upright.
// Written whole or not at all. Answers the copy's path, "" on failure.
QString KeepWallpaperCopy(const QString& folder, const QString& sourceFile, const QImage& shown,
                          std::int64_t millis);

// Removes the wallpaper copies in `folder` other than `kept`.
void RemoveEarlierWallpaperCopies(const QString& folder, const QString& kept);

}  // namespace tessivar

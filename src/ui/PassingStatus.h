#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tessivar {

// A status text that stands only while it is news (the failed-downloads
// message): it goes when a picture of its category arrives, when another
// category or block is chosen, or after one rotation period, and the bar then
// gets back what it held before. A text put in the bar since is left alone.
class PassingStatus {
 public:
  // `text` went into the bar at `now` in place of `replaced`.
  void Shown(const QString& text, const QString& replaced, std::uint32_t now);
  // The text goes now: what the bar should hold instead, or nothing when the
  // bar (holding `inBar`) no longer shows it.
  std::optional<QString> End(const QString& inBar);
  // As End, once the text has stood a whole rotation period by `now`.
  std::optional<QString> EndIfDue(const QString& inBar, std::uint32_t now);

 private:
  struct Standing {
    QString text;
    QString replaced;
    std::uint32_t since = 0;
  };
  std::optional<Standing> FStanding;
};

}  // namespace tessivar

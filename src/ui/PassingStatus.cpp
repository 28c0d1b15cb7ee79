#include "ui/PassingStatus.h"

#include "ui/StatusRotation.h"

namespace tessivar {

void PassingStatus::Shown(const QString& text, const QString& replaced, std::uint32_t now) {
  // Shown again over itself, it still gives back what stood before the first.
  const QString before = FStanding && replaced == FStanding->text ? FStanding->replaced : replaced;
  FStanding = Standing{text, before, now};
}

std::optional<QString> PassingStatus::End(const QString& inBar) {
  if (!FStanding) return std::nullopt;
  const Standing ended = *FStanding;
  FStanding.reset();
  if (inBar != ended.text) return std::nullopt;
  return ended.replaced;
}

std::optional<QString> PassingStatus::EndIfDue(const QString& inBar, std::uint32_t now) {
  // Ticks compared by unsigned difference, as the rotation does.
  if (!FStanding || static_cast<std::uint32_t>(now - FStanding->since) <= StatusRotation::kPeriodMs)
    return std::nullopt;
  return End(inBar);
}

}  // namespace tessivar

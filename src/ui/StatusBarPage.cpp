#include "ui/StatusBarPage.h"

#include <QCoreApplication>

#include <utility>

#include "scene/TvxText.h"
#include "ui/NarrowText.h"
#include "ui/OfflineStatus.h"

namespace tessivar {

namespace {

constexpr char kDownloadsFailed[] =
    QT_TRANSLATE_NOOP("StatusBarPage", "图片下载失败，请检查网络后重试");

QString Translated(const char* text) {
  return QCoreApplication::translate("StatusBarPage", text);
}

}  // namespace

StatusBarPage::StatusBarPage(TvxText& statusText, TickSource ticks)
    : StatusText(&statusText), FTicks(std::move(ticks)) {}

QString StatusBarPage::Text() const {
  return StatusText->Text();
}

void StatusBarPage::StartRotation() {
  FStatusRotation.Start(FTicks());
}

void StatusBarPage::Tick() {
  const std::uint32_t now = FTicks();
  FStatusRotation.Start(now);
  Restore(FPassingStatus.EndIfDue(StatusText->Text(), now));
  if (FStatusTexts.empty()) return;
  if (const auto position = FStatusRotation.Next(now, FStatusTexts.size())) {
    StatusText->SetText(Wide(FStatusTexts[*position]));
  }
}

void StatusBarPage::AppendStatusTexts(const std::vector<std::string>& texts) {
  FStatusTexts.insert(FStatusTexts.end(), texts.begin(), texts.end());
}

void StatusBarPage::ShowStatusOutOfTurn(const QString& text) {
  StatusText->SetText(text);
  // The rotating texts, if any, come back after one full period.
  FStatusRotation.Hold(FTicks());
}

void StatusBarPage::ShowNews(const std::string& text) {
  // Users would miss news that only reaches the state file: it shows once,
  // for one period of the status texts.
  if (!text.empty()) ShowStatusOutOfTurn(Wide(text));
}

void StatusBarPage::ShowDownloadsFailed() {
  ShowPassing(FPassingStatus, Translated(kDownloadsFailed));
}

void StatusBarPage::EndPassingStatus() {
  Restore(FPassingStatus.End(StatusText->Text()));
}

void StatusBarPage::DirectoryFileFetched(MainWindowPort::DirectoryFileSource source) {
  switch (source) {
    case MainWindowPort::DirectoryFileSource::Server:
      // The content is there: the word that the window keeps trying goes,
      // unless a newer text has taken its place.
      Restore(FRetryStatus.End(StatusText->Text()));
      return;
    case MainWindowPort::DirectoryFileSource::EarlierCopy:
      // The run goes on with what it has; no try would change it.
      ShowStatusOutOfTurn(Translated(kShowingEarlierContent));
      return;
    case MainWindowPort::DirectoryFileSource::None:
      ShowPassing(FRetryStatus, Translated(kRetryingContentServer));
      return;
  }
}

void StatusBarPage::ShowPassing(PassingStatus& passing, const QString& text) {
  const QString replaced = StatusText->Text();
  ShowStatusOutOfTurn(text);
  passing.Shown(text, replaced, FTicks());
}

void StatusBarPage::Restore(const std::optional<QString>& restored) {
  if (restored) StatusText->SetText(*restored);
}

}  // namespace tessivar

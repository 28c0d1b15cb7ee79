// The picture viewer and its thumbnail strip.
#include <QFile>
#include <QString>

#include "platform/CodePage.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxHorzImageListBox.h"
#include "ui/UnitMain.h"

void TFormMain::AddStripPicture(const std::string& caption, const std::string& path) {
  if (AniIndicator1->Enabled()) AniIndicator1->SetEnabled(false);
  if (AniIndicator1->Visible()) AniIndicator1->SetVisible(false);
  if (HorzImageListBox1->Count() == 0) FFirstCaption = caption;
  if (!HorzImageListBox1->AddFile(QFile::decodeName(QByteArray::fromStdString(path)))) return;
  HorzImageListBox1->SetItemText(HorzImageListBox1->Count() - 1,
                                 QString::fromStdString(platform::CodePage::Ansi().ToUtf8(caption)));
}

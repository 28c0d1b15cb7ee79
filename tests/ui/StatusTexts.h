#pragma once

#include <QString>

namespace tessivar::uitest {

// The status bar's word that a category's pictures could not be downloaded,
// as the design gives it.
inline const QString kDownloadsFailedText = QStringLiteral("图片下载失败，请检查网络后重试");

}  // namespace tessivar::uitest

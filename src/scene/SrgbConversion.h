#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

namespace tessivar {

// Converts `image` in place from the colours the ICC profile `profile`
// describes to sRGB (perceptual intent, no black point compensation), alpha
// kept. Afterwards its colour space says sRGB. An empty profile leaves the
// image as it is: a picture without one is taken as sRGB. So is one whose
// profile cannot be used (broken, or not of RGB colours): its pixels stay as
// they are, and its colour space says sRGB. Safe on any thread; the
// transform built for a profile is kept for the next picture with it.
void ConvertToSrgb(QImage& image, const QByteArray& profile);

// The same for a picture just decoded from `file` (the file's bytes), from
// the profile embedded in the file.
void ConvertDecodedToSrgb(QImage& picture, QByteArrayView file);

}  // namespace tessivar

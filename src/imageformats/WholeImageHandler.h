#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QVariant>

#include <optional>

namespace tessivar::imageformats {

// What a file's header says before any pixel is decoded.
struct ImageHeader {
  QSize size;  // as shown: after the file's own turns and mirrors
  QImage::Format format = QImage::Format_Invalid;  // what DecodeWhole gives
};

// The part the handlers of the container formats share. Their libraries
// decode a picture whole and turn it upright themselves, so no transformation
// is left for the reader to apply. The file is read once, when the header is
// first wanted; a picture larger than the allocation limit is refused from
// its header, before anything of its size is allocated. A scaled size is
// applied after decoding.
class WholeImageHandler : public QImageIOHandler {
 public:
  bool read(QImage* image) final;
  QVariant option(ImageOption option) const final;
  void setOption(ImageOption option, const QVariant& value) final;
  bool supportsOption(ImageOption option) const final;

 protected:
  // Parses the header of FileBytes(); nothing when the file is not one of
  // the format's or is broken.
  virtual std::optional<ImageHeader> ReadHeader() = 0;
  // The picture at the header's size, upright, with the colour space the
  // file names; a null image when it does not decode.
  virtual QImage DecodeWhole() = 0;

  // The file, read whole before ReadHeader and kept as long as the handler.
  const QByteArray& FileBytes() const { return bytes_; }

 private:
  // The header, read from the device at the first call.
  const std::optional<ImageHeader>& Header();

  bool headerRead_ = false;
  QByteArray bytes_;
  std::optional<ImageHeader> header_;
  QSize scaledSize_;
};

}  // namespace tessivar::imageformats

#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

#include "scene/TvxControl.h"
#include "scene/TvxThumbnailLoader.h"

namespace tessivar {

// The thumbnail strip: a horizontal row of pictures of equal width that
// scrolls sideways, with one selected item. Changed fires whenever the
// selection changes, by the user or by SetItemIndex. It keeps thumbnails
// only, never the pictures themselves.
class TvxHorzImageListBox : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxHorzImageListBox(QGraphicsItem* parent = nullptr);

  // Adds the picture file at the end when its extension is one the image
  // readers know; answers whether it was added. The thumbnail is decoded on
  // a worker thread and shown when it arrives; until then, and for good when
  // the file cannot be read, the item draws empty but can be selected. A
  // local picture (`shared`) has its thumbnail from the desktop's shared
  // thumbnail cache when it is there, and leaves it there when it was not.
  bool AddFile(const QString& path, SharedThumbnails shared = SharedThumbnails::Skip);
  // The same, placed by `order`: after every item of a lower or equal order
  // and before the first of a higher one (AddFile's items come last). The
  // selected item stays selected wherever it moves. Answers where the file
  // went, or -1 when it was not taken.
  int InsertFile(const QString& path, qint64 order,
                 SharedThumbnails shared = SharedThumbnails::Skip);
  // Where the file is in the strip, or -1.
  int IndexOfFile(const QString& path) const;
  // Empties the strip; thumbnails still being decoded for it are dropped.
  // Those decoded ahead stay.
  void Clear();
  // Starts decoding the thumbnails of pictures about to be added, so that
  // they are there or on their way when the files come; the list replaces
  // the one before (an empty one drops it). A file changed in between is
  // decoded again when it comes.
  void DecodeAhead(const QStringList& paths);
  // How many items the strip shows at once, the one cut by its edge included.
  int ItemsInView() const;
  int Count() const { return static_cast<int>(FItems.size()); }
  QString ItemFileName(int index) const;
  QString ItemText(int index) const;
  void SetItemText(int index, const QString& text);
  // Null until the item's thumbnail has arrived (and for an unreadable file).
  QImage ItemThumbnail(int index) const;

  // -1 when nothing is selected.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);

  double ItemWidth() const { return FItemWidth; }
  void SetItemWidth(double width);
  void SetShowFileName(bool show);

  double ScrollOffset() const { return FScrollOffset; }
  void SetScrollOffset(double offset);
  // The item under a point of the control, or -1.
  int ItemAt(const QPointF& point) const;
  // Where an item is drawn, in the control's coordinates.
  QRectF ItemRect(int index) const;

  // Inside the strip: it fills its layer from edge to edge.
  QRectF FocusFrameRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 signals:
  void Changed();
  // Items were added or the strip was emptied.
  void CountChanged();

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void wheelEvent(QGraphicsSceneWheelEvent* event) override;
  void SizeChanged() override;

 private:
  struct Item {
    QString fileName;
    QString text;
    QImage thumbnail;
    qint64 order = 0;
    SharedThumbnails shared = SharedThumbnails::Skip;
    // The decode has come back (an unreadable file leaves the thumbnail null).
    bool loaded = false;
  };

  bool Valid(int index) const { return index >= 0 && index < Count(); }
  // The room a thumbnail is drawn in.
  QSize ThumbnailBox() const;
  void ScrollIntoView(int index);
  // The loader decodes the thumbnails in view before the others.
  void PreferVisibleThumbnails();
  void ThumbnailLoaded(int index, const QImage& thumbnail);
  // The thumbnails still to come for the items from `first` on are asked for
  // again under the items' new places: the loader knows items by place.
  void ReloadPendingFrom(int first, int previousCount);

  std::vector<Item> FItems;
  int FItemIndex = -1;
  double FItemWidth = 64;
  double FScrollOffset = 0;
  bool FShowFileName = true;
  TvxThumbnailLoader FLoader;
};

}  // namespace tessivar

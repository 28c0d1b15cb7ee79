/*
 * Shows pictures as a sideways scrolling row of equally wide items, sorted by an order number, one
 * of which can be selected. InsertFile puts an item in its place and requests its thumbnail from
 * FLoader under the item's index; ThumbnailLoaded stores the answer by that index and repaints the
 * cell. The index is all that ties a request to its item, so whatever shifts or removes items has
 * to drop the affected requests first. Scroll changes go through SetScrollOffset, which holds the
 * offset in range and tells the loader which positions are in view.
 */
#include "scene/TvxHorzImageListBox.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/PictureFileTypes.h"

namespace tessivar {

namespace {
// Left free on each side of a cell. ThumbnailBox and paint both use it, so that pictures are
// decoded for about the size they are drawn at.
constexpr double kItemMargin = 4;
constexpr double kListWheelStepPixels = 110;

}  // namespace

TvxHorzImageListBox::TvxHorzImageListBox(QGraphicsItem* parent) : TvxControl(parent) {
  connect(&FLoader, &TvxThumbnailLoader::Loaded, this, &TvxHorzImageListBox::ThumbnailLoaded);
}

// The largest order number puts the file behind all others, including those added this way before.
bool TvxHorzImageListBox::AddFile(const QString& path, SharedThumbnails shared) {
  return InsertFile(path, std::numeric_limits<qint64>::max(), shared) >= 0;
}

int TvxHorzImageListBox::InsertFile(const QString& path, qint64 order, SharedThumbnails shared) {
  if (!HasPictureSuffix(path)) return -1;
  // Relies on FItems being sorted by order. Equal numbers keep the order they came in: with 1, 3,
  // 3, 7 in the list, another 3 goes to index 3, before the 7.
  const auto place =
      std::upper_bound(FItems.begin(), FItems.end(), order,
                       [](qint64 wanted, const Item& item) { return wanted < item.order; });
  // Taken before the insertion, which may invalidate the iterator.
  const int index = static_cast<int>(place - FItems.begin());
  Item item;
  item.fileName = path;
  item.order = order;
  item.shared = shared;
  FItems.insert(place, std::move(item));
  // Keeps the selection on the same picture, without Changed: with item 2 selected, an insertion
  // at 2 makes it 3. No selection (-1) stays as it is.
  if (FItemIndex >= index) ++FItemIndex;
  ReloadPendingFrom(index, Count() - 1);
  update();
  emit CountChanged();
  return index;
}

int TvxHorzImageListBox::IndexOfFile(const QString& path) const {
  const auto found = std::find_if(FItems.begin(), FItems.end(),
                                  [&](const Item& item) { return item.fileName == path; });
  return found == FItems.end() ? -1 : static_cast<int>(found - FItems.begin());
}

// Renumbers the open requests after an insertion at `first`. With 5 items before and a new one at
// 3, requests 3 and 4 are dropped, then those of 3, 4 and 5 not loaded yet are made again. All
// dropping comes before the loading, or it would hit requests just made under the new numbers.
void TvxHorzImageListBox::ReloadPendingFrom(int first, int previousCount) {
  // Pictures mostly arrive in order, so this is the new item alone or a few
  // behind it; thumbnails already there move with their items.
  for (int index = first; index < previousCount; ++index) FLoader.Forget(index);
  for (int index = first; index < Count(); ++index) {
    const Item& item = FItems[index];
    if (!item.loaded)
      FLoader.Load(index, item.fileName, ThumbnailBox(), /*enlarge=*/false, item.shared);
  }
}

void TvxHorzImageListBox::ThumbnailLoaded(int index, const QImage& thumbnail) {
  if (!Valid(index)) return;
  FItems[index].thumbnail = thumbnail;
  // Set whatever image came, so that a null one is not requested again by a later insertion.
  FItems[index].loaded = true;
  update(ItemRect(index));
}

QSize TvxHorzImageListBox::ThumbnailBox() const {
  // Before the strip is laid out it has no height yet: assume square items.
  // Decoded for the device's pixels, so a scaled display draws it sharp.
  const double height = Height() > 0 ? Height() : FItemWidth;
  // Items 100 wide and 80 high at a ratio of 1.5 give 138 x 108. The lower limit of 1 x 1 matters
  // for items no larger than their margins.
  const double ratio = DevicePixelRatio();
  return QSize(static_cast<int>(std::ceil((FItemWidth - 2 * kItemMargin) * ratio)),
               static_cast<int>(std::ceil((height - 2 * kItemMargin) * ratio)))
      .expandedTo(QSize(1, 1));
}

void TvxHorzImageListBox::Clear() {
  // Comes first, so that no request made for an old item is left to answer for a new one under the
  // same index.
  FLoader.CancelAll();
  FItems.clear();
  FItemIndex = -1;
  SetScrollOffset(0);
  emit CountChanged();
}

void TvxHorzImageListBox::DecodeAhead(const QStringList& paths) {
  QStringList pictures = paths;
  pictures.removeIf([](const QString& path) { return !HasPictureSuffix(path); });
  FLoader.DecodeAhead(pictures, ThumbnailBox());
}

// A row scrolled by part of an item can touch one more than this: 500 wide with items of 110 gives
// 5, but at offset 100 the view reaches from item 0 to item 5.
int TvxHorzImageListBox::ItemsInView() const {
  return std::max(1, static_cast<int>(std::ceil(Width() / FItemWidth)));
}

QImage TvxHorzImageListBox::ItemThumbnail(int index) const {
  return Valid(index) ? FItems[index].thumbnail : QImage();
}

QString TvxHorzImageListBox::ItemFileName(int index) const {
  return Valid(index) ? FItems[index].fileName : QString();
}

QString TvxHorzImageListBox::ItemText(int index) const {
  return Valid(index) ? FItems[index].text : QString();
}

void TvxHorzImageListBox::SetItemText(int index, const QString& text) {
  if (!Valid(index)) return;
  FItems[index].text = text;
  update();
}

// An index outside the list clears the selection. Changed comes last, when the selection and the
// scroll position are already the new ones; selecting the same item again neither scrolls nor
// signals.
void TvxHorzImageListBox::SetItemIndex(int index) {
  if (!Valid(index)) index = -1;
  if (index == FItemIndex) return;
  FItemIndex = index;
  ScrollIntoView(index);
  update();
  emit Changed();
}

void TvxHorzImageListBox::SetItemWidth(double width) {
  // At least 1, because the scroll arithmetic divides by it. The offset is then set again, since
  // its upper limit depends on the item width.
  FItemWidth = std::max(1.0, width);
  SetScrollOffset(FScrollOffset);
}

void TvxHorzImageListBox::SetShowFileName(bool show) {
  FShowFileName = show;
  update();
}

void TvxHorzImageListBox::SetScrollOffset(double offset) {
  // Ten items of 100 in a strip 350 wide scroll up to 650; three fit and stay at 0.
  const double widest = std::max(0.0, Count() * FItemWidth - Width());
  FScrollOffset = std::clamp(offset, 0.0, widest);
  PreferVisibleThumbnails();
  update();
}

// At offset 250, a strip 350 wide with items of 100 prefers 2 to 6. The last position may lie
// beyond the end of the list.
void TvxHorzImageListBox::PreferVisibleThumbnails() {
  // By position, not by the items there now: items added later into view
  // are preferred too.
  FLoader.Prefer(static_cast<int>(FScrollOffset / FItemWidth),
                 static_cast<int>((FScrollOffset + Width()) / FItemWidth));
}

void TvxHorzImageListBox::SizeChanged() {
  SetScrollOffset(FScrollOffset);
}

QRectF TvxHorzImageListBox::ItemRect(int index) const {
  return QRectF(index * FItemWidth - FScrollOffset, 0, FItemWidth, Height());
}

int TvxHorzImageListBox::ItemAt(const QPointF& point) const {
  // Needed before the division: the cast rounds towards zero, so a point just left of the strip
  // would otherwise count as item 0.
  if (!boundingRect().contains(point)) return -1;
  const int index = static_cast<int>((point.x() + FScrollOffset) / FItemWidth);
  return Valid(index) ? index : -1;
}

// Scrolls by just what sticks out: an item from 300 to 410 in a strip 350 wide moves it by 60. On
// the left side item.left() is negative, so adding it scrolls back.
void TvxHorzImageListBox::ScrollIntoView(int index) {
  if (!Valid(index)) return;
  const QRectF item = ItemRect(index);
  if (item.left() < 0) SetScrollOffset(FScrollOffset + item.left());
  if (item.right() > Width()) SetScrollOffset(FScrollOffset + item.right() - Width());
}

void TvxHorzImageListBox::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  TvxControl::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    // Selects on the press, after the base has emitted MouseDown. A press beside the items leaves
    // the selection alone.
    const int index = ItemAt(event->pos());
    if (index >= 0) SetItemIndex(index);
  }
}

void TvxHorzImageListBox::wheelEvent(QGraphicsSceneWheelEvent* event) {
  // A wheel notch is a delta of 120 and so scrolls 110 pixels, towards the start when positive.
  SetScrollOffset(FScrollOffset - event->delta() / 120.0 * kListWheelStepPixels);
  event->accept();
}

QRectF TvxHorzImageListBox::FocusFrameRect() const {
  constexpr double kInside = 1.5;
  return boundingRect().adjusted(kInside, kInside, -kInside, -kInside);
}

void TvxHorzImageListBox::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  // The items at both ends may stick out of the strip.
  painter->setClipRect(boundingRect());
  painter->fillRect(boundingRect(), QColor(0x10, 0x10, 0x10, 0xC0));
  const QFontMetricsF metrics(painter->font());
  const double captionHeight = FShowFileName ? metrics.height() : 0;
  // Starts at the first item in view and stops past the right edge, so the work depends on the
  // strip's width and not on the number of items.
  const int first = std::max(0, static_cast<int>(FScrollOffset / FItemWidth));
  for (int index = first; index < Count(); ++index) {
    const QRectF cell =
        ItemRect(index).adjusted(kItemMargin, kItemMargin, -kItemMargin, -kItemMargin);
    if (cell.left() > Width()) break;
    const Item& item = FItems[index];
    const QRectF room = cell.adjusted(0, 0, 0, -captionHeight);
    if (!item.thumbnail.isNull()) {
      // Fits the picture into the room, enlarging a small one, and centres it: 138 x 69 in a room
      // of 92 x 72 is drawn 92 x 46, with 13 free above and below.
      const QSizeF size = QSizeF(item.thumbnail.size()).scaled(room.size(), Qt::KeepAspectRatio);
      painter->drawImage(QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size),
                         item.thumbnail);
    }
    if (FShowFileName) {
      painter->setPen(Qt::white);
      painter->drawText(
          QRectF(cell.left(), room.bottom(), cell.width(), captionHeight), Qt::AlignCenter,
          metrics.elidedText(QFileInfo(item.fileName).fileName(), Qt::ElideMiddle, cell.width()));
    }
    // Drawn last, to lie over the picture and the caption.
    if (index == FItemIndex) {
      painter->setPen(QPen(QColor(0xFA, 0x8E, 0x29), 2));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(cell);
    }
  }
}

}  // namespace tessivar

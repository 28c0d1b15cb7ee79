#include "ui/UnitAbout.h"

#include <QApplication>
#include <QEvent>
#include <QGradientStops>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "app/Version.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxBrush.h"
#include "scene/TvxButton.h"
#include "scene/TvxLayout.h"
#include "scene/TvxRectangle.h"
#include "scene/TvxText.h"
#include "scene/TvxTextBox.h"
#include "ui/CacheSizeText.h"
#include "ui/CloseTooltip.h"
#include "ui/WindowPlacement.h"

namespace tessivar {

// Null until assigned from outside; the constructor does not set it.
TFormAbout* FormAbout = nullptr;

namespace {

constexpr int kClientWidth = 373;
constexpr int kClientHeight = 184;
constexpr int kTitleBandHeight = 28;
constexpr double kTitleInset = 6;

// Deployment texts: the rights notice and where feedback goes.
constexpr char kRightsNotice[] = QT_TRANSLATE_NOOP("TFormAbout", "Tessivar 版权所有");
const char* const kFeedbackAddress = "feedback@tessivar.invalid";

QGradientStops BackgroundStops() {
  return {{0.0, QColor(0xEF, 0xED, 0xED)},
          {0.4873, QColor(0x7C, 0x7B, 0x7A)},
          {0.9927, QColor(0xFE, 0xFE, 0xDE)}};
}

TvxText* PlacedText(TvxLayout* parent, const QRectF& bounds, const QString& text) {
  auto* label = new TvxText(parent);
  label->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  label->SetText(text);
  return label;
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QCoreApplication::translate("TFormAbout", "关于Tessivar"));
  setFixedSize(kClientWidth, kClientHeight);

  dxScene1 = new TdxScene(this);
  dxScene1->SetFillColor(QColor(0x30, 0x30, 0x30));
  dxScene1->SetAmbientColor(QColor(0x20, 0x20, 0x20));
  dxScene1->SetAllowDrag(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dxScene1);

  GUIObjectLayer1 = new TdxGUIObjectLayer(dxScene1->Root());
  GUIObjectLayer1->SetAlign(TvxAlign::Client);
  GUIObjectLayer1->SetFill(TvxBrush::Linear(BackgroundStops()));

  Root2 = new TvxLayout(GUIObjectLayer1);
  Root2->SetAlign(TvxAlign::Client);

  Rectangle1 = new TvxRectangle(Root2);
  Rectangle1->SetHeight(kTitleBandHeight);
  Rectangle1->SetAlign(TvxAlign::Top);
  Rectangle1->SetFillColor(QColor(0xA3, 0x9B, 0x9B));
  Rectangle1->SetHitTest(false);

  Text1 = new TvxText(Rectangle1);
  // Kept off the band's frame.
  Text1->SetPadding(QMarginsF(kTitleInset, 0, kTitleInset, 0));
  Text1->SetAlign(TvxAlign::Client);
  Text1->SetTextAlign(Qt::AlignLeft);
  Text1->SetColor(QColor(0xFA, 0x5A, 0x1B));
  Text1->SetHitTest(false);
  Text1->SetText(QCoreApplication::translate("TFormAbout", "关于Tessivar"));

  Text2 = PlacedText(Root2, {17, 37, 129, 28},
                     QCoreApplication::translate("TFormAbout", kRightsNotice));
  Text2->SetColor(QColor(0x02, 0x38, 0xFB));
  Text2->SetFontSize(13);
  Text3 = PlacedText(Root2, {228, 41, 104, 21},
                     QCoreApplication::translate("TFormAbout", "版本号：%1")
                         .arg(QString::fromStdString(FileVersionText(AppVersionNumber))));
  Text4 =
      PlacedText(Root2, {17, 88, 84, 32}, QCoreApplication::translate("TFormAbout", "信息反馈："));

  TextBox1 = new TvxTextBox(Root2);
  TextBox1->SetBounds(97, 93, 208, 22);
  TextBox1->SetText(QString::fromUtf8(kFeedbackAddress));

  TextCache = PlacedText(Root2, {17, 138, 250, 28}, CacheSizeText(LatestCacheSize()));

  Button1 = new TvxButton(Root2);
  Button1->SetBounds(278, 138, 80, 31);
  Button1->SetText(QCoreApplication::translate("TFormAbout", "OK"));
  connect(Button1, &TvxControl::Clicked, this, &QDialog::accept);

  // Key preview: keys reach the scene (and the control focused in it) first,
  // so the form watches them there.
  dxScene1->installEventFilter(this);
  dxScene1->viewport()->installEventFilter(this);
}

TFormAbout::~TFormAbout() = default;

int TFormAbout::ShowModal() {
  TextCache->SetText(CacheSizeText(LatestCacheSize()));
  CentreOverMainWindow();
  // The tooltip of the control that opened the box would stand over it.
  CloseTooltipNow();
  return exec();
}

// reject() ends the loop in ShowModal with Rejected; false tells both callers to pass the key on.
bool TFormAbout::FormKeyDown(int key) {
  if (key != Qt::Key_Escape) return false;
  reject();
  return true;
}

// The type test comes first, as only a key press may be cast to QKeyEvent. Returning true keeps
// Escape from the scene, even while the text box has the focus.
bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) {
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFormAbout::keyPressEvent(QKeyEvent* event) {
  if (FormKeyDown(event->key())) return;
  QDialog::keyPressEvent(event);
}

void TFormAbout::CentreOverMainWindow() {
  // The main window is the box's parent when it has one, else the window the
  // user is working in, else the first other window on screen.
  QWidget* owner =
      parentWidget() != nullptr ? parentWidget()->window() : QApplication::activeWindow();
  // The active window can be this box itself, which must be neither its own transient parent nor
  // the place it centres on.
  if (owner == this) owner = nullptr;
  if (owner == nullptr) {
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
      if (candidate != this && candidate->windowType() == Qt::Window && candidate->isVisible()) {
        owner = candidate;
        break;
      }
    }
  }
  // Its owner's box: kept above it, and placed by a compositor that places
  // windows itself.
  winId();
  // windowHandle() is null until winId() has created the native window, so that call has to come
  // first.
  if (owner != nullptr && windowHandle() != nullptr)
    windowHandle()->setTransientParent(owner->windowHandle());
  // Left only after the owner is set, which such a compositor needs for its own placing.
  if (CompositorPlacesWindows()) return;
  // Stays invalid when there is neither owner nor screen, and the box is then not moved.
  QRect area;
  if (owner != nullptr) {
    area = owner->frameGeometry();
  } else if (const QScreen* screen = QApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // Centre minus half the box gives its top left corner: an owner of 1000 x 700 at 0,0 has its
  // centre at 499,349, the 373 x 184 box at 186,91, so the box goes to 313,258.
  if (area.isValid()) move(area.center() - rect().center());
}

}  // namespace tessivar

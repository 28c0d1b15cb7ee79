#pragma once

#include <QDialog>

class QKeyEvent;

namespace tessivar {

class TdxGUIObjectLayer;
class TdxScene;
class TvxButton;
class TvxLayout;
class TvxRectangle;
class TvxText;
class TvxTextBox;

// The About box: a small borderless window with the product, its version and
// the feedback address. Created once, hidden until shown modally; closing it
// (OK or Escape) only hides it again.
class TFormAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAbout(QWidget* parent = nullptr);
  ~TFormAbout() override;

  // Shows the box centred over the main window, its cache line brought up to
  // date, and returns when it closes:
  // QDialog::Accepted for OK, QDialog::Rejected for Escape or any other close.
  int ShowModal();

  // Escape closes the box; every other key is left alone. Answers whether the
  // key was taken.
  bool FormKeyDown(int key);

  TdxScene* dxScene1;
  TdxGUIObjectLayer* GUIObjectLayer1;
  TvxLayout* Root2;
  TvxRectangle* Rectangle1;
  TvxText* Text1;
  TvxText* Text2;
  TvxText* Text3;
  TvxText* Text4;
  TvxTextBox* TextBox1;
  TvxButton* Button1;
  // How much the cache folder holds, as the cache trim last measured it.
  TvxText* TextCache;

 protected:
  // Key preview: the form sees keys before the scene and its controls.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Makes the box its owner's (the main window's) and centres it over it, unless
  // the compositor places windows itself.
  void CentreOverMainWindow();
};

// The one About box of the program, created by the process entry.
extern TFormAbout* FormAbout;

}  // namespace tessivar

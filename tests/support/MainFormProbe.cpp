/*
 * Maps points on scene controls to pixels of the main window's view, so that a test can click
 * there, and reads the spinner's state.
 */
#include "support/MainFormProbe.h"

#include <QGraphicsItem>

#include "scene/SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"

namespace tessivar {

// Goes from item to scene to viewport coordinates, so the result holds only for the view's current
// scroll and scale.
QPoint TFormMainProbe::InView(const QGraphicsItem& control, QPointF at) const {
  return window_.dxSceneMain->mapFromScene(control.mapToScene(at));
}

QPoint TFormMainProbe::CentreInView(const QGraphicsItem& control) const {
  return InView(control, control.boundingRect().center());
}

void TFormMainProbe::ClickCentre(const QGraphicsItem& control) const {
  scenetest::Click(window_.dxSceneMain->viewport(), CentreInView(control));
}

bool TFormMainProbe::SpinnerRuns() const {
  return window_.AniIndicator1->Visible() && window_.AniIndicator1->Enabled();
}

}  // namespace tessivar

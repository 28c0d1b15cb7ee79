/*
 * Answers questions about the main window's live state and turns positions on its scene's items
 * into view pixels, so that mouse clicks can be aimed at them.
 */
#include "support/MainFormProbe.h"

#include <QGraphicsItem>

#include <algorithm>

#include "scene/SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"

namespace tessivar {

bool TFormMainProbe::AllBlocksReady() const {
  const std::vector<_tagBlockData>& blocks = window_.FBlockData;
  // std::all_of is true for an empty range, so the empty check keeps a bar without blocks from
  // counting as ready.
  return !blocks.empty() && std::all_of(blocks.begin(), blocks.end(),
                                        [](const _tagBlockData& block) { return block.ready; });
}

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

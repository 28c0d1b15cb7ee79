#pragma once

#include <QString>

#include <cstdint>

#include "ui/BlockData.h"

namespace tessivar {

// What the block bar asks of the window it stands in: the grid a block
// opens, the spinner and the window's layout are the window's.
class BlockBarPageHost {
 public:
  virtual ~BlockBarPageHost() = default;

  // A second click on the open block: back from the viewer to the block's
  // grid as it was last built; nothing while the image layer is hidden.
  virtual void ReturnToOpenGrid() = 0;
  // Block `blockIndex` was chosen and its grid is built next, at once or
  // when its catalogue arrives: what the window showed of the block before goes.
  virtual void BlockChosen(std::int32_t blockIndex) = 0;
  // Turns the spinner that shows a chosen block waiting for its catalogue.
  virtual void TurnBlockSpinner(bool on) = 0;
  // Builds and shows the grid of `block` from its catalogue; `caption`, the
  // block's name, becomes the selection's block and the guide text.
  virtual void OpenBlockGrid(const _tagBlockData& block, const QString& caption) = 0;
  // Lays the window out as a resize would, without touching its size.
  virtual void ArrangeWindow() = 0;
};

}  // namespace tessivar

#pragma once

#include <string>

namespace tessivar {

// What the preview grid of an open block asks of the window that shows it.
class PreviewGridHost {
 public:
  virtual ~PreviewGridHost() = default;

  // The name of the open block, the first level of its catalogue.
  virtual std::string OpenBlockName() const = 0;
  // A cell was clicked: its category becomes the one chosen.
  virtual void CategoryChosen(const std::string& category) = 0;
  // Shows the viewer for the chosen category and has its pictures fetched.
  virtual void ShowCategoryPictures() = 0;
  // Plays the chosen category's movie.
  virtual void PlayMovie(const std::string& url) = 0;
  // The chosen category shows, its pictures or its movie: the way back to the
  // grid is offered.
  virtual void CategoryShown() = 0;
};

}  // namespace tessivar

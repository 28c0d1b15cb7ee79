#pragma once

// One line per measured figure, for bench/run to gather into its table:
//
//   FIGURE <tab> name <tab> value <tab> unit <tab> anchor <tab> goal
//
// `anchor` is the figure it is set against, measured in the same run ("-"
// for none); `goal` is "ratio<=X" (value / anchor), "<=X" or ">=X" in the
// figure's own unit, or "-" for a figure shown without a goal. Names are
// short and stable, since bench/run prints them as they come.
#include <cstdio>
#include <optional>
#include <string>

namespace tessivar {

namespace bench {

struct Figure {
  std::string name;
  double value = 0;
  std::string unit;
  std::optional<double> anchor;
  std::string goal = "-";
};

inline void ReportFigure(const Figure& figure) {
  const std::string anchor = figure.anchor ? std::to_string(*figure.anchor) : "-";
  std::printf("FIGURE\t%s\t%f\t%s\t%s\t%s\n", figure.name.c_str(), figure.value,
              figure.unit.c_str(), anchor.c_str(), figure.goal.c_str());
  std::fflush(stdout);
}

}  // namespace bench

}  // namespace tessivar

#include "cli/RegionFiguresOutput.h"

#include <utility>
#include <vector>

namespace {

// The figures' names and values, in the order of their columns.
std::vector<std::pair<const char*, double>> Named(const TShapeFigures& f) {
  return {{"length", f.Length},           {"width", f.Width},
          {"feret_min", f.FeretMin},       {"convex_area", f.ConvexArea},
          {"solidity", f.Solidity},        {"circularity", f.Circularity},
          {"aspect_ratio", f.AspectRatio}, {"holes_area", f.HolesArea},
          {"holes_percent", f.HolesPercent}};
}

}  // namespace

void AddFiguresJson(TJson& json, const TRegionOutline& region, const TRegionFigures& figures, bool perspective) {
  for (const auto& [name, value] : Named(figures.Plain)) json[name] = value;
  json["mean_rgb"] = {region.Colour.Red, region.Colour.Green, region.Colour.Blue};
  json["green_index"] = region.Colour.GreenIndex;
  if (!perspective) return;
  for (const auto& [name, value] : Named(figures.OnSurface))
    json[std::string("corrected_") + name] = figures.Corrected ? TJson(value) : TJson();
  json["corrected_uncertainty_percent"] =
      figures.Corrected && figures.Uncertainty > 0 ? TJson(100 * figures.Uncertainty) : TJson();
}

std::string FiguresCsvHeading(bool perspective) {
  std::string heading;
  for (const auto& [name, value] : Named(TShapeFigures{})) heading += std::string(",") + name;
  heading += ",mean_r,mean_g,mean_b,green_index";
  if (!perspective) return heading;
  for (const auto& [name, value] : Named(TShapeFigures{})) heading += std::string(",corrected_") + name;
  return heading + ",corrected_uncertainty_percent";
}

std::string FiguresCsvCells(const TRegionOutline& region, const TRegionFigures& figures, bool perspective) {
  std::string cells;
  for (const auto& [name, value] : Named(figures.Plain)) cells += "," + Double17(value);
  const TRegionColour& c = region.Colour;
  cells += "," + Double17(c.Red) + "," + Double17(c.Green) + "," + Double17(c.Blue) + "," + Double17(c.GreenIndex);
  if (!perspective) return cells;
  for (const auto& [name, value] : Named(figures.OnSurface)) cells += "," + (figures.Corrected ? Double17(value) : "");
  return cells + "," + (figures.Corrected && figures.Uncertainty > 0 ? Double17(100 * figures.Uncertainty) : "");
}

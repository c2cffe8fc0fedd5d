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

void AddFiguresJson(TJson& json, const TRegionOutline& region, const TRegionFigures& figures, bool perspective,
                    bool lesions) {
  for (const auto& [name, value] : Named(figures.Plain)) json[name] = value;
  json["mean_rgb"] = {region.Colour.Red, region.Colour.Green, region.Colour.Blue};
  json["green_index"] = region.Colour.GreenIndex;
  if (lesions) {
    json["lesions"] = region.Lesions.size();
    json["lesions_area"] = figures.LesionsArea;
    json["lesions_percent"] = figures.LesionsPercent;
    TJson outlines = TJson::array();
    for (const TRegionOutline& spot : region.Lesions) {
      TJson points = TJson::array();
      for (const TPoint& p : spot.Outline) points.push_back({p.X, p.Y});
      outlines.push_back(std::move(points));
    }
    json["lesion_polygons"] = std::move(outlines);
  }
  if (!perspective) return;
  for (const auto& [name, value] : Named(figures.OnSurface))
    json[std::string("corrected_") + name] = figures.Corrected ? TJson(value) : TJson();
  json["corrected_uncertainty_percent"] =
      figures.Corrected && figures.Uncertainty > 0 ? TJson(100 * figures.Uncertainty) : TJson();
}

std::string FiguresCsvHeading(bool perspective, bool lesions) {
  std::string heading;
  for (const auto& [name, value] : Named(TShapeFigures{})) heading += std::string(",") + name;
  heading += ",mean_r,mean_g,mean_b,green_index";
  if (perspective) {
    for (const auto& [name, value] : Named(TShapeFigures{})) heading += std::string(",corrected_") + name;
    heading += ",corrected_uncertainty_percent";
  }
  return heading + (lesions ? ",lesions,lesions_area,lesions_percent" : "");
}

std::string FiguresCsvCells(const TRegionOutline& region, const TRegionFigures& figures, bool perspective,
                            bool lesions) {
  std::string cells;
  for (const auto& [name, value] : Named(figures.Plain)) cells += "," + Double17(value);
  const TRegionColour& c = region.Colour;
  cells += "," + Double17(c.Red) + "," + Double17(c.Green) + "," + Double17(c.Blue) + "," + Double17(c.GreenIndex);
  if (perspective) {
    for (const auto& [name, value] : Named(figures.OnSurface))
      cells += "," + (figures.Corrected ? Double17(value) : "");
    cells += "," + (figures.Corrected && figures.Uncertainty > 0 ? Double17(100 * figures.Uncertainty) : "");
  }
  if (lesions)
    cells += "," + std::to_string(region.Lesions.size()) + "," + Double17(figures.LesionsArea) + "," +
             Double17(figures.LesionsPercent);
  return cells;
}

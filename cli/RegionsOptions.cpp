#include "cli/RegionsOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "cli/CliNumber.h"
#include "cli/CsvOutput.h"
#include "cli/ListOptions.h"
#include "cli/CliErrors.h"
#include "cli/DiameterOptions.h"
#include "cli/PictureList.h"
#include "platform/NumberText.h"

namespace {

double PositiveNumber(const std::string& option, const std::string& text, bool zeroAllowed) {
  double value = 0;
  if (!ReadCliNumber(text, value) || value < 0 || (!zeroAllowed && value == 0))
    throw ECliValue(option + " braucht eine Zahl " + (zeroAllowed ? "ab 0" : "größer als 0") + ", nicht '" + text +
                    "'" + DecimalCommaHint(text));
  return value;
}

}  // namespace

void TRegionsGrammar::AddTo(CLI::App& app) {
  FCommand = app.add_subcommand("regions", "find the reference balls, then every region of one pixel class "
                                           "(leaves, lesions, samples) and measure each one: area, perimeter, "
                                           "centroid; one row or JSON line per region");
  FCommand->add_option("PICTURE", FOptions.Pictures, "picture files, and folders standing for the picture files "
                                                     "directly inside them (sorted by name)")
      ->type_name("PICTURE|FOLDER ...");
  AddListOptions(*FCommand, FOptions.Source);
  FCommand->add_option("--class", FClass, "which pixels make up regions: leaf green, leaf tissue of any colour "
                                          "(what is not ground, shadows and light gradients left out), the dark "
                                          "or the bright side of an automatic threshold, or auto (green when "
                                          "there is some, else the smaller side)")
      ->type_name("green|leaf|dark|bright|auto");
  FCommand->add_option("--min-area", FMinArea, "leave out regions smaller than A square units")->type_name("A");
  FCommand->add_flag("--fill-holes", FOptions.FillHoles, "count the holes of a region as part of it");
  FCommand->add_flag("--lesions", FOptions.Lesions, "measure the dark or brown spots inside each region (with "
                                                    "--class leaf, which keeps them in the leaf): their number, "
                                                    "area and share of the leaf");
  FCommand->add_flag("--split", FOptions.Split, "count touching or slightly overlapping objects apart, dividing "
                                                "them where they meet in a narrow neck (the lobes of one leaf "
                                                "stay together)");
  FCommand->add_option("--diameter", FDiameter, "real diameter of every accepted ball (default: the "
                                                "\"BallDiameter\" setting)")
      ->type_name("D");
  FCommand->add_option("--diameters", FOptions.Diameters, "real diameters of single ball table rows")
      ->type_name("ROW=D,ROW=D")
      ->take_all()
      ->expected(1)
      ->allow_extra_args(false);
  FCommand->add_option("--unit", FUnit, "unit of the results (default: the \"Unit\" setting)")->type_name("U");
  FCommand->add_flag("--json", FOptions.Json, "one JSON object per region and line (JSON Lines)");
  FCommand->add_option("--csv", FOptions.Csv, "also write one row per region of every picture")->type_name("FILE.csv");
  FCommand->add_option("--save-overlay", FOptions.SaveOverlay, "save each picture, halved, with its regions' "
                                                               "outlines and numbers as DIR/NAME.regions.png")
      ->type_name("DIR");
  FCommand->add_option("--model", FModel, "perspective: also the area and perimeter on the photographed surface; "
                                          "flat: each ball's diameter from its outline to a fraction of a pixel, "
                                          "for scans and pictures taken straight on")
      ->type_name("text|perspective|flat");
  FCommand->add_option("--focal-35mm", FFocal35, "focal length in mm (35 mm terms); wins over the picture's EXIF "
                                                 "data and the \"FocalLength35mm\" setting")
      ->type_name("MM");
  FCommand->add_option("--jobs", FJobs, "pictures run at once (default: one per processor this process may use "
                                              "(affinity, CPU quota), as memory allows)")->type_name("N");
  FCommand->add_flag("--batch", FOptions.Batch, "report as for several pictures even when given one");
  FCommand->add_flag("--append", FOptions.Append, kAppendHelp)->needs(FCommand->get_option("--csv"));
}

bool TRegionsGrammar::Parsed() const { return FCommand && FCommand->parsed(); }

TRegionsOptions TRegionsGrammar::Options() {
  if (FCommand->count("--class")) {
    const std::optional<TRegionClass> regionClass = RegionClassFromName(FClass);
    if (!regionClass) throw ECliValue("--class ist green, leaf, dark, bright oder auto, nicht '" + FClass + "'");
    FOptions.Class = *regionClass;
  }
  if (FCommand->count("--min-area")) FOptions.MinArea = PositiveNumber("--min-area", FMinArea, true);
  if (FCommand->count("--diameter")) FOptions.Diameter = FDiameter;
  CheckDiameterTexts(FOptions.Diameter ? &*FOptions.Diameter : nullptr, FOptions.Diameters);
  if (FCommand->count("--unit")) FOptions.Unit = FUnit;
  if (FCommand->count("--model") && FModel != "text" && FModel != "perspective" && FModel != "flat")
    throw ECliValue("--model ist text, perspective oder flat, nicht '" + FModel + "'");
  FOptions.Perspective = FModel == "perspective";
  FOptions.Flat = FModel == "flat";
  if (FCommand->count("--focal-35mm")) FOptions.Focal35 = PositiveNumber("--focal-35mm", FFocal35, false);
  if (FCommand->count("--jobs")) {
    const auto result = std::from_chars(FJobs.data(), FJobs.data() + FJobs.size(), FOptions.Jobs);
    if (result.ec != std::errc() || result.ptr != FJobs.data() + FJobs.size() || FOptions.Jobs < 1)
      throw ECliValue("--jobs braucht eine Anzahl Bilder 1, 2, ..., nicht '" + FJobs + "'");
  }
  FOptions.Batch = CheckPictureList(FOptions.Pictures, FOptions.Source, FOptions.Batch);
  return FOptions;
}

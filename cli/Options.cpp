#include "cli/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "cli/CliNumber.h"
#include "cli/CsvOutput.h"
#include "cli/PictureList.h"
#include "cli/GrammarRules.h"
#include "cli/ListOptions.h"
#include "platform/NumberText.h"

namespace {

// "auto", or a reduction against the picture as loaded (1: full size, 2: halved).
std::optional<double> ParseReduction(const std::string& text) {
  if (text == "auto") return std::nullopt;
  double value = 0;
  if (!ReadCliNumber(text, value) || !(value >= 1))
    throw ECliValue("--reduction ist auto oder eine Zahl ab 1 (2: nur das halbierte Bild), nicht '" + text + "'" +
                    DecimalCommaHint(text));
  return value;
}

double ParseFocal35(const std::string& text) {
  double value = 0;
  if (!ReadCliNumber(text, value) || !(value > 0))
    throw ECliValue("--focal-35mm braucht eine Brennweite in mm (Kleinbild), nicht '" + text + "'" +
                    DecimalCommaHint(text));
  return value;
}

// The command line's grammar, bound to the option records it fills.
struct TGrammar {
  CLI::App App{"Korvella: reference balls and calibrated areas in photos, without a window.", "korvella-cli"};
  CLI::App* Detect = nullptr;
  CLI::App* Area = nullptr;
  TDetectOptions DetectOptions;
  TAreaOptions AreaOptions;
  std::vector<std::string> Chart;  // N FILE.bmp
  std::string Jobs;
  std::string Reduction = "auto";
  std::string AreaReduction = "auto";
  std::string Diameter, Unit;
  std::string Model, Focal35;
  std::string ScaleText;  // --scale
  TRegionsGrammar Regions;

  TGrammar() {
    App.require_subcommand(1);
    App.set_help_flag();  // --help is answered before parsing, whatever else is given
    Detect = App.add_subcommand("detect", "open and halve the picture, find the reference balls, print the report "
                                          "line and every matched object (chart N belongs to object N)");
    Detect->add_option("PICTURE", DetectOptions.Pictures, "picture files, and folders standing for the picture "
                                                          "files directly inside them (sorted by name)")
        ->type_name("PICTURE|FOLDER ...");
    AddListOptions(*Detect, DetectOptions.Source);
    Detect->add_flag("--json", DetectOptions.Json, "one JSON object instead of the text report; with several "
                                                   "pictures one line per picture (JSON Lines)");
    Detect->add_option("--csv", DetectOptions.Csv, "also write one row per matched object of every picture")
        ->type_name("FILE.csv");
    Detect->add_flag("--batch", DetectOptions.Batch, "report as for several pictures even when given one (a \"file\" "
                                                     "field or heading): for scripts that split lists");
    Detect->add_option("--jobs", Jobs, "pictures run at once (default: one per processor this process may use "
                                              "(affinity, CPU quota), as memory allows)")->type_name("N");
    Detect->add_option("--save-accu", DetectOptions.SaveAccu, "save the \"Accu\" page")->type_name("FILE.bmp");
    Detect->add_option("--save-edge", DetectOptions.SaveEdge, "save the \"Edge\" page")->type_name("FILE.bmp");
    Detect->add_option("--save-marked", DetectOptions.SaveMarked, "save the picture with the balls marked")
        ->type_name("FILE.bmp");
    Detect->add_option("--save-chart", Chart, "save the radius-vote chart of object N")
        ->expected(2)
        ->type_name("N FILE.bmp");
    Detect->add_option("--reduction", Reduction, "picture scales searched for balls: auto (default) every scale "
                                                 "for diameters 20-1000 px, or one reduction of the picture as "
                                                 "loaded, 2 the halved picture alone as before")
        ->type_name("auto|N");
    Detect->add_flag("--append", DetectOptions.Append, kAppendHelp)->needs(Detect->get_option("--csv"));

    Area = App.add_subcommand("area", "also close the polygon into a fan of triangles and print its area as the "
                                      "palette shows it");
    Area->add_option("PICTURE", AreaOptions.Picture, "picture file")->type_name("PICTURE");
    Area->add_option("--polygon", AreaOptions.Polygons, "vertices in pixels of the halved picture; given again, "
                                                        "each polygon is a region of its own")
        ->type_name("\"X,Y X,Y ...\"")
        ->take_all()
        ->expected(1)
        ->allow_extra_args(false);
    Area->add_option("--name", AreaOptions.Names, "name of a region: the first --name names the first polygon, ...")
        ->type_name("NAME")
        ->take_all()
        ->expected(1)
        ->allow_extra_args(false);
    Area->add_option("--line", AreaOptions.Lines, "also the real length between two points (\"Strecke\"); "
                                                   "may be given again")
        ->type_name("\"X,Y X,Y\"")
        ->take_all()
        ->expected(1)
        ->allow_extra_args(false);
    Area->add_option("--diameter", Diameter, "real diameter of every accepted ball (default: the "
                                             "\"BallDiameter\" setting)")
        ->type_name("D");
    Area->add_option("--diameters", AreaOptions.Diameters, "real diameters of single ball table rows")
        ->type_name("ROW=D,ROW=D")
        ->take_all()
        ->expected(1)
        ->allow_extra_args(false);
    Area->add_option("--unit", Unit, "unit of the result (default: the \"Unit\" setting)")->type_name("U");
    Area->add_flag("--json", AreaOptions.Json, "one JSON object with balls and triangles; with --measurement "
                                               "one line per file (JSON Lines)");
    Area->add_option("--measurement", AreaOptions.Measurements,
                     "recompute measurements saved by the window (\"Messung speichern\")")
        ->type_name("FILE.json ...")
        ->expected(1, CLI::detail::expected_max_vector_size);
    Area->add_option("--csv", AreaOptions.Csv, "also write one row per region (with --measurement: per file)")
        ->type_name("FILE.csv");
    Area->add_option("--model", Model, "perspective: first the real area on the photographed surface")
        ->type_name("text|perspective");
    Area->add_option("--focal-35mm", Focal35, "focal length in mm (35 mm terms); wins over the picture's EXIF "
                                              "data and the \"FocalLength35mm\" setting")
        ->type_name("MM");
    Area->add_option("--reduction", AreaReduction, "picture scales searched for balls, as for detect")
        ->type_name("auto|N");
    Area->add_flag("--append", AreaOptions.Append, kAppendHelp)->needs(Area->get_option("--csv"));
    Area->add_option("--scale", ScaleText, "scale the picture by a line over a known length (a ruler in the photo) "
                                           "instead of the balls: its two ends and its real length in the unit; "
                                           "no ball is detected")
        ->type_name("\"X,Y X,Y=LENGTH\"");
    Regions.AddTo(App);
    LastValueWins(App);
  }

  // Saved pages belong to one picture; many would overwrite each other.
  void CheckSavesForOnePicture() const {
    const TDetectOptions& o = DetectOptions;
    if (!o.Batch) return;
    for (const auto& [name, path] : {std::pair{"--save-accu", o.SaveAccu}, std::pair{"--save-edge", o.SaveEdge},
                                     std::pair{"--save-marked", o.SaveMarked}, std::pair{"--save-chart", o.SaveChart}})
      if (!path.empty())
        throw ECliUsage(std::string(name) + " braucht eine einzelne Bilddatei, nicht mehrere oder einen Ordner");
  }

  // A picture with its polygon, or saved measurements that name both.
  void CheckAreaSources() const {
    const TAreaOptions& o = AreaOptions;
    if (!o.Measurements.empty()) {
      for (const char* name :
           {"PICTURE", "--polygon", "--name", "--line", "--diameter", "--diameters", "--unit", "--scale"})
        if (Area->count(name))
          throw ECliUsage(std::string(name) + " geht nicht mit --measurement: die Messdatei nennt es");
      if (o.Json && !o.Csv.empty()) throw ECliUsage("--measurement nimmt --json oder --csv, nicht beides");
      return;
    }
    if (o.Picture.empty()) throw ECliUsage("keine Bilddatei angegeben");
    if (!Area->count("--polygon") && !Area->count("--line"))
      throw ECliUsage("area braucht --polygon \"X,Y X,Y ...\" oder --line \"X,Y X,Y\"");
    if (o.Names.size() > o.Polygons.size())
      throw ECliUsage(std::to_string(o.Names.size()) + " Namen für " + std::to_string(o.Polygons.size()) +
                      " Polygone: jedes --name benennt ein --polygon");
    // Typed values are checked before any picture opens.
    for (const std::string& polygon : o.Polygons) ParsePolygon(polygon);
    for (const std::string& line : o.Lines) ParseLine(line);
    CheckDiameterTexts(o.Diameter ? &*o.Diameter : nullptr, o.Diameters);
    if (Area->count("--scale")) CheckScaleAlone();
  }

  // A line's scale replaces the balls: what belongs to them cannot go with it.
  void CheckScaleAlone() const {
    ParseScale(ScaleText);
    for (const char* name : {"--diameter", "--diameters", "--model", "--focal-35mm", "--reduction"})
      if (Area->count(name) && !(std::string(name) == "--model" && Model == "text"))
        throw ECliValue(std::string(name) + " geht nicht mit --scale: der Maßstab kommt dann von der Strecke, "
                                            "nicht von den Kugeln");
  }

  // Values CLI11 cannot check by itself, then the filled record.
  TCommand Command() {
    if (Regions.Parsed()) return Regions.Options();
    if (Detect->parsed()) {
      if (!Chart.empty()) {
        if (!ReadCliInt(Chart[0], DetectOptions.ChartIndex) || DetectOptions.ChartIndex < 0)
          throw ECliValue("--save-chart braucht eine Diagrammnummer 0, 1, 2 ..., nicht '" + Chart[0] + "'");
        DetectOptions.SaveChart = Chart[1];
      }
      if (Detect->count("--jobs") && (!ReadCliInt(Jobs, DetectOptions.Jobs) || DetectOptions.Jobs < 1))
        throw ECliValue("--jobs braucht eine Anzahl Bilder 1, 2, ..., nicht '" + Jobs + "'");
      DetectOptions.Reduction = ParseReduction(Reduction);
      DetectOptions.Batch = CheckPictureList(DetectOptions.Pictures, DetectOptions.Source, DetectOptions.Batch);
      CheckSavesForOnePicture();
      return DetectOptions;
    }
    if (Area->count("--diameter")) AreaOptions.Diameter = Diameter;
    if (Area->count("--scale")) AreaOptions.Scale = ScaleText;
    CheckAreaSources();
    if (Area->count("--unit")) AreaOptions.Unit = Unit;
    if (Area->count("--model") && Model != "text" && Model != "perspective")
      throw ECliValue("--model ist text oder perspective, nicht '" + Model + "'");
    AreaOptions.Perspective = Model == "perspective";
    if (Area->count("--focal-35mm")) AreaOptions.Focal35 = ParseFocal35(Focal35);
    AreaOptions.Reduction = ParseReduction(AreaReduction);
    return AreaOptions;
  }
};

}  // namespace

TCommand ParseCommandLine(const std::vector<std::string>& args) {
  // After "--" every argument is a name, even "-h".
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return THelpRequest{};
    if (a == "--version") return TVersionRequest{};
  }
  TGrammar grammar;
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    grammar.App.parse(reversed);
  } catch (const CLI::ParseError& e) {
    throw ECliUsage(UsageErrorText(e));
  }
  return grammar.Command();
}

std::string UsageText() {
  return "Aufruf:\n"
         "  korvella-cli detect PICTURE [--json] [--save-accu FILE.bmp] [--save-edge FILE.bmp]\n"
         "                      [--save-marked FILE.bmp] [--save-chart N FILE.bmp] [--csv FILE.csv]\n"
         "  korvella-cli detect PICTURE|FOLDER ... [--json] [--csv FILE.csv] [--jobs N] [--batch]\n"
         "                      [--reduction auto|N] [--files-from FILE|- [-0]] [--recursive]\n"
         "  korvella-cli area PICTURE --polygon \"X,Y X,Y ...\" [--name NAME] [--polygon ... [--name ...]]\n"
         "                    [--line \"X,Y X,Y\" ...] [--diameter D] [--diameters ROW=D,ROW=D ...] [--unit U]\n"
         "                    [--json] [--csv FILE.csv]\n"
         "                    [--model text|perspective] [--focal-35mm MM] [--reduction auto|N]\n"
         "  korvella-cli area PICTURE --polygon \"X,Y X,Y ...\" ... --scale \"X,Y X,Y=LENGTH\" [--line ...]\n"
         "                    [--unit U] [--json] [--csv FILE.csv]\n"
         "  korvella-cli area --measurement FILE.json ... [--json | --csv FILE.csv]\n"
         "                    [--model text|perspective] [--focal-35mm MM] [--reduction auto|N]\n"
         "  korvella-cli regions PICTURE|FOLDER ... [--class green|dark|bright|auto] [--min-area A]\n"
         "                    [--fill-holes] [--diameter D] [--diameters ROW=D,ROW=D ...] [--unit U]\n"
         "                    [--json] [--csv FILE.csv] [--save-overlay DIR] [--model text|perspective]\n"
         "                    [--focal-35mm MM] [--jobs N] [--batch] [--files-from FILE|- [-0]]\n"
         "                    [--recursive]\n"
         "  korvella-cli --help | --version\n";
}

std::string HelpText() {
  TGrammar grammar;
  std::string text = UsageText() +
                     "\nPICTURE is a BMP, PNG, JPEG, TIFF or WebP file (a camera's orientation is applied).\n"
                     "Balls of about 20 to 1000 px diameter in the photo are found (--reduction auto);\n"
                     "the halved picture alone (--reduction 2) finds balls of about 40 to 79 px.\n\n";
  for (const CLI::App* command : {grammar.Detect, grammar.Area, grammar.Regions.Command()}) {
    text += command->get_name() + ": " + command->get_description() + "\n";
    for (const CLI::Option* option : command->get_options()) {
      const std::string name = option->get_name(false, true);
      std::string line = "  " + name + (option->get_type_name().empty() || option->get_positional() ? "" : " " + option->get_type_name());
      line.resize(std::max<size_t>(line.size() + 2, 34), ' ');
      text += line + option->get_description() + "\n";
    }
    text += "\n";
  }
  return text +
         "Numbers are read and written with a decimal point in every locale (\"1=6.5,2=7\");\n"
         "a decimal comma is refused. The settings file korvella.ini beside the window's\n"
         "program file gives the defaults.\n"
         "\n"
         "--model perspective prints the real area on the photographed surface first\n"
         "(pinhole camera, surface plane through the balls' contact points), then the\n"
         "text model's output. It needs the focal length: --focal-35mm, else the\n"
         "picture's EXIF data, else \"FocalLength35mm\" in section \"Camera\" of korvella.ini.\n"
         "\n"
         "--scale \"X,Y X,Y=LENGTH\" scales a picture without balls by a line over a known\n"
         "length, as \"Maßstab aus Strecke setzen…\" in the window: no ball is detected, every\n"
         "area, perimeter and length takes (LENGTH / line length in px)^2 per square pixel\n"
         "of the halved picture. The JSON object then has \"scale\" with the line, the CSV\n"
         "rows end with scale,scale_length,scale_pixels; there is no perspective model.\n"
         "\n"
         "--csv FILE is written whole when the command ends (an interrupted run leaves the\n"
         "earlier file); its last column \"error\" names why a picture failed. --csv - puts\n"
         "the table on standard output and the report on standard error. No output may be\n"
         "one of the inputs, nor replace a picture or measurement unless it is one itself.\n"
         "--save-* write PNG, BMP, TIFF or JPEG by the extension, BMP without one.\n"
         "Every JSON object ends with \"format\" and \"version\"; docs/json.md of the sources\n"
         "lists every field with its unit. A name that is not UTF-8 is written with each\n"
         "stray byte as \\udcXX, in JSON and CSV alike; a CSV cell that would start a\n"
         "spreadsheet formula (=, +, -, @, tab, CR) gets a leading '.\n"
         "\n"
         "Examples:\n"
         "  korvella-cli detect samples/balls.bmp --json\n"
         "  korvella-cli detect photo.bmp --save-marked marked.bmp --save-chart 1 chart1.bmp\n"
         "  korvella-cli detect tray/*.bmp field-trial/ --json --jobs 4 --csv balls.csv > results.jsonl\n"
         "  korvella-cli area photo.bmp --polygon \"100,100 300,100 300,250 100,250\" --diameter 12 \\\n"
         "                   --diameters 2=24 --unit mm --json\n"
         "  korvella-cli area --measurement tray/*.json --csv areas.csv\n"
         "  korvella-cli area photo.bmp --polygon \"10,10 90,10 90,60\" --name Blatt1 \\\n"
         "                   --polygon \"120,10 200,10 200,80\" --name Blatt2 --csv leaves.csv\n"
         "  korvella-cli area photo.bmp --polygon \"10,10 90,10 90,60\" --scale \"5,200 405,200=100\" --unit mm\n"
         "  korvella-cli regions leaves/ --class green --diameter 20 --csv leaves.csv --save-overlay checked/\n"
         "\n"
         "Several pictures run in parallel in one process; their results come in the order\n"
         "given. A picture that fails is reported (an \"error\" line with --json, else on\n"
         "standard error) and the others go on. Progress is shown on standard error when it\n"
         "is a terminal.\n"
         "\n"
         "Exit codes: 0 done, 1 input it cannot work with (the reason on standard error;\n"
         "for several pictures: any of them failed), 2 wrong usage (an unknown option, a\n"
         "missing or malformed value), 130 interrupted.\n";
}

namespace {

std::vector<TPoint> ParseVertices(const std::string& text, const std::string& option) {
  std::vector<TPoint> vertices;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const size_t comma = word.find(',');
    TPoint p;
    if (comma == std::string::npos || !ReadCliInt(word.substr(0, comma), p.X) ||
        !ReadCliInt(word.substr(comma + 1), p.Y))
      throw ECliValue(option + ": ungültige Ecke '" + word + "', erwartet X,Y in ganzen Pixeln, z. B. \"10,20 80,20 80,70\"");
    vertices.push_back(p);
  }
  return vertices;
}

}  // namespace

std::pair<TPoint, TPoint> ParseLine(const std::string& text) {
  const std::vector<TPoint> ends = ParseVertices(text, "--line");
  if (ends.size() != 2)
    throw ECliValue("--line: eine Strecke braucht 2 Enden \"X,Y X,Y\", angegeben " + std::to_string(ends.size()));
  return {ends[0], ends[1]};
}

TScaleLine ParseScale(const std::string& text) {
  const size_t equals = text.rfind('=');
  const std::string ends = text.substr(0, equals == std::string::npos ? text.size() : equals);
  const std::vector<TPoint> points = ParseVertices(ends, "--scale");
  if (equals == std::string::npos || points.size() != 2)
    throw ECliValue("--scale braucht zwei Enden und die Länge, z. B. \"10,20 410,20=100\", nicht '" + text + "'");
  TScaleLine line{points[0], points[1], 0};
  const std::string length = text.substr(equals + 1);
  if (!ReadCliNumber(length, line.Length) || !(line.Length > 0))
    throw ECliValue("--scale: die Länge '" + length + "' ist keine Zahl größer als 0" + DecimalCommaHint(length));
  if (line.From.X == line.To.X && line.From.Y == line.To.Y)
    throw ECliValue("--scale: Anfang und Ende der Strecke sind derselbe Punkt");
  return line;
}

std::vector<TPoint> ParsePolygon(const std::string& text) {
  const std::vector<TPoint> vertices = ParseVertices(text, "--polygon");
  if (vertices.size() < 3)
    throw ECliValue("--polygon: ein Polygon braucht mindestens 3 Ecken, angegeben " + std::to_string(vertices.size()));
  return vertices;
}


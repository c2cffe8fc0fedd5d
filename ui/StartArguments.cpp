#include "ui/StartArguments.h"

TStartRequest ReadStartArguments(const std::vector<std::string>& args) {
  TStartRequest request;
  bool namesOnly = false;
  for (const std::string& a : args) {
    if (!namesOnly && a == "--") {
      namesOnly = true;
      continue;
    }
    if (!namesOnly && (a == "--help" || a == "-h")) return {TStartRequest::Help, {}};
    if (!namesOnly && a == "--version") return {TStartRequest::Version, {}};
    if (request.Picture.empty()) request.Picture = a;
  }
  return request;
}

std::string StartHelpText() {
  return "Aufruf: korvella [BILD]\n"
         "       korvella [--] BILD\n"
         "       korvella --help | --version\n"
         "\n"
         "Korvella findet helle Referenzkugeln in einem Foto und misst die Fläche\n"
         "markierter Polygone in realen Einheiten. BILD (BMP, PNG, JPEG, TIFF oder WebP)\n"
         "wird beim Start geöffnet; nach -- darf sein Name mit - beginnen.\n"
         "\n"
         "Ohne Fenster, für Stapel und Skripte: korvella-cli --help\n";
}

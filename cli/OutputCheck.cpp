#include "cli/OutputCheck.h"

#include <iostream>

#include "imaging/PictureSave.h"

void CheckCliOutputs(const std::vector<TCliOutput>& outputs, const std::vector<std::string>& inputs) {
  for (const TCliOutput& output : outputs) {
    if (output.Path.empty() || output.Path == "-") continue;
    if (output.Writes == TFileContent::Picture && !PictureFormatOf(output.Path, "BMP"))
      throw ECliOutputRefused(output.Option + ": " + UnknownPictureExtensionMessage(output.Path));
    const std::string refusal = OutputRefusal(output.Path, output.Writes, inputs);
    if (!refusal.empty()) throw ECliOutputRefused(output.Option + ": " + refusal);
  }
}

std::ostream& ReportStream(bool tableOnStandardOutput) { return tableOnStandardOutput ? std::cerr : std::cout; }

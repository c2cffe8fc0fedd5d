#include "cli/OutputCheck.h"

#include <iostream>

#include "imaging/PictureSave.h"

void CheckCliOutputs(const std::vector<TCliOutput>& outputs, const std::vector<std::string>& inputs) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const TCliOutput& output = outputs[i];
    if (output.Path.empty() || output.Path == "-") continue;
    // Two outputs of one name: the later would replace the earlier.
    for (size_t k = 0; k < i; ++k)
      if (outputs[k].Path == output.Path || SameFile(outputs[k].Path, output.Path))
        throw ECliOutputRefused(output.Option + ": " + output.Path + " ist schon die Ausgabe von " + outputs[k].Option +
                                ".");
    if (output.Writes == TFileContent::Picture && !PictureFormatOf(output.Path, "BMP"))
      throw ECliOutputRefused(output.Option + ": " + UnknownPictureExtensionMessage(output.Path));
    const std::string refusal = OutputRefusal(output.Path, output.Writes, inputs);
    if (!refusal.empty()) throw ECliOutputRefused(output.Option + ": " + refusal);
  }
}

std::ostream& ReportStream(bool tableOnStandardOutput) { return tableOnStandardOutput ? std::cerr : std::cout; }

#pragma once
// Shared set-up of the fuzz targets. A target aborts (and libFuzzer keeps
// the input) when a property it checks does not hold.
#include <cstddef>
#include <cstdint>
#include <string>

// A headless Qt application (fonts for the charts), created once.
void EnsureApplication();

// Stops the run with the reason when a property is broken.
void Require(bool holds, const std::string& what);

// The input as text.
std::string TextOf(const uint8_t* data, size_t size);

// The input written to a file of this process's own, named with the tag and
// extension; its path.
std::string WriteInputFile(const std::string& tag, const uint8_t* data, size_t size);

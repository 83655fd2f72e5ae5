#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Fuzz targets hand their input to code that reads files: these helpers put the bytes
// into a file of the process's own in the temporary folder, replaced at every call.
namespace FuzzInput {

// Writes data to the process's file named after suffix and returns its path.
QString writeFile(const std::uint8_t *data, std::size_t size, const QString &suffix);

} // namespace FuzzInput

// The entry point every target defines; libFuzzer calls it, and so does the replay
// driver that the ordinary tests run over the kept findings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

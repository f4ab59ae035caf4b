#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzing {

// A folder of the run's own, with its trailing separator, for readers that take their input
// only as a file. It lies in memory (/dev/shm) where the system has it: the profile file
// replaces itself through a new file and syncs it to disk, which on a real disk allowed only
// some 70 inputs a second. Made once, removed at exit.
const QString &inputFolder();

// Puts the input into that folder under `name`, replacing what an earlier input left there;
// its path, or an empty text when the file cannot be written.
QString writeInputFile(const QString &name, const uint8_t *data, size_t size);

} // namespace fuzzing

#pragma once

// A measurement taken in a fresh process of the same benchmark program: the operator meets a
// screen's first run, with nothing warmed up by earlier iterations. The child is this very
// program started again with QUILLORY_BENCH_CHILD naming the measurement; it runs the
// measurement once, prints each figure as "name value" on a line of its own and ends.
//
//   const benchsupport::FreshMeasurement openScreen("open-screen", [](const QStringList &args) {
//       ... // set up, then time the first run
//       return benchsupport::Figures { { "program_ms", ms } };
//   });
//   ...
//   const benchsupport::Figures figures = openScreen.run({ path });
#include <QStringList>

#include <functional>
#include <map>
#include <string>

namespace benchsupport {

using Figures = std::map<std::string, double>;
using Measurement = std::function<Figures(const QStringList &args)>;

class FreshMeasurement {
public:
    // Registers the measurement under its name; made at namespace scope.
    FreshMeasurement(const char *name, Measurement measure);

    // Runs the measurement in a new process and returns its figures; throws
    // std::runtime_error when the child fails or prints no figures.
    Figures run(const QStringList &args = {}) const;

private:
    std::string m_name;
};

// In a child started by FreshMeasurement::run: runs the asked measurement, prints its figures
// and returns true, for main to end the process. False in any other process.
bool runAskedMeasurement(int &exitCode);

} // namespace benchsupport

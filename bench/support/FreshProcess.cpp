/*
 * Runs a named measurement in a fresh copy of this same executable and reads its figures back.
 * Each FreshMeasurement registers its function by name while static objects are built. run starts
 * the program with ChildVariable set to that name and the arguments after ArgumentsFollow. The
 * child's main calls runAskedMeasurement, which prints one "name value" line per figure for run to
 * parse.
 */
#include "FreshProcess.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <exception>
#include <sstream>
#include <stdexcept>

namespace benchsupport {
namespace {

const char ChildVariable[] = "QUILLORY_BENCH_CHILD";
// Marks the child's arguments, after which Google Benchmark's own flags never stand.
const QString ArgumentsFollow = QStringLiteral("--fresh-measurement-args");

// Keeping the map function-local makes it exist before the first registration from any file's
// static object; emplace keeps the first registration under a repeated name.
std::map<std::string, Measurement> &measurements()
{
    static std::map<std::string, Measurement> registered;
    return registered;
}

} // namespace

FreshMeasurement::FreshMeasurement(const char *name, Measurement measure) : m_name(name)
{
    measurements().emplace(m_name, std::move(measure));
}

Figures FreshMeasurement::run(const QStringList &args) const
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), QString::fromStdString(m_name));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList { ArgumentsFollow } + args);
    // Waits with no timeout; a crash or a nonzero exit code throws.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the fresh process of '" + m_name + "' failed");
    Figures figures;
    std::istringstream lines(child.readAllStandardOutput().toStdString());
    std::string name;
    double value = 0;
    // Reading stops at the first pair that does not parse.
    while (lines >> name >> value)
        figures[name] = value;
    if (figures.empty())
        throw std::runtime_error("the fresh process of '" + m_name + "' gave no figures");
    return figures;
}

bool runAskedMeasurement(int &exitCode)
{
    const QByteArray asked = qgetenv(ChildVariable);
    if (asked.isEmpty())
        return false;
    const auto found = measurements().find(asked.toStdString());
    // Stays 1 unless the measurement returns; its error text goes to stderr, which run forwards.
    exitCode = 1;
    if (found == measurements().end()) {
        std::fprintf(stderr, "no measurement named %s\n", asked.constData());
        return true;
    }
    QStringList args = QCoreApplication::arguments();
    // For example, [program, marker, folder, file, count] becomes [folder, file, count].
    args = args.mid(args.indexOf(ArgumentsFollow) + 1);
    try {
        for (const auto &[name, value] : found->second(args))
            std::printf("%s %.17g\n", name.c_str(), value);
        exitCode = 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", asked.constData(), e.what());
    }
    return true;
}

} // namespace benchsupport

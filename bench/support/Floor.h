#pragma once

// The floor a benchmark of the program is measured against: the same work done on the same
// file through the sqlite3 library's own API, timed in the same run, interleaved with the
// program's, so that the machine's noise falls on both. And the process's peak memory.
#include <QString>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchsupport {

// A database file opened with sqlite3 itself; every failure throws.
class SqliteFile {
public:
    explicit SqliteFile(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const std::string error = sqlite3_errmsg(m_db);
            sqlite3_close(m_db);
            throw std::runtime_error(error);
        }
    }
    ~SqliteFile() { sqlite3_close(m_db); }
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    sqlite3 *handle() const { return m_db; }

    void exec(const char *sql) const
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string text = error ? error : "sqlite3_exec failed";
            sqlite3_free(error);
            throw std::runtime_error(text);
        }
    }

    // A prepared statement, finalized with the object.
    class Statement {
    public:
        Statement(const SqliteFile &file, const char *sql)
        {
            if (sqlite3_prepare_v2(file.handle(), sql, -1, &m_statement, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(file.handle()));
        }
        ~Statement() { sqlite3_finalize(m_statement); }
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        sqlite3_stmt *operator*() const { return m_statement; }

    private:
        sqlite3_stmt *m_statement = nullptr;
    };

private:
    sqlite3 *m_db = nullptr;
};

// Times the program and its floor once per iteration and reports the medians ("program_ms",
// "floor_ms") and the median of each iteration's ratio ("ratio"), the pair run side by side
// under the same load. The benchmark's own time is the program's: register it with
// UseManualTime(). A time taken elsewhere (in a fresh process) is recorded as it is.
//
//   FloorComparison compare(state);
//   for (auto _ : state) {
//       reset();
//       compare.program([&] { ... });
//       reset();
//       compare.floor([&] { ... });
//   }
//   compare.report();
class FloorComparison {
public:
    explicit FloorComparison(benchmark::State &state) : m_state(state) { }

    void program(const std::function<void()> &work) { programSeconds(timed(work)); }
    void floor(const std::function<void()> &work) { floorSeconds(timed(work)); }
    void programSeconds(double seconds)
    {
        m_program.push_back(seconds);
        m_state.SetIterationTime(seconds);
    }
    void floorSeconds(double seconds) { m_floor.push_back(seconds); }

    void report()
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(m_program.size(), m_floor.size()); ++i) {
            if (m_floor[i] > 0)
                ratios.push_back(m_program[i] / m_floor[i]);
        }
        m_state.counters["program_ms"] = median(m_program) * 1000;
        m_state.counters["floor_ms"] = median(m_floor) * 1000;
        m_state.counters["ratio"] = median(ratios);
    }

private:
    static double timed(const std::function<void()> &work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }

    benchmark::State &m_state;
    std::vector<double> m_program;
    std::vector<double> m_floor;
};

// The process's resident memory from /proc/self/status, in MiB: "VmRSS" now, "VmHWM" the
// peak since the start or since resetPeakMemory().
inline double residentMiB(const char *field = "VmRSS:")
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
    }
    return 0;
}
inline double peakResidentMiB()
{
    return residentMiB("VmHWM:");
}
// Lets the peak start again from the present size (Linux: "5" to clear_refs).
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace benchsupport

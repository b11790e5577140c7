#pragma once
// Start-up data of the chart engine: the pair table read from "Metrics.dat"
// in the folder of the host program's executable when the module starts.
//
// The table is written only by LoadMetrics and FreeMetrics, which run on the
// thread that loads or unloads the module, before the first request and after
// the last one; request threads never touch it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Name of the data file, beside the host program's executable.
inline constexpr std::string_view MetricsFileName = "Metrics.dat";

// Size of the pair data of one record, bytes.
inline constexpr std::size_t PairMetricsDataSize = 960000;

// One record of "Metrics.dat": 960,008 bytes, body numbers little-endian.
struct TPairMetricsRecord {
    int32_t I;                                      // body i of the pair
    int32_t J;                                      // body j of the pair
    std::array<uint8_t, PairMetricsDataSize> Data;  // stored unchanged
};
static_assert(sizeof(TPairMetricsRecord) == 960008);

// Most records a "Metrics.dat" may hold: ten times the 100 records of a file
// with one record for each ordered body pair, rounded up to 1024 (about
// 938 MiB). A larger file is refused before it is read.
inline constexpr std::size_t MaxMetricsRecords = 1024;

// The checks a "Metrics.dat" that exists must pass, in the order they are
// made; the first one failed is named in the refusal.
enum class TMetricsCheck {
    Unreadable,  // the system refused to open, examine or read it
    NotARegularFile,
    Empty,
    TooShort,  // its last record is cut short
    TooLarge,  // more than MaxMetricsRecords records
};

// A "Metrics.dat" that exists but cannot be read whole: raised out of the
// module's start-up. what() is "cannot read <path>: <check>: <detail>", the
// check being "unreadable", "not a regular file", "empty", "too short" or
// "too large", the detail saying what was found (and for an unreadable file
// the system's reason). code() carries the system's error code, and
// std::errc::io_error for a file that fails one of the other checks.
class TMetricsReadError : public std::system_error {
public:
    TMetricsReadError(std::error_code code, TMetricsCheck check, const std::string& path,
                      const std::string& detail);
    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Path() const noexcept { return FPath; }

private:
    std::string FPath;
    std::string FMessage;
};

// The pair table: for each body pair (i, j), 0..9 each, the position of its
// record in Records, or -1 when the file has none; Index[i][j] = Index[j][i].
class TPlanetary_T {
public:
    // An empty table, filled from the file at path when anything exists
    // there. Records whose body numbers are not both in 0..9 are read and
    // dropped; a later record of a pair replaces an earlier one in the index.
    // Raises TMetricsReadError when what exists at path cannot be opened or
    // read whole (an empty file, a last record cut short, a device error),
    // when it is no regular file (a folder, a FIFO, a socket, a device;
    // opened without waiting for a writer) or holds more than
    // MaxMetricsRecords records, std::bad_alloc when memory runs out.
    explicit TPlanetary_T(const std::string& path);
    ~TPlanetary_T();
    TPlanetary_T(const TPlanetary_T&) = delete;
    TPlanetary_T& operator=(const TPlanetary_T&) = delete;

    std::array<std::array<int32_t, 10>, 10> Index;
    std::vector<std::unique_ptr<TPairMetricsRecord>> Records;  // in file order
};

// The module's pair table: created by LoadMetrics, released by FreeMetrics.
extern std::unique_ptr<TPlanetary_T> MetricsTable;

// Folder of the host program's executable (the process that loaded the
// module, not the module's own folder) with sub appended, "/" as separator:
// a final "/" is added before and after appending (unless already there; an
// empty sub adds nothing). The path of the executable is the target of
// /proc/self/exe.
std::string ExeSubfolder(std::string_view sub);

// Folder part of an executable's full path, with its final "/": everything up
// to and including the last "/" (empty when there is none).
std::string FolderOfPath(std::string_view path);

// Start-up step: MetricsTable := the table of "Metrics.dat" beside the host
// program's executable (LoadMetricsFrom(ExeSubfolder(""))).
void LoadMetrics();

// MetricsTable := the table of "Metrics.dat" in folder (a "/" is added to the
// folder when missing).
void LoadMetricsFrom(std::string_view folder);

// Unload step: releases MetricsTable, its records and blocks, when it exists.
void FreeMetrics();

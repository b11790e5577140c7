/*
 * Writes metrics files, sound and damaged, into throwaway folders, loads them, and checks the
 * resulting table or the exact error text. Data runs from a list of (i, j) pairs through
 * WriteMetrics to disk, then into a TPlanetary_T or the global MetricsTable, and is compared by
 * ExpectIndex or directly. Inputs that could block or exhaust memory go through a forked child
 * instead. Tests that use the global table rely on it being null again after a failed load or
 * FreeMetrics. The closing tests cover the path helpers and run a copy of this program to see
 * which folder the file is taken from.
 */
#include "chart/Metrics.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two 4-byte integers and 960000 bytes of data. The expected error texts below spell this number
// out in digits, so both must change together.
constexpr std::size_t RecordSize = 960008;

struct TRecordPair {
    int32_t i, j;
};

// A fresh empty folder under the system's temporary folder, removed at the end.
class TTempFolder {
public:
    TTempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "metrics-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern must be writable and names
        // the real folder only after this call.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        FPath = pattern;
    }
    ~TTempFolder()
    {
        std::error_code ec;
        // The error_code form does not throw, which matters in a destructor. Symbolic links are
        // removed as links, so the device files some tests point to are not touched.
        fs::remove_all(FPath, ec);
    }
    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

void PutInt32(std::vector<char>& bytes, std::size_t at, int32_t v)
{
    // Going through unsigned makes the shifts well defined for negative values and gives low byte
    // first on any host: 12 becomes 0C 00 00 00 and -1 becomes FF FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<char>((u >> (8 * b)) & 0xFF);
}

// Writes whole records (pair data: the byte 17 * record number + 1 repeated,
// the first data byte the record number) followed by extra bytes.
void WriteMetrics(const fs::path& file, const std::vector<TRecordPair>& records,
                  std::size_t extraBytes = 0)
{
    // Opening creates the file even when nothing follows, so no records and no extra bytes yield a
    // file of 0 bytes, which is not the same input as a missing file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (std::size_t n = 0; n < records.size(); ++n) {
        // Records 0, 1 and 2 are filled with 1, 18 and 35, so data taken from a neighbouring
        // record shows up as a wrong byte.
        std::vector<char> bytes(RecordSize, static_cast<char>(17 * n + 1));
        PutInt32(bytes, 0, records[n].i);
        PutInt32(bytes, 4, records[n].j);
        bytes[8] = static_cast<char>(n);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::vector<char> extra(extraBytes, 'x');
    out.write(extra.data(), static_cast<std::streamsize>(extra.size()));
}

// Text for failure messages, listing just the entries that differ from -1, such as " [3][5]=1
// [5][3]=1".
std::string IndexText(const TPlanetary_T& table)
{
    std::string s;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            if (table.Index[i][j] != -1)
                s += " [" + std::to_string(i) + "][" + std::to_string(j) +
                     "]=" + std::to_string(table.Index[i][j]);
    return s.empty() ? " all -1" : s;
}

// The position is a place in table.Records, which counts accepted records, not records in the
// file. Both orders of a pair need their own entry, since ExpectIndex does not mirror them.
struct TPairIndex {
    int i, j, position;
};

// Every index entry not listed must be -1.
void ExpectIndex(const TPlanetary_T& table, const std::vector<TPairIndex>& entries,
                 const std::string& what)
{
    int expected[10][10];
    for (auto& row : expected)
        for (int& e : row) e = -1;
    for (const TPairIndex& e : entries) expected[e.i][e.j] = e.position;
    // A failing ASSERT returns from this helper only, so one wrong table gives one message and the
    // caller goes on with its next case.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            ASSERT_EQ(table.Index[i][j], expected[i][j])
                << what << ": index[" << i << "][" << j << "]; table:" << IndexText(table);
}

}  // namespace

TEST(Metrics, LoadsWellFormedFiles)
{
    struct Case {
        const char* what;
        std::vector<TRecordPair> records;  // empty: no file at all
        std::vector<TPairIndex> index;
        std::size_t blocks;
    };
    // A replaced block loses its index entries but stays in Records. In the last case the file
    // records become blocks 0, 1 and 2, and both (1, 4) and (4, 1) end at 2, yet three blocks are
    // counted.
    const Case cases[] = {
        {"no file", {}, {}, 0},
        {"pairs (3, 5) and (5, 3)", {{3, 5}, {5, 3}}, {{3, 5, 1}, {5, 3, 1}}, 2},
        {"pair (2, 2)", {{2, 2}}, {{2, 2, 0}}, 1},
        {"pair (12, 1) is skipped", {{12, 1}}, {}, 0},
        {"records after a skipped one still load",
         {{12, 1}, {-1, 0}, {0, 9}},
         {{0, 9, 0}, {9, 0, 0}},
         1},
        {"a later record of a pair replaces the earlier",
         {{1, 4}, {0, 0}, {4, 1}},
         {{1, 4, 2}, {4, 1, 2}, {0, 0, 1}},
         3},
    };
    for (const Case& c : cases) {
        TTempFolder folder;
        const fs::path file = folder.Path() / "Metrics.dat";
        // The guard is what makes the "no file" case: calling WriteMetrics with an empty list
        // would leave a 0-byte file, which is an error rather than an empty table.
        if (!c.records.empty()) WriteMetrics(file, c.records);
        const TPlanetary_T table(file.string());
        ExpectIndex(table, c.index, c.what);
        EXPECT_EQ(table.Records.size(), c.blocks) << c.what;
    }
}

TEST(Metrics, KeepsAcceptedRecordsWholeInFileOrder)
{
    TTempFolder folder;
    const fs::path file = folder.Path() / "Metrics.dat";
    // The skipped record in the middle makes block numbers and file record numbers differ: block 1
    // comes from file record 2, whose fill byte is 35.
    WriteMetrics(file, {{3, 5}, {12, 1}, {5, 3}});
    const TPlanetary_T table(file.string());
    ASSERT_EQ(table.Records.size(), 2u);
    // File records 0 and 2; their pair data as written, byte for byte.
    const std::size_t fileRecord[] = {0, 2};
    for (std::size_t n = 0; n < 2; ++n) {
        const TPairMetricsRecord& r = *table.Records[n];
        const auto fill = static_cast<uint8_t>(17 * fileRecord[n] + 1);
        EXPECT_EQ(r.I, n == 0 ? 3 : 5);
        EXPECT_EQ(r.J, n == 0 ? 5 : 3);
        EXPECT_EQ(r.Data[0], fileRecord[n]) << "block " << n;
        std::size_t differing = 0;
        // Counting the differences yields a single failure message instead of one for each wrong
        // byte. The count starts at 1 because Data[0] holds the record number.
        for (std::size_t k = 1; k < r.Data.size(); ++k) differing += r.Data[k] != fill;
        EXPECT_EQ(differing, 0u) << "block " << n;
    }
}

TEST(Metrics, FileThatCannotBeReadWholeFailsWithItsPath)
{
    struct Case {
        const char* what;
        std::size_t records;
        std::size_t extraBytes;
        const char* reason;
    };
    const Case cases[] = {
        {"0 bytes", 0, 0, ": empty: 0 bytes"},
        {"960007 bytes", 0, 960007, ": too short: record 0 is cut short: 960007 of 960008 bytes"},
        {"one record and 5 bytes", 1, 5, ": too short: record 1 is cut short: 5 of 960008 bytes"},
    };
    for (const Case& c : cases) {
        TTempFolder folder;
        const fs::path file = folder.Path() / "Metrics.dat";
        std::vector<TRecordPair> records(c.records, TRecordPair{1, 2});
        WriteMetrics(file, records, c.extraBytes);
        // A missing file loads as an empty table, so the file must be there for the error to come
        // from its contents.
        ASSERT_TRUE(fs::exists(file)) << c.what;
        try {
            LoadMetricsFrom(folder.Path().string());
            ADD_FAILURE() << c.what << ": no error raised";
        } catch (const TMetricsReadError& e) {
            const std::string message = e.what();
            // Damaged contents carry the same io_error code as a failing device; the message text
            // is what tells the two apart.
            EXPECT_EQ(e.code(), std::make_error_code(std::errc::io_error)) << c.what;
            EXPECT_EQ(e.Path(), file.string()) << c.what;
            EXPECT_EQ(message, "cannot read " + file.string() + c.reason);
        }
        EXPECT_EQ(MetricsTable, nullptr) << c.what;
    }
}

TEST(Metrics, DeviceErrorsAndUnopenableFilesFail)
{
    // A read that the system refuses: /proc/self/mem at address 0.
    {
        TTempFolder folder;
        const fs::path file = folder.Path() / "Metrics.dat";
        // The link's target counts as a regular file and opens normally, so the error has to come
        // from the read itself.
        fs::create_symlink("/proc/self/mem", file);
        try {
            const TPlanetary_T table(file.string());
            ADD_FAILURE() << "no error raised for a failing read";
        } catch (const TMetricsReadError& e) {
            EXPECT_EQ(e.code(), std::error_code(EIO, std::generic_category())) << e.what();
            EXPECT_EQ(std::string(e.what()),
                      "cannot read " + file.string() +
                          ": unreadable: read failed in record 0: " + e.code().message());
        }
    }
    // A file without read permission (the superuser may read it anyway).
    if (::geteuid() != 0) {
        TTempFolder folder;
        const fs::path file = folder.Path() / "Metrics.dat";
        WriteMetrics(file, {{1, 1}});
        // The folder can still be cleaned up afterwards, because deleting a file needs write
        // permission on its folder, not on the file.
        fs::permissions(file, fs::perms::none);
        try {
            const TPlanetary_T table(file.string());
            ADD_FAILURE() << "no error raised for an unreadable file";
        } catch (const TMetricsReadError& e) {
            EXPECT_EQ(e.code(), std::error_code(EACCES, std::generic_category())) << e.what();
            EXPECT_EQ(std::string(e.what()),
                      "cannot read " + file.string() +
                          ": unreadable: cannot open the file: " + e.code().message());
        }
    }
}

// Loads the table of path in a child process whose time and address space
// are bounded (a loader that blocks or grows without end fails the case
// instead of the test run). Returned: "loaded", "error: " + the error's
// text, or what ended the child otherwise.
std::string LoadInBoundedChild(const fs::path& path)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ::alarm(5);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's shadow memory alone is larger
        // Past 1 GiB of address space allocations fail, which turns runaway growth into
        // std::bad_alloc and the outcome "out of memory".
        const rlimit space{1u << 30, 1u << 30};
        ::setrlimit(RLIMIT_AS, &space);
#endif
        std::string outcome;
        try {
            const TPlanetary_T table(path.string());
            outcome = "loaded";
        } catch (const TMetricsReadError& e) {
            outcome = std::string("error: ") + e.what();
        } catch (const std::bad_alloc&) {
            outcome = "out of memory";
        }
        // _exit leaves without running destructors or the test framework's shutdown. A normal
        // return would let the child's copy of the caller's TTempFolder delete the folder the
        // parent is still using.
        const ssize_t written = ::write(pipeFds[1], outcome.data(), outcome.size());
        ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string outcome;
    char buffer[512];
    // The read returns 0 only once every write end is closed, which is why the parent closed its
    // own copy first. An interrupted read is retried and any other error ends the loop.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        outcome.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never
    // exit. It also keeps the child from staying behind as a zombie.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status)) +
               (WTERMSIG(status) == SIGALRM ? " (blocked for 5 s)" : "");
    return outcome;
}

TEST(Metrics, AnythingButARegularFileFailsAtOnce)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. An ASSERT
        // failing inside one leaves that lambda, not the test.
        void (*make)(const fs::path& file);
        const char* kind;
    };
    // Each kind misbehaves differently if read: a FIFO without a writer blocks on opening,
    // /dev/zero never ends, and /dev/null looks like an empty file. Links are followed, so the
    // kind named is that of the target.
    const Case cases[] = {
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "a FIFO"},
        {"a symbolic link to /dev/zero",
         [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, "a character device"},
        {"a symbolic link to /dev/null",
         [](const fs::path& file) { fs::create_symlink("/dev/null", file); }, "a character device"},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "a folder"},
    };
    for (const Case& c : cases) {
        TTempFolder folder;
        const fs::path file = folder.Path() / "Metrics.dat";
        c.make(file);
        const std::string expected =
            "error: cannot read " + file.string() + ": not a regular file: " + c.kind;
        EXPECT_EQ(LoadInBoundedChild(file), expected) << c.what;
    }
}

TEST(Metrics, FileBeyondTheSizeBoundFailsWithoutBeingRead)
{
    // A sparse file of one record more than the bound: no disk, and the
    // loader refuses it from its size.
    TTempFolder folder;
    const fs::path file = folder.Path() / "Metrics.dat";
    WriteMetrics(file, {{1, 2}});
    // With the bound at 1024 records the file becomes 1025 * 960008 = 984008200 bytes. Its first
    // record is valid, so the size is the one ground for refusing it.
    fs::resize_file(file, (MaxMetricsRecords + 1) * RecordSize);
    const std::string expected = "error: cannot read " + file.string() + ": too large: " +
                                 std::to_string((MaxMetricsRecords + 1) * RecordSize) +
                                 " bytes, more than 1024 records (983048192 bytes)";
    EXPECT_EQ(LoadInBoundedChild(file), expected);
}

TEST(Metrics, LoadAndFreeTheModuleTable)
{
    TTempFolder folder;
    WriteMetrics(folder.Path() / "Metrics.dat", {{3, 5}});
    // The folder is accepted with or without a closing slash.
    for (const std::string& given : {folder.Path().string(), folder.Path().string() + "/"}) {
        LoadMetricsFrom(given);
        ASSERT_NE(MetricsTable, nullptr) << given;
        // The record was written as (3, 5) and is looked up as [5][3], so the mirrored entry is
        // checked too.
        EXPECT_EQ(MetricsTable->Index[5][3], 0) << given;
        FreeMetrics();
        EXPECT_EQ(MetricsTable, nullptr);
    }
    FreeMetrics();  // no table: nothing to do
    EXPECT_EQ(MetricsTable, nullptr);
}

TEST(ExeSubfolder, FolderOfTheRunningExecutable)
{
    const std::string exeFolder = fs::canonical("/proc/self/exe").parent_path().string() + "/";
    struct Case {
        std::string sub, expected;
    };
    const Case cases[] = {
        {"", exeFolder},
        {"Cache", exeFolder + "Cache/"},
        {"Cache/", exeFolder + "Cache/"},
        {"a/b", exeFolder + "a/b/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExeSubfolder(c.sub), c.expected) << "sub '" << c.sub << "'";
}

TEST(ExeSubfolder, FolderOfPath)
{
    struct Case {
        std::string path, expected;
    };
    // The result is everything up to and including the last slash, so a bare name gives an empty
    // text and a path ending in a slash comes back unchanged. The 300-letter folder checks that
    // long names are not cut.
    const Case cases[] = {
        {"/usr/lib/pricelevels/host", "/usr/lib/pricelevels/"},
        {"/host", "/"},
        {"host", ""},
        {"/a/b/", "/a/b/"},
        {"/" + std::string(300, 'd') + "/host", "/" + std::string(300, 'd') + "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderOfPath(c.path), c.expected) << "path '" << c.path << "'";
}

// Run by LoadMetrics.BesideTheExecutableOnly in a copy of this program: loads
// the table beside the copy and prints what it found.
TEST(LoadMetricsChild, ReportsTheTable)
{
    const char* expect = std::getenv("PL_METRICS_CHILD_EXPECT");
    // In an ordinary run the variable is unset and the test skips itself.
    if (!expect) GTEST_SKIP() << "runs only as the child of LoadMetrics.BesideTheExecutableOnly";
    LoadMetrics();
    ASSERT_NE(MetricsTable, nullptr);
    const std::string found = MetricsTable->Records.empty()
                                  ? "empty"
                                  : "index35=" + std::to_string(MetricsTable->Index[3][5]);
    // The marker lets the parent find the result among the framework's own output. It is printed
    // before the check, so it appears even when the check fails.
    std::printf("METRICS-CHILD-FOUND %s\n", found.c_str());
    EXPECT_EQ(found, expect);
    FreeMetrics();
}

TEST(LoadMetrics, BesideTheExecutableOnly)
{
    // host/ holds a copy of this program (the host executable); module/ is
    // another folder (the module's own, and the working folder of the run).
    TTempFolder root;
    const fs::path host = root.Path() / "host";
    const fs::path module = root.Path() / "module";
    fs::create_directories(host);
    fs::create_directories(module);
    const fs::path exe = host / "hostprogram";
    fs::copy_file(fs::canonical("/proc/self/exe"), exe);
    // This file is the decoy: if the loader looked in the working folder, the first case would
    // report index35=0 instead of "empty".
    WriteMetrics(module / "Metrics.dat", {{3, 5}});

    struct Case {
        const char* what;
        bool besideExe;
        const char* expected;
    };
    // The order matters: the file written beside the executable stays there, so the case without
    // it has to run first.
    const Case cases[] = {
        {"Metrics.dat beside the module but not beside the executable", false, "empty"},
        {"Metrics.dat beside the executable", true, "index35=0"},
    };
    for (const Case& c : cases) {
        if (c.besideExe) WriteMetrics(host / "Metrics.dat", {{5, 3}});
        const std::string command = "cd '" + module.string() + "' && PL_METRICS_CHILD_EXPECT='" +
                                    c.expected + "' '" + exe.string() +
                                    "' --gtest_filter=LoadMetricsChild.ReportsTheTable 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << "\n" << output;
        // Exit status 0 alone proves little, since a skipped test or a filter that matches nothing
        // also ends with 0. The marker shows that the child really loaded a table.
        EXPECT_NE(output.find(std::string("METRICS-CHILD-FOUND ") + c.expected), std::string::npos)
            << c.what << "\n"
            << output;
    }
}

// Start-up data: the pair table of "Metrics.dat" and the folder of the host
// program's executable.

#include "chart/Metrics.h"

#include <bit>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Executable.h"

static_assert(std::endian::native == std::endian::little,
              "the body numbers of Metrics.dat are read as little-endian");

std::unique_ptr<TPlanetary_T> MetricsTable;

namespace {

// s with "/" appended unless it already ends in one; the empty text stays
// empty.
std::string IncludeSlash(std::string s)
{
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

// The refusal of a file the system would not open, examine or read.
TMetricsReadError Unreadable(const std::string& path, const std::string& step)
{
    return TMetricsReadError(std::error_code(errno, std::generic_category()),
                             TMetricsCheck::Unreadable, path, step);
}

// The refusal of a file that fails one of the loader's own checks.
TMetricsReadError Refused(TMetricsCheck check, const std::string& path, const std::string& detail)
{
    return TMetricsReadError(std::make_error_code(std::errc::io_error), check, path, detail);
}

const char* CheckText(TMetricsCheck check)
{
    switch (check) {
    case TMetricsCheck::Unreadable:
        return "unreadable";
    case TMetricsCheck::NotARegularFile:
        return "not a regular file";
    case TMetricsCheck::Empty:
        return "empty";
    case TMetricsCheck::TooShort:
        return "too short";
    case TMetricsCheck::TooLarge:
        return "too large";
    }
    return "unreadable";
}

// What a file that is no regular file is.
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "neither a file nor a folder";
}

// Closes a file descriptor on every path out of the loader.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
    ~TFileHandle()
    {
        if (FFd >= 0) ::close(FFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

// Reads up to size bytes; returns the count read (less than size only at the
// end of the file). A failing read raises the loader's error.
std::size_t ReadBlock(int fd, void* buffer, std::size_t size, const std::string& path,
                      std::size_t recordNo)
{
    auto* p = static_cast<uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, p + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Unreadable(path, "read failed in record " + std::to_string(recordNo));
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// True when anything (a file, a folder, a FIFO, ...) exists at path. A path
// that cannot be examined for another reason than its absence raises the
// loader's error.
bool ExistsAt(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        throw Unreadable(path, "cannot examine the file");
    }
    return true;
}

}  // namespace

TMetricsReadError::TMetricsReadError(std::error_code code, TMetricsCheck check,
                                     const std::string& path, const std::string& detail)
    : std::system_error(code),
      FPath(path),
      FMessage("cannot read " + path + ": " + CheckText(check) + ": " + detail +
               (check == TMetricsCheck::Unreadable ? ": " + code.message() : std::string()))
{
}

TPlanetary_T::TPlanetary_T(const std::string& path)
{
    for (auto& row : Index) row.fill(-1);
    if (!ExistsAt(path)) return;

    // Opened without waiting (a FIFO would wait for a writer), then required
    // to be a regular file: a folder has no records, and a FIFO, a socket or
    // a device (/dev/zero behind a link) has no end to read to.
    TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Fd() < 0) throw Unreadable(path, "cannot open the file");
    struct stat st;
    if (::fstat(file.Fd(), &st) != 0) throw Unreadable(path, "cannot examine the file");
    if (!S_ISREG(st.st_mode))
        throw Refused(TMetricsCheck::NotARegularFile, path, KindOf(st.st_mode));

    constexpr std::size_t recordSize = sizeof(TPairMetricsRecord);
    const std::string tooLarge = "more than " + std::to_string(MaxMetricsRecords) + " records (" +
                                 std::to_string(MaxMetricsRecords * recordSize) + " bytes)";
    if (static_cast<uint64_t>(st.st_size) > MaxMetricsRecords * recordSize)
        throw Refused(TMetricsCheck::TooLarge, path,
                      std::to_string(st.st_size) + " bytes, " + tooLarge);
    // The size is checked again while reading: a file that grows (or one of
    // the system's files, whose size reads as 0) is read no further than the
    // bound.
    for (std::size_t recordNo = 0;; ++recordNo) {
        if (recordNo == MaxMetricsRecords) {
            uint8_t probe;
            if (ReadBlock(file.Fd(), &probe, 1, path, recordNo) == 0) break;
            throw Refused(TMetricsCheck::TooLarge, path, "it grew to " + tooLarge);
        }
        // Default-initialised: every byte is overwritten by the read.
        std::unique_ptr<TPairMetricsRecord> block(new TPairMetricsRecord);
        const std::size_t got = ReadBlock(file.Fd(), block.get(), recordSize, path, recordNo);
        if (got == 0 && recordNo > 0) break;  // the end of the file, right after a record
        if (got == 0 && recordNo == 0) throw Refused(TMetricsCheck::Empty, path, "0 bytes");
        if (got < recordSize)
            throw Refused(TMetricsCheck::TooShort, path,
                          "record " + std::to_string(recordNo) + " is cut short: " +
                              std::to_string(got) + " of " + std::to_string(recordSize) + " bytes");
        const int32_t i = block->I;
        const int32_t j = block->J;
        if (i < 0 || i > 9 || j < 0 || j > 9) continue;  // read and dropped
        Records.push_back(std::move(block));
        const auto position = static_cast<int32_t>(Records.size() - 1);
        Index[i][j] = position;
        Index[j][i] = position;
    }
}

TPlanetary_T::~TPlanetary_T() = default;

std::string FolderOfPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    return std::string(path.substr(0, slash + 1));
}

std::string ExeSubfolder(std::string_view sub)
{
    const std::optional<std::string> exe = ExecutablePath();
    if (!exe)
        throw std::system_error(std::error_code(errno, std::generic_category()),
                                "cannot find the host program's executable (/proc/self/exe)");
    return IncludeSlash(IncludeSlash(FolderOfPath(*exe)) + std::string(sub));
}

void LoadMetricsFrom(std::string_view folder)
{
    MetricsTable = std::make_unique<TPlanetary_T>(IncludeSlash(std::string(folder)) +
                                                  std::string(MetricsFileName));
}

void LoadMetrics()
{
    LoadMetricsFrom(ExeSubfolder(""));
}

void FreeMetrics()
{
    MetricsTable.reset();
}

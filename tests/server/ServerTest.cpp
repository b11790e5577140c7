// Tests of the host program pricelevels-server as built: started on a free
// loopback port, spoken to over HTTP and stopped with SIGTERM; and started
// beside an unreadable "Metrics.dat", which stops it with the reason.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/web/framework/PageText.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Firefox =
    "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0";

// A child process with its standard output and error read through pipes.
struct TChild {
    // -1 stands for no child. It must never reach kill, where -1 addresses every process the
    // caller may signal; TearDown therefore tests for a positive value first.
    pid_t Pid = -1;
    // The read ends of the two pipes. The struct closes nothing itself; whoever called Spawn does.
    int Out = -1;
    int Err = -1;
};

// Returns without waiting for the program to start. A failed pipe or fork shows as Pid -1, while a
// program that cannot be executed shows only later, as exit status 127.
TChild Spawn(const std::string& program, const std::vector<std::string>& args)
{
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // Descriptors 1 and 2 stay open across execv, so the new program writes into the pipes
        // without knowing of them.
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and the flushing of buffers
        // that the child copied from the test process, which would otherwise print test output
        // twice.
        _exit(127);
    }
    // The parent must give up its write ends: a pipe reports end of file only when its last writer
    // is gone, so ReadAll would wait forever on a pipe held open by its own process.
    close(out[1]);
    close(err[1]);
    return {pid, out[0], err[0]};
}

// Reads from fd until the text holds a line break or the time is up.
std::string ReadLine(int fd, int timeoutMs)
{
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (text.find('\n') == std::string::npos) {
        // The time left is worked out anew each round, so output that trickles in cannot stretch
        // the limit: 4000 ms into a limit of 10000, poll waits 6000 at most. A value of 0 or less
        // ends the loop first, since poll takes a negative timeout as no limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        // A read may bring more than one line. What follows the line break is returned too and is
        // gone from the pipe for a later ReadAll.
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// Reads until end of file or an error and has no time limit of its own. On a child's pipe it
// returns once the writers are gone; on a socket from Connect the receive timeout ends it, with
// whatever had arrived.
std::string ReadAll(int fd)
{
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// Waits for the child's end; returns its wait status, or -1 after the time.
int WaitFor(pid_t pid, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child runs. The check comes before the look at the clock, so
        // a timeout of 0 still asks once. A hit also reaps the child, so its status can be fetched
        // a single time and the pid must not be used afterwards.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

struct THttpResponse {
    // Stays 0 when no complete head arrived, so a failed connection or a timeout fails each
    // comparison with a real status.
    int Status = 0;
    std::string Head;
    std::string Body;

    // Returns the value of the first header of that name, or an empty string. The search starts at
    // the first line break and so skips the status line. In "HTTP/1.1 302 Found\r\nLocation:
    // /a\r\n" pos is 18 and end is 32, the line is the 12 characters from 20, and the value starts
    // at its index 10: "/a".
    std::string Header(const std::string& name) const
    {
        std::size_t pos = Head.find("\r\n");
        while (pos != std::string::npos && pos + 2 < Head.size()) {
            const std::size_t end = Head.find("\r\n", pos + 2);
            const std::string line = Head.substr(pos + 2, end - pos - 2);
            // The size is tested before the index is used, and the colon must follow directly, so
            // "Location" does not match a longer name that begins with it. Header names are
            // compared without regard to case, as HTTP requires.
            if (line.size() > name.size() + 1 && line[name.size()] == ':' &&
                strncasecmp(line.c_str(), name.c_str(), name.size()) == 0)
                return line.substr(line.find_first_not_of(' ', name.size() + 1));
            pos = end;
        }
        return {};
    }
};

int Connect(int port)
{
    // SOCK_CLOEXEC keeps the socket out of programs that Spawn starts; an inherited copy would
    // hold the connection open after close here.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    // Ten seconds without data make a read fail, which ends ReadAll. Without this, a server that
    // kept the connection open would hang the test.
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// Takes everything up to the close of the connection as one response. Body is the raw bytes after
// the blank line; no transfer coding is undone.
THttpResponse ReadResponse(int fd)
{
    std::string data = ReadAll(fd);
    THttpResponse r;
    const std::size_t headEnd = data.find("\r\n\r\n");
    if (headEnd == std::string::npos) return r;
    // The 2 keeps the line break of the last header, so that Header finds an end for every line;
    // the 4 below also steps over the blank line.
    r.Head = data.substr(0, headEnd + 2);
    r.Body = data.substr(headEnd + 4);
    // "HTTP/1.1 " is 9 characters long, so the code stands at indexes 9 to 11, and a head of more
    // than 12 characters has all three digits.
    if (r.Head.size() > 12) r.Status = std::atoi(r.Head.c_str() + 9);
    return r;
}

// One request on its own connection ("Connection: close").
THttpResponse Http(int port, const std::string& method, const std::string& path,
                   const std::string& body = {}, const std::string& extraHeaders = {})
{
    const int fd = Connect(port);
    if (fd < 0) return {};
    // "Connection: close" makes the server end the stream, which is how ReadResponse learns that
    // the response is complete. Each line in extraHeaders must bring its own line break, because
    // the blank line follows directly.
    std::string request = method + " " + path +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + Firefox +
                          "\r\nConnection: close\r\n" + extraHeaders;
    // An empty body adds no headers, which lets a caller declare lengths of its own through
    // extraHeaders without sending a single byte of body.
    if (!body.empty())
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    // A server that refuses early may close before everything is sent; MSG_NOSIGNAL turns the
    // SIGPIPE that would kill the test process into an error return.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    THttpResponse r = ReadResponse(fd);
    close(fd);
    return r;
}

// A server of the build tree, on a free port.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port, so the number has to be read back from the
        // first line the server prints. That line also shows that requests may begin.
        Child = Spawn(PL_SERVER_PATH, {"--port", "0", "--bind", "127.0.0.1"});
        ASSERT_GT(Child.Pid, 0);
        const std::string line = ReadLine(Child.Out, 10000);
        const std::string key = "serving http://127.0.0.1:";
        const std::size_t at = line.find(key);
        ASSERT_NE(at, std::string::npos) << "first line: '" << line << "'";
        // atoi stops at the first character that is no digit, so text after the port does no harm:
        // "40123/" gives 40123.
        Port = std::atoi(line.c_str() + at + key.size());
        ASSERT_GT(Port, 0) << "first line: '" << line << "'";
    }
    void TearDown() override
    {
        // GoogleTest also calls this after a failed assertion, when the server may still run. The
        // zero timeout asks once; only a child not yet reaped is killed, and the second wait
        // collects it so that no zombie stays behind.
        if (Child.Pid > 0 && WaitFor(Child.Pid, 0) == -1) {
            kill(Child.Pid, SIGKILL);
            WaitFor(Child.Pid, 5000);
        }
        if (Child.Out >= 0) close(Child.Out);
        if (Child.Err >= 0) close(Child.Err);
    }

    TChild Child;
    int Port = 0;
};

}  // namespace

TEST_F(ServerTest, ServesTheCalculatorAndStopsAtSigterm)
{
    const THttpResponse start = Http(Port, "GET", "/");
    ASSERT_EQ(start.Status, 302) << start.Head;
    const std::string location = start.Header("Location");
    // Fatal on failure, since the page, its form and the report are all reached through this
    // address.
    ASSERT_TRUE(IsPageAddress(location, 1)) << location;

    const THttpResponse page = Http(Port, "GET", location);
    EXPECT_EQ(page.Status, 200);
    EXPECT_EQ(page.Header("Referrer-Policy"), "no-referrer");
    EXPECT_NE(page.Body.find("name=\"IWButton1\" id=\"IWButton1\" value=\"Calculate!\""),
              std::string::npos);

    // The form as a browser encodes it: "9%3A30" is 9:30 and "Calculate%21" is the value of the
    // pressed button, checked on the page above.
    const std::string body =
        "IWEdit2=19&IWComboBox1=11&IWEdit3=9%3A30&IWEdit4=2026&IWButton1=Calculate%21"
        "&IWComboBox8=0&IWEdit7=5&IWComboBox14=1&IWEdit1=1000&IWMemo1=&IWEdit5=100"
        "&IWCheckBox1=on&IWComboBox2=1&IWComboBox3=1";
    const THttpResponse report = Http(Port, "POST", Action(page.Body), body);
    EXPECT_EQ(report.Status, 200);
    // The bounds follow from the posted fields: 1000 in IWEdit1, less and plus the 100 in IWEdit5.
    EXPECT_NE(report.Body.find("Planetary levels in the range: 900.00  1100.00"),
              std::string::npos);

    const THttpResponse unknown = Http(Port, "GET", "/EXEC/1/0123456789abcdef0123456789abcdef");
    EXPECT_EQ(unknown.Status, 404);
    EXPECT_NE(unknown.Body.find("Session not found. Session may have expired."), std::string::npos);

    ASSERT_EQ(kill(Child.Pid, SIGTERM), 0);
    const int status = WaitFor(Child.Pid, 10000);
    ASSERT_NE(status, -1) << "the server did not stop";
    // By default SIGTERM ends a process by signal, and WIFEXITED would be false. A normal exit
    // shows that the server caught the signal and shut down by itself.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Read only after the child has ended, as ReadAll waits for end of file. The first line was
    // already taken in SetUp.
    EXPECT_NE(ReadAll(Child.Out).find("stopped"), std::string::npos);
    // The child is reaped. With the old pid left in place, waitpid would fail in TearDown, WaitFor
    // would return -1 and SIGKILL would go to a number that may by then belong to another process.
    Child.Pid = -1;
}

// One server takes all these requests in turn, so each answer also shows that the refusals before
// it did not bring the server down.
TEST_F(ServerTest, BoundsWhatOneRequestMayCost)
{
    // A declared body above 64 KiB is refused before it is sent.
    const THttpResponse declared =
        Http(Port, "POST", "/EXEC/1/0123456789abcdef0123456789abcdef", {},
             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 65537\r\n");
    // 65537 is one byte over 64 KiB, and no body follows. The answer must rest on the headers
    // alone: a server that waited for the body would let the read time out and leave Status at 0.
    EXPECT_EQ(declared.Status, 413);

    // A chunked body that grows above 64 KiB is refused as well.
    {
        const int fd = Connect(Port);
        ASSERT_GE(fd, 0);
        const std::string head =
            "POST /EXEC/1/0123456789abcdef0123456789abcdef HTTP/1.1\r\n"
            "Host: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n\r\n";
        send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        // 0x8000 is 32768 bytes. Two chunks make 65536, exactly the bound, and the third takes the
        // body past it; no header announces the total.
        const std::string chunk = "8000\r\n" + std::string(0x8000, 'a') + "\r\n";
        // A failed send ends the loop without failing the test, because the server may refuse and
        // close before the last chunk.
        for (int i = 0; i < 3; ++i)
            if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
        send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
        const THttpResponse r = ReadResponse(fd);
        close(fd);
        EXPECT_EQ(r.Status, 413);
    }

    // Two lengths of one body are refused, and the server goes on serving.
    const THttpResponse twoLengths =
        Http(Port, "POST", "/EXEC/1/0123456789abcdef0123456789abcdef", {},
             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1\r\n"
             "Content-Length: 2\r\n");
    EXPECT_EQ(twoLengths.Status, 400);

    // Oversized headers are refused.
    const THttpResponse bigHeader =
        Http(Port, "GET", "/", {}, "X-Filler: " + std::string(100000, 'x') + "\r\n");
    // Either status counts as a refusal: 431 names the headers, 413 the size of the request.
    EXPECT_TRUE(bigHeader.Status == 431 || bigHeader.Status == 413) << bigHeader.Status;

    // A body just within the bound reaches the module.
    const THttpResponse start = Http(Port, "GET", "/");
    const std::string location = start.Header("Location");
    // "IWEdit1=" has 8 characters, so the body is 8 + 65528 = 65536 bytes, the largest allowed and
    // one less than the length refused above. It goes to the session just opened, since an unknown
    // one would answer 404.
    const std::string body = "IWEdit1=" + std::string((64u << 10) - 8, '7');
    const THttpResponse big = Http(Port, "POST", location, body);
    EXPECT_EQ(big.Status, 200);
}

TEST(ServerStartup, UnreadableMetricsFileStopsTheServerWithTheReason)
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/pricelevels-server-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path server = dir / "pricelevels-server";
    // The program and its module are copied into a directory of their own, so the broken file can
    // lie beside them without touching the build tree.
    fs::copy_file(PL_SERVER_PATH, server);
    fs::copy_file(PL_MODULE_PATH, dir / fs::path(PL_MODULE_PATH).filename());
    // A record cut short: the file exists but cannot be read whole.
    {
        // The inner block closes the stream, so all 100 bytes are on disk before the server
        // starts.
        std::ofstream f(dir / "Metrics.dat", std::ios::binary);
        f << std::string(100, '\0');
    }

    TChild child = Spawn(server.string(), {"--port", "0"});
    ASSERT_GT(child.Pid, 0);
    const int status = WaitFor(child.Pid, 20000);
    const std::string out = ReadAll(child.Out);
    const std::string err = ReadAll(child.Err);
    close(child.Out);
    close(child.Err);
    ASSERT_NE(status, -1) << "the server did not exit";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(err.find("Metrics.dat"), std::string::npos) << err;
    // The failure has to come before the server announces its address.
    EXPECT_EQ(out.find("serving"), std::string::npos) << out;

    // The same reason must also be left in a file beside the program, as text that begins with
    // "Error: " and ends in a carriage return and line feed.
    std::ifstream errFile(dir / "pricelevels-server.err", std::ios::binary);
    std::stringstream text;
    text << errFile.rdbuf();
    const std::string line = text.str();
    EXPECT_EQ(line.rfind("Error: ", 0), 0u) << line;
    EXPECT_NE(line.find("Metrics.dat"), std::string::npos) << line;
    // Guards the next line: for a shorter text, size() - 2 would wrap around to a huge position
    // and substr would throw.
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");

    fs::remove_all(dir);
}

TEST(ServerStartup, HelpNamesEveryOptionWithItsDefault)
{
    TChild child = Spawn(PL_SERVER_PATH, {"--help"});
    ASSERT_GT(child.Pid, 0);
    // Nothing empties the pipes during the wait, so the output must fit into the pipe's buffer. A
    // child that wrote more would block and run into the time limit.
    const int status = WaitFor(child.Pid, 10000);
    const std::string out = ReadAll(child.Out);
    close(child.Out);
    close(child.Err);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Pieces of the help text, found anywhere in it. The entry with a line break inside also fixes
    // how the text wraps and how far the next line is indented.
    for (const char* line :
         {"--max-sessions N           most sessions open at once, 1..1000000 (default 5000)",
          "--session-memory MIB       MiB of memory all sessions may hold, 1..1048576\n"
          "                             (default 512)",
          "--sessions-per-address N   most sessions open at once from one "
          "client address",
          "enough for an office behind one address", "--route NAME               put NAME",
          "--trusted-proxy ADDRESS    a reverse proxy"})
        EXPECT_NE(out.find(line), std::string::npos) << out;
}

// Runs the real program, so it checks what the in-process tests of the options cannot: that a
// refusal becomes the exit status.
TEST(ServerStartup, BadOptionsAreRefused)
{
    // Among the rows, 2147483648 is one more than a signed 32-bit integer holds, and the proxy
    // values are a host name, a network and an IPv6 address in brackets, none of which is taken as
    // a proxy's address.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--port", "70000"},
                                                 {"--session-timeout", "0"},
                                                 {"--bind", "not-an-address"},
                                                 {"--session-memory", "0"},
                                                 {"--session-memory", "1048577"},
                                                 {"--session-memory", "1.5"},
                                                 {"--unknown"},
                                                 {"--max-connections", "0"},
                                                 {"--connections-per-address", "x"},
                                                 {"--request-timeout", "0"},
                                                 {"--send-timeout", "-1"},
                                                 {"--response-memory", "0"},
                                                 {"--response-memory"},
                                                 {"--trusted-proxy"},
                                                 {"--trusted-proxy", "proxy.example"},
                                                 {"--trusted-proxy", "127.0.0.0/8"},
                                                 {"--trusted-proxy", "[::1]"},
                                                 {"--sessions-per-address", "0"},
                                                 {"--sessions-per-address", "2147483648"},
                                                 {"--route"},
                                                 {"--route", ""},
                                                 {"--route", "a.b"},
                                                 {"--route", std::string(33, 'r')}}) {
        TChild child = Spawn(PL_SERVER_PATH, args);
        ASSERT_GT(child.Pid, 0);
        const int status = WaitFor(child.Pid, 10000);
        // Closed only after the wait: with no reader left, writing the refusal could end the child
        // by SIGPIPE, and WIFEXITED would be false.
        close(child.Out);
        close(child.Err);
        // A server that accepted the value would go on serving, so a missed refusal shows up here,
        // after ten seconds.
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFEXITED(status));
        // The exact 2 tells a refused option from a program that could not be executed, which
        // gives 127.
        EXPECT_EQ(WEXITSTATUS(status), 2) << args[0];
    }
}

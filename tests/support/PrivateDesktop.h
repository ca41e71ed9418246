// A desktop of the test's own, as a screen reader's user has it: an X
// display (Xvfb), a session message bus, and the accessibility bus
// (at-spi2-core's launcher, which starts the bus and its registry) with the
// screen reader's switch on, so that a Qt program started with its
// variables (on the xcb platform) puts its windows on that bus, as it does on
// a real desktop. Each part runs in a process group of its own, ended with
// the desktop. Plain C++ and POSIX.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

class PrivateDesktop {
public:
    PrivateDesktop() = default;
    ~PrivateDesktop() { end(); }
    PrivateDesktop(const PrivateDesktop &) = delete;
    PrivateDesktop &operator=(const PrivateDesktop &) = delete;

    // Starts the display and the buses and waits until they answer; false,
    // with whyNot() set, when they cannot run here.
    bool start()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rivadur-desktop-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return fail("no temporary folder");
        m_folder = pattern;
        const std::string launcher = busLauncher();
        if (launcher.empty())
            return fail("at-spi-bus-launcher is not installed (package at-spi2-core)");
        if (!startPrinting({"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"}, "display",
                           m_display))
            return fail("Xvfb cannot be started (package xvfb)", "display.log");
        m_display = ":" + m_display;
        if (!startPrinting({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, "session-bus", m_sessionBus))
            return fail("dbus-daemon cannot be started (package dbus-daemon)", "session-bus.log");
        if (spawn({launcher, "--launch-immediately"}, m_folder + "/launcher") <= 0)
            return fail("at-spi-bus-launcher cannot be started");
        if (!waitUntil([&] { return busSend({"--print-reply", "/org/a11y/bus", "org.a11y.Bus.GetAddress"}); }))
            return fail("the accessibility bus does not answer", "launcher.log");
        // What a screen reader says as it starts.
        if (!busSend({"--print-reply", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                      "string:ScreenReaderEnabled", "variant:boolean:true"}))
            return fail("the accessibility bus refuses the screen reader's switch");
        return true;
    }
    const std::string &whyNot() const { return m_whyNot; }

    // What a program of this desktop finds in DISPLAY, DBUS_SESSION_BUS_ADDRESS
    // and XDG_RUNTIME_DIR.
    const std::string &display() const { return m_display; }
    const std::string &sessionBus() const { return m_sessionBus; }
    const std::string &runtimeFolder() const { return m_folder; }

    // Puts this process on the desktop, as a program started on it.
    void enter() const
    {
        setenv("DISPLAY", m_display.c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", m_sessionBus.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        unsetenv("AT_SPI_BUS_ADDRESS");
    }

    void end()
    {
        for (auto pid = m_groups.rbegin(); pid != m_groups.rend(); ++pid)
            endGroup(*pid);
        m_groups.clear();
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

private:
    static std::string busLauncher()
    {
        for (const char *path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"})
            if (::access(path, X_OK) == 0)
                return path;
        return {};
    }

    // Gives up, saying why and what the part's log (a file of the folder) says.
    bool fail(const std::string &why, const std::string &log = {})
    {
        m_whyNot = why;
        std::ifstream said(m_folder + "/" + log);
        std::string line;
        for (int lines = 0; !log.empty() && lines < 5 && std::getline(said, line); ++lines)
            m_whyNot += (lines == 0 ? ": " : " / ") + line;
        end();
        return false;
    }

    template <class Condition> static bool waitUntil(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Starts a program that prints one line once it is ready (to the file
    // `name` of the folder), and takes that line.
    bool startPrinting(const std::vector<std::string> &arguments, const std::string &name, std::string &line)
    {
        const std::string output = m_folder + "/" + name;
        const pid_t pid = spawn(arguments, output);
        if (pid <= 0)
            return false;
        bool printed = false;
        waitUntil([&] {
            std::ifstream in(output);
            printed = std::getline(in, line) && !in.eof() && !line.empty();
            return printed || ::waitpid(pid, nullptr, WNOHANG) == pid;
        });
        return printed;
    }

    // A message to the accessibility bus's launcher on the session bus; true
    // when it was answered.
    bool busSend(const std::vector<std::string> &arguments) const
    {
        std::vector<std::string> command = {"dbus-send", "--bus=" + m_sessionBus, "--dest=org.a11y.Bus"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const pid_t pid = spawnWith(command, "/dev/null", m_folder + "/bus-send.log", environment());
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::vector<std::string> environment() const
    {
        const char *path = std::getenv("PATH");
        std::vector<std::string> variables = {"PATH=" + std::string(path ? path : "/usr/bin:/bin"), "HOME=" + m_folder,
                                              "XDG_RUNTIME_DIR=" + m_folder};
        if (!m_display.empty())
            variables.push_back("DISPLAY=" + m_display);
        if (!m_sessionBus.empty())
            variables.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_sessionBus);
        return variables;
    }

    // A part of the desktop, in a process group of its own; what it says of
    // errors goes to `output` with ".log" added.
    pid_t spawn(const std::vector<std::string> &arguments, const std::string &output)
    {
        const pid_t pid = spawnWith(arguments, output, output + ".log", environment(), true);
        if (pid > 0)
            m_groups.push_back(pid);
        return pid;
    }

    // Its output goes to the file `output`, what it says of errors to
    // `errors`. A part of the desktop (`ownGroup`) leads a process group of
    // its own and is asked to end when this process ends, however it ends
    // (a test that aborts or is killed leaves no desktop behind).
    static pid_t spawnWith(std::vector<std::string> arguments, const std::string &output, const std::string &errors,
                           std::vector<std::string> variables, bool ownGroup = false)
    {
        std::vector<char *> argv;
        for (std::string &a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const pid_t parent = ::getpid();
        const pid_t pid = in >= 0 && out >= 0 && err >= 0 ? ::fork() : -1;
        if (pid == 0) {
            // Only what is safe between fork and exec.
            if (ownGroup && (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent))
                ::_exit(127);
            if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
                ::_exit(127);
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        for (const int file : {in, out, err})
            if (file >= 0)
                ::close(file);
        return pid;
    }

    // Ends the group that `pid` leads: asked first, then made to.
    static void endGroup(pid_t pid)
    {
        ::kill(-pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::waitpid(pid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    std::string m_folder;
    std::string m_display;
    std::string m_sessionBus;
    std::string m_whyNot;
    std::vector<pid_t> m_groups;
};

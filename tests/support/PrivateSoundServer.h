// A PulseAudio server of the test's own, with a null sink "faxsink"
// (described as "FaxSink") whose monitor is the source to record from: a
// child process that the test can stop (SIGSTOP), continue, and end and
// start again with the same sink, as an update of the desktop's sound server
// does. Its clients find it through PULSE_SERVER (serverAddress()). Plain
// C++ and POSIX, for the engine's tests and the program's alike.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

class PrivateSoundServer {
public:
    static constexpr const char *kSink = "faxsink";
    // The sink's monitor: the name the server knows it by (which the program
    // stores), and its description (which the program shows).
    static constexpr const char *kSourceName = "faxsink.monitor";
    static constexpr const char *kSourceDescription = "Monitor of FaxSink";

    PrivateSoundServer()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rivadur-sound-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
    }
    ~PrivateSoundServer()
    {
        end();
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    // Starts the server and waits until it answers; false, with whyNot() set,
    // when it cannot run here.
    bool start()
    {
        if (m_folder.empty())
            return fail("no temporary folder");
        if (!runToEnd({"paplay", "--version"}))
            return fail("paplay cannot be run (package pulseaudio-utils)");
        const std::string runtime = m_folder + "/pulse";
        const std::vector<std::string> environment = {"PATH=" + std::string(getenvOr("PATH", "/usr/bin:/bin")),
                                                      "HOME=" + m_folder, "XDG_RUNTIME_DIR=" + m_folder,
                                                      "PULSE_RUNTIME_PATH=" + runtime};
        m_pid = spawn(
            {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
             "--log-target=file:" + m_folder + "/pulse.log",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socketPath(),
             "--load=module-null-sink sink_name=" + std::string(kSink) + " sink_properties=device.description=FaxSink",
             "--load=module-always-sink"},
            &environment);
        if (m_pid <= 0)
            return fail("pulseaudio cannot be started (package pulseaudio)");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!answers()) {
            if (!running())
                return fail("pulseaudio ended at once; see " + m_folder + "/pulse.log");
            if (std::chrono::steady_clock::now() > deadline)
                return fail("pulseaudio does not answer");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    const std::string &whyNot() const { return m_whyNot; }

    // Starts the server as the one this process's sound clients use, for
    // the first test of the process alone (the engine is one per process, so
    // each test that records through it needs a process of its own). Answers
    // why it cannot; empty when the server runs.
    std::string startForTheFirstTestOfThisProcess()
    {
        static int testsInThisProcess = 0;
        if (testsInThisProcess++ > 0)
            return "needs a process of its own";
        return startAsTheServerOfThisProcess();
    }

    // Starts the server as the one this process's sound clients use from now
    // on. Answers why it cannot; empty when the server runs.
    std::string startAsTheServerOfThisProcess()
    {
        if (!start())
            return m_whyNot;
        setenv("PULSE_SERVER", serverAddress().c_str(), 1);
        return {};
    }

    // What PULSE_SERVER must hold for a client to use this server.
    std::string serverAddress() const { return "unix:" + socketPath(); }
    std::string socketPath() const { return m_folder + "/native"; }
    const std::string &folder() const { return m_folder; }

    // The server stops answering, its connections held (SIGSTOP), and goes on.
    void freeze() { signal(SIGSTOP); }
    void thaw() { signal(SIGCONT); }

    // The server ends, stopped or not (its clients' connections close).
    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGCONT);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // The server ends (its clients' connections close) and a new one starts
    // with the same sink.
    bool restart()
    {
        end();
        return start();
    }

    // Plays the WAV file into the sink, to its end (pactl and paplay come
    // with the package pulseaudio-utils).
    bool play(const std::string &wav) const { return runToEnd({"paplay", "--device=" + std::string(kSink), wav}); }

    // A 16-bit mono WAV file of a sine tone at half full scale.
    static void writeTone(const std::string &path, double hz, double seconds, int rate = 48000)
    {
        const auto samples = uint32_t(seconds * rate);
        std::ofstream out(path, std::ios::binary);
        const auto word = [&out](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.put(char((value >> (8 * i)) & 0xFF));
        };
        out << "RIFF";
        word(36 + samples * 2, 4);
        out << "WAVEfmt ";
        word(16, 4);
        word(1, 2);
        word(1, 2);
        word(uint32_t(rate), 4);
        word(uint32_t(rate) * 2, 4);
        word(2, 2);
        word(16, 2);
        out << "data";
        word(samples * 2, 4);
        for (uint32_t i = 0; i < samples; ++i)
            word(uint32_t(int16_t(std::lround(16383.0 * std::sin(2.0 * M_PI * hz * i / rate)))) & 0xFFFF, 2);
    }

    // Whether a stream of that name records from the server now (pactl list
    // source-outputs).
    bool recordsStreamNamed(const std::string &name) const { return streamsRecordingNamed(name) > 0; }
    // How many streams of that name record from the server now.
    int streamsRecordingNamed(const std::string &name) const
    {
        const std::string list = m_folder + "/source-outputs";
        if (!runToEnd({"pactl", "list", "source-outputs"}, list))
            return 0;
        std::ifstream in(list);
        int streams = 0;
        for (std::string line; std::getline(in, line);)
            streams += line.find("media.name = \"" + name + "\"") != std::string::npos;
        return streams;
    }

private:
    static const char *getenvOr(const char *name, const char *fallback)
    {
        const char *value = std::getenv(name);
        return value ? value : fallback;
    }

    bool fail(const std::string &why)
    {
        m_whyNot = why;
        end();
        return false;
    }

    // The program's environment, or `environment` in its place; its output
    // goes to the file `output`.
    static pid_t spawn(std::vector<std::string> arguments, const std::vector<std::string> *environment = nullptr,
                       const std::string &output = "/dev/null")
    {
        std::vector<char *> argv;
        for (std::string &a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment ? *environment : std::vector<std::string>{};
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t streams;
        posix_spawn_file_actions_init(&streams);
        posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&streams, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int failed =
            posix_spawnp(&pid, argv[0], &streams, nullptr, argv.data(), environment ? envp.data() : environ);
        posix_spawn_file_actions_destroy(&streams);
        return failed ? -1 : pid;
    }

    // Runs a client of this server to its end; true when it succeeded.
    bool runToEnd(std::vector<std::string> arguments, const std::string &output = "/dev/null") const
    {
        std::vector<std::string> environment;
        for (char **e = environ; *e; ++e)
            if (std::string(*e).rfind("PULSE_SERVER=", 0) != 0)
                environment.emplace_back(*e);
        environment.push_back("PULSE_SERVER=" + serverAddress());
        const pid_t pid = spawn(std::move(arguments), &environment, output);
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    bool answers() const { return runToEnd({"pactl", "info"}); }

    bool running()
    {
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            m_pid = -1;
        return m_pid > 0;
    }

    void signal(int number) const
    {
        if (m_pid > 0)
            ::kill(m_pid, number);
    }

    std::string m_folder;
    std::string m_whyNot;
    pid_t m_pid = -1;
};

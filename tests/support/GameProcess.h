#pragma once
// Runs the real game binary for end-to-end tests: start it with extra
// environment, find its window, send it keys and mouse clicks through
// xdotool, ask the window to close, and wait for the exit code.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class GameProcess {
public:
    // `environment` entries are "NAME=value" (added) or "NAME=" (removed).
    bool start(const std::vector<std::string>& environment = {})
    {
        const char* dir = std::getenv("BRIMBLEFROST_TEST_DIR");
        outputPath = std::string(dir ? dir : "/tmp") + "/game-stdout-" + std::to_string(getpid()) + "-" +
                     std::to_string(runs++) + ".txt";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool overridden = false;
            for (const std::string& change : environment)
                overridden |= entry.compare(0, change.find('=') + 1, change, 0, change.find('=') + 1) == 0;
            if (!overridden)
                env.push_back(entry);
        }
        for (const std::string& change : environment)
            if (change.back() != '=')
                env.push_back(change);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char* argv[] = {const_cast<char*>(BRIMBLEFROST_EXE), nullptr};
        const int rc = posix_spawn(&pid, BRIMBLEFROST_EXE, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }

    // Waits for the game's window; returns its X window id or 0.
    unsigned long findWindow(double timeoutSeconds = 60.0)
    {
        const auto deadline = clock::now() + seconds(timeoutSeconds);
        while (clock::now() < deadline) {
            const std::string out = capture("xdotool search --name '^Brimblefrost!$' 2>/dev/null");
            if (!out.empty())
                return window = std::stoul(out);
            if (exited(0.2))
                return 0;
        }
        return 0;
    }

    void key(const char* keyName) { run("xdotool key --window " + std::to_string(window) + " " + keyName); }

    void click(int x, int y)
    {
        run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
            std::to_string(y) + " click 1");
    }

    // What the window manager's close button does: WM_DELETE_WINDOW.
    void requestClose()
    {
        withDisplay([this](Display* display) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
        });
    }

    // Starts the game (as start() does) and sends WM_DELETE_WINDOW to each
    // top-level window made on the display from then on, the moment the X
    // server reports it, until the process ends or `timeoutSeconds` pass.
    // Returns how many were sent, or -1 when the display or the game could
    // not be reached.
    int startAndCloseNewWindowsAtOnce(double timeoutSeconds)
    {
        // Listening starts before the game does, so no window is missed.  A
        // busy server can refuse a connection for a moment: try again.
        Display* display = nullptr;
        for (int attempt = 0; attempt < 50 && !(display = XOpenDisplay(nullptr)); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!display)
            return -1;
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
        const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        int sent = start() ? 0 : -1;
        const auto deadline = clock::now() + seconds(timeoutSeconds);
        while (sent >= 0 && clock::now() < deadline && !exited(0.0)) {
            if (!XPending(display)) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            XEvent created;
            XNextEvent(display, &created);
            if (created.type != CreateNotify || created.xcreatewindow.override_redirect)
                continue;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window = created.xcreatewindow.window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            XFlush(display);
            ++sent;
        }
        XSync(display, False); // errors arrive while the handler is ours
        XSetErrorHandler(previous);
        XCloseDisplay(display);
        return sent;
    }

    // What another program's XDestroyWindow does (xdotool windowclose).
    void destroyWindow()
    {
        withDisplay([this](Display* display) { XDestroyWindow(display, window); });
    }

    // Waits until the game's window no longer exists; false on timeout.
    bool windowGone(double timeoutSeconds)
    {
        bool gone = false;
        withDisplay([&](Display* display) {
            const auto deadline = clock::now() + seconds(timeoutSeconds);
            XWindowAttributes attributes;
            while (!(gone = XGetWindowAttributes(display, window, &attributes) == 0) && clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        return gone;
    }

    // Repeats `action` every few seconds until the process ends (true) or
    // the timeout passes (false).
    template <typename Action>
    bool repeatUntilExit(Action action, double timeoutSeconds)
    {
        const auto deadline = clock::now() + seconds(timeoutSeconds);
        while (clock::now() < deadline) {
            action();
            if (exited(5.0))
                return true;
        }
        return false;
    }

    // True once the process has ended (within the timeout); sets exitCode.
    bool exited(double timeoutSeconds)
    {
        if (pid <= 0)
            return true;
        const auto deadline = clock::now() + seconds(timeoutSeconds);
        do {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (clock::now() < deadline);
        return false;
    }

    std::string output() const
    {
        std::ifstream in(outputPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ~GameProcess()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t pid = -1;
    int exitCode = -1;
    unsigned long window = 0;

private:
    // Runs `requests` on a connection of its own, flushed and closed after.
    // The game may close its window at any moment, so BadWindow from a
    // request about it is expected and swallowed (Xlib's default handler
    // would end the test process).
    template <typename Requests>
    static void withDisplay(Requests requests)
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        requests(display);
        XSync(display, False); // errors arrive while the handler is ours
        XSetErrorHandler(previous);
        XCloseDisplay(display);
    }

    using clock = std::chrono::steady_clock;
    static std::chrono::duration<double> seconds(double s) { return std::chrono::duration<double>(s); }
    static int run(const std::string& command) { return std::system(command.c_str()); }
    static std::string capture(const std::string& command)
    {
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char line[256];
            if (std::fgets(line, sizeof line, pipe))
                out = line;
            pclose(pipe);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
            out.pop_back();
        return out;
    }

    std::string outputPath;
    int runs = 0;
};

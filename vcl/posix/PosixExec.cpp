// The program start behind WinExec on Linux: a Windows command line split by the Windows rules,
// the program started without a shell in a session of its own, and the result reported in
// Windows codes.
#include "vcl/posix/PosixExec.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "vcl/SysUtils.h"

namespace vcl {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The program name ends at the first blank outside quotes; quotes only group, so the
// backslashes of a directory name stay as they are.
std::string ProgramName(std::string_view line, std::size_t& pos) {
    std::string name;
    bool quoted = false;
    for (; pos < line.size() && (quoted || !IsBlank(line[pos])); ++pos) {
        if (line[pos] == '"') {
            quoted = !quoted;
        } else {
            name += line[pos];
        }
    }
    return name;
}

// A later argument: backslashes escape only a quote (2n + quote groups, 2n+1 + quote is a
// quote), and "" inside quotes is a quote.
std::string Argument(std::string_view line, std::size_t& pos) {
    std::string argument;
    bool quoted = false;
    while (pos < line.size()) {
        std::size_t backslashes = 0;
        for (; pos < line.size() && line[pos] == '\\'; ++pos) ++backslashes;
        if (pos < line.size() && line[pos] == '"') {
            argument.append(backslashes / 2, '\\');
            if (backslashes % 2 == 1) {
                argument += '"';
            } else if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
                argument += '"';
                ++pos;
            } else {
                quoted = !quoted;
            }
            ++pos;
            continue;
        }
        argument.append(backslashes, '\\');
        if (pos == line.size() || (!quoted && IsBlank(line[pos]))) break;
        argument += line[pos++];
    }
    return argument;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    // The command line is a C string: nothing after a NUL belongs to it.
    std::string_view line = commandLine.substr(0, commandLine.find('\0'));
    std::size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string_view::npos) return {};
    std::vector<std::string> words{ProgramName(line, pos)};
    while ((pos = line.find_first_not_of(" \t", pos)) != std::string_view::npos) {
        words.push_back(Argument(line, pos));
    }
    return words;
}

namespace {

constexpr unsigned kStarted = 33;  // any result above 31 means the program runs

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Any entry counts, even a link that leads nowhere: starting it then tells what is wrong.
bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Where the launcher's own file lies; empty when the system does not say.
std::string LauncherDirectory() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof buffer) return {};
    return DirectoryOf(std::string(buffer, length));
}

// A medium for both systems holds the Windows installer as setup.exe and this system's one
// beside it under the same name without ".exe": a program named with ".exe" is started as that
// other file where there is one.
std::string ThisSystemsProgram(const std::string& path) {
    constexpr std::string_view kExe = ".exe";
    // (no '/' makes rfind's npos + 1 wrap to 0: the whole path is the name)
    if (path.rfind('/') + 1 + kExe.size() >= path.size() ||
        strcasecmp(path.c_str() + path.size() - kExe.size(), kExe.data()) != 0) {
        return path;
    }
    std::string withoutExe = path.substr(0, path.size() - kExe.size());
    return Exists(withoutExe) && !IsDirectory(withoutExe) ? withoutExe : path;
}

// A relative program belongs to the medium: beside the launcher first, then in the current
// directory. Found in neither, it is reported as missing beside the launcher.
std::string ResolveProgram(const std::string& program) {
    if (program.empty() || program.front() == '/') return ThisSystemsProgram(program);
    std::string launcherDirectory = LauncherDirectory();
    if (launcherDirectory.empty()) return ThisSystemsProgram(program);
    std::string beside = ThisSystemsProgram(launcherDirectory + '/' + program);
    std::string here = ThisSystemsProgram(program);
    return Exists(beside) || !Exists(here) ? beside : here;
}

unsigned ResultFor(int error, const std::string& path) {
    switch (error) {
        case ENOENT:
            return IsDirectory(DirectoryOf(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
            return ERROR_PATH_NOT_FOUND;
        case ENOMEM:
        case EAGAIN:
        case EMFILE:
        case ENFILE:
        case E2BIG:
            return 0;  // out of memory or resources
        default:
            return ERROR_BAD_FORMAT;  // there, but not something this system can run
    }
}

// posix_spawn's two option sets, destroyed with the attempt that made them.
struct SpawnAttributes {
    posix_spawnattr_t value;
    const int initError = posix_spawnattr_init(&value);
    ~SpawnAttributes() {
        if (initError == 0) posix_spawnattr_destroy(&value);
    }
};

struct SpawnFileActions {
    posix_spawn_file_actions_t value;
    const int initError = posix_spawn_file_actions_init(&value);
    ~SpawnFileActions() {
        if (initError == 0) posix_spawn_file_actions_destroy(&value);
    }
};

// The installer runs on its own: its own session, every signal handled by default and none
// blocked, stdin from /dev/null, and none of the launcher's descriptors beyond 0-2.
int Configure(posix_spawnattr_t& attributes, posix_spawn_file_actions_t& actions) {
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    int error = posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0) {
        error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    return error;
}

// The launcher's environment, with the notice's variables set to what it gives.
std::vector<std::string> EnvironmentWith(const StartupNotice& notice) {
    const std::pair<std::string_view, std::string_view> given[] = {
        {"DESKTOP_STARTUP_ID=", notice.startupId},
        {"XDG_ACTIVATION_TOKEN=", notice.activationToken},
    };
    auto replaced = [&](std::string_view variable) {
        for (const auto& [name, value] : given)
            if (!value.empty() && variable.starts_with(name)) return true;
        return false;
    };
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        if (!replaced(*variable)) variables.emplace_back(*variable);
    for (const auto& [name, value] : given)
        if (!value.empty()) variables.push_back(std::string(name) + std::string(value));
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs path with words[0] replaced by it; returns 0 once it runs, else the errno of the
// failure, exec's own included.
int Spawn(const std::string& path, std::vector<std::string>& words, const StartupNotice& notice,
          pid_t& child) {
    SpawnAttributes attributes;
    SpawnFileActions actions;
    if (attributes.initError != 0) return attributes.initError;
    if (actions.initError != 0) return actions.initError;
    if (int error = Configure(attributes.value, actions.value)) return error;
    words[0] = path;
    std::vector<char*> argv = Pointers(words);
    std::vector<std::string> environment = EnvironmentWith(notice);
    std::vector<char*> envp = Pointers(environment);
    // Reaped only by SessionRuns: once the launcher ends, by whoever adopts it.
    return posix_spawn(&child, path.c_str(), &actions.value, &attributes.value, argv.data(),
                       envp.data());
}

// /proc/PID/stat: after the command's name in parentheses come the state and then the parent,
// process group and session.
struct ProcessStat {
    char state = '?';
    pid_t session = -1;
};

// The next number of /proc/PID/stat after the blanks before it.
bool NextId(const char*& at, pid_t& id) {
    while (*at == ' ') ++at;
    long value = 0;
    if (!ReadDecimal(at, INT_MAX, value) || (*at != ' ' && *at != '\n' && *at != '\0'))
        return false;
    id = pid_t(value);
    return true;
}

// Read with plain open and read: the C++ streams would bring their locale machinery into the
// launcher for this alone.
ProcessStat ReadStat(const char* pid) {
    char path[64], text[1024];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    ProcessStat stat;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return stat;
    ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) return stat;
    text[length] = '\0';
    const char* close = std::strrchr(text, ')');
    if (!close) return stat;
    const char* at = close + 1;
    while (*at == ' ') ++at;
    if (*at == '\0') return stat;
    stat.state = *at++;
    pid_t parent, group, session;
    if (NextId(at, parent) && NextId(at, group) && NextId(at, session)) stat.session = session;
    return stat;
}

struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

// Takes no show command: X11 has none for a started program, so none is passed on.
unsigned StartProcess(std::string_view commandLine, const StartupNotice& notice, pid_t* started) {
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) words.emplace_back();
    std::string program = words[0];
    std::replace(program.begin(), program.end(), '\\', '/');
    std::string path = ResolveProgram(program);
    pid_t child = -1;
    int error = Spawn(path, words, notice, child);
    if (error == 0) {
        if (started) *started = child;
        return kStarted;
    }
    std::fprintf(stderr, "%s: cannot start \"%s\": %s\n", program_invocation_short_name,
                 program.c_str(), std::strerror(error));
    return ResultFor(error, path);
}

pid_t SessionOf(pid_t process) {
    ProcessStat stat = ReadStat(std::to_string(process).c_str());
    return stat.state == 'Z' ? -1 : stat.session;
}

bool SessionRuns(pid_t session) {
    // The leader still running is the common case, and the cheap one to tell: no scan of /proc.
    int status;
    if (::waitpid(session, &status, WNOHANG) == 0) return true;
    std::unique_ptr<DIR, CloseDir> proc(::opendir("/proc"));
    bool runs = false;
    while (proc && !runs) {
        const dirent* entry = ::readdir(proc.get());
        if (!entry) break;
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        // A zombie has ended: only its parent has yet to hear of it.
        ProcessStat stat = ReadStat(entry->d_name);
        runs = stat.session == session && stat.state != 'Z';
    }
    // A leader that is not our child (or ended during the scan) is looked at again: nothing
    // happens to another's child, ours is reaped.
    ::waitpid(session, &status, WNOHANG);
    return runs;
}

}  // namespace vcl

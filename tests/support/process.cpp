#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// VmHWM of /proc/<pid>/status, in kB; 0 when it cannot be read.
long resident_high_water_kb(const std::string& status_path) {
  std::ifstream f(status_path);
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

}  // namespace

bool write_all(int fd, const std::string& data) {
  std::size_t at = 0;
  while (at < data.size()) {
    const ssize_t n = write(fd, data.data() + at, data.size() - at);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "";
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

ProcessResult run_tarvo(const std::vector<std::string>& args, const ProcessOptions& options) {
  namespace fs = std::filesystem;
  std::string dir_templ = (fs::temp_directory_path() / "tarvo-run-XXXXXX").string();
  if (!mkdtemp(dir_templ.data())) return {};
  const std::string out_path = dir_templ + "/stdout";
  const std::string err_path = dir_templ + "/stderr";

  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
  }
  env["SOURCE_DATE_EPOCH"] = "567993600";
  // The fonts a PDF draws from besides its own are the system's, found
  // through a configuration of this run whose cache stays in its directory
  // (fontconfig writes a cache for a directory it finds without one).
  {
    const std::string conf = dir_templ + "/fonts.conf";
    std::ofstream f(conf);
    f << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>/usr/share/fonts</dir>\n  <cachedir>" << dir_templ
      << "/fontconfig-cache</cachedir>\n</fontconfig>\n";
    env["FONTCONFIG_FILE"] = conf;
  }
  for (const auto& [k, v] : options.env) {
    if (v == "\x01")
      env.erase(k);
    else
      env[k] = v;
  }
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings{TARVO_BINARY};
  // The address-space limit goes through a shell that sets it and then
  // becomes the program: it must hold from the program's first
  // instruction, and this process cannot take it on for the spawn (the
  // spawn itself needs more room than the program may have).
  if (options.memory_limit_kb > 0) {
    const std::string script = "ulimit -v " + std::to_string(options.memory_limit_kb) + " && exec \"$0\" \"$@\"";
    argv_strings = {"/bin/sh", "-c", script, TARVO_BINARY};
  }
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The file a kAppend run writes to, held until the spawn.
  const std::string append_path =
      options.stdout_path.empty() || options.stdout_path[0] == '/' || options.cwd.empty()
          ? options.stdout_path
          : options.cwd + "/" + options.stdout_path;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int feed[2] = {-1, -1};
  // A program that ends without reading its input must not end this
  // process with SIGPIPE.
  if (options.stdin_pipe) signal(SIGPIPE, SIG_IGN);
  const std::string in_path = options.stdin_path.empty() ? "/dev/null" : options.stdin_path;
  if (options.stdin_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, options.stdin_fd, 0);
  } else if (options.stdin_pipe && pipe(feed) == 0) {
    posix_spawn_file_actions_adddup2(&actions, feed[0], 0);
    posix_spawn_file_actions_addclose(&actions, feed[0]);
    posix_spawn_file_actions_addclose(&actions, feed[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  }
  switch (options.stdout_mode) {
    case StdoutMode::kCapture:
      posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
    case StdoutMode::kDevFull:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case StdoutMode::kClosed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    case StdoutMode::kAppend:
      posix_spawn_file_actions_addopen(&actions, 1, append_path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
      break;
  }
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

  ProcessResult result;
  pid_t pid = 0;
  const auto started = std::chrono::steady_clock::now();
  // The child inherits the stack limit from this process for the spawn.
  rlimit kept_stack{};
  const bool limit_stack = options.stack_kb > 0 && getrlimit(RLIMIT_STACK, &kept_stack) == 0;
  if (limit_stack) {
    rlimit small = kept_stack;
    small.rlim_cur = static_cast<rlim_t>(options.stack_kb) * 1024;
    setrlimit(RLIMIT_STACK, &small);
  }
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  if (limit_stack) setrlimit(RLIMIT_STACK, &kept_stack);
  std::thread feeder;
  if (feed[0] >= 0) {
    close(feed[0]);
    // Fed from a thread, so that a program that reads slowly (or not at
    // all) never blocks the polling below.
    feeder = std::thread([fd = feed[1], data = options.stdin_data] {
      write_all(fd, data);
      close(fd);
    });
  }
  if (spawned == 0) {
    int wstatus = 0;
    int waited = 0;
    // Poll so that a hang is a failing test, not a stuck suite. Each poll
    // also reads the program's high-water mark of resident memory (the
    // rusage of a spawned child would count the memory of this process,
    // which the child shares until its exec).
    const std::string status_path = "/proc/" + std::to_string(pid) + "/status";
    for (int tick = 0; tick < options.timeout_seconds * 500; ++tick) {
      result.peak_rss_kb = std::max(result.peak_rss_kb, resident_high_water_kb(status_path));
      waited = waitpid(pid, &wstatus, WNOHANG);
      if (waited != 0) break;
      usleep(2000);
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (waited == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      result.status = -2;
    } else if (WIFEXITED(wstatus)) {
      result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
      result.status = 128 + WTERMSIG(wstatus);
    }
  }
  if (feeder.joinable()) feeder.join();
  posix_spawn_file_actions_destroy(&actions);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  std::error_code ec;
  fs::remove_all(dir_templ, ec);
  return result;
}

// A temporary folder that a host test works in, as its current directory.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

class temp_folder {
 public:
  temp_folder() {
    char pattern[] = "/tmp/tarnsweep-test-XXXXXX";
    path_ = mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~temp_folder() {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

  // A file; where no bytes are given, a copy's first line: a copy is never empty.
  static void write(const std::string& name, const std::string& bytes = ";A nodelist\r\n") {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // An executable shell script in /tmp, for a test's own command interpreter;
  // its path.
  static std::string write_script(const std::string& name, const std::string& text) {
    const std::string script = "/tmp/tarnsweep-test-" + name + "-" + std::to_string(getpid());
    std::ofstream(script, std::ios::binary) << text;
    chmod(script.c_str(), 0755);
    return script;
  }
  // The text with each "{here}" made the current folder's path, as the
  // program's plain lines name the folder they were written in.
  static std::string placed(std::string text) {
    const std::string here = std::filesystem::current_path().string();
    for (size_t at = 0; (at = text.find("{here}", at)) != std::string::npos; at += here.size()) {
      text.replace(at, 6, here);
    }
    return text;
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the current folder, links and folders included.
  static std::set<std::string> names(const std::string& folder = ".") {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      out.insert(e.path().filename().string());
    }
    return out;
  }

 private:
  std::string path_;
  std::filesystem::path old_;
};

// The services every host writes alike: the screen's characters, the end
// of the process, the mode's say over what the run shows, and the words of
// the rule's refusals, each copy by the name it has in the folder. What
// the system does differently, each host supplies (host_services.h).
#include "platform/host/host_services.h"

#include <algorithm>
#include <cstring>

#include "base/error_numbers.h"
#include "platform/host/run_lines.h"
#include "run/failure.h"

namespace host {

namespace {

options the_mode;
passed_over the_passed;

// The first failed write to standard output; 0 while there is none.
uint32_t output_error = 0;

// The report just drawn, in a plain line's words, where standard error
// did not get it; "" where it did.
std::string report_unseen;

// The report for a plain line written with it: "" where the screen's report
// reaches standard error itself.
std::string unseen(const std::string& report) {
  return system::report_on_standard_error() ? "" : report_words(report);
}

// The words of a failure that names no file of the folder, whole; kept
// until the run ends.
platform::failure_words whole_words(const std::string& words) {
  static std::string kept;
  kept = words;
  return platform::failure_words{nullptr, nullptr, kept.c_str()};
}

// The same, the folder first: "in /var/spool/nodelist: WORDS".
platform::failure_words folder_words(const std::string& words) {
  return whole_words("in " + folder() + ": " + words);
}

// The name a copy stands under in the folder: of case twins, the first.
std::string folder_name(const std::string& dos_name) {
  const std::vector<std::string> files = system::day_files(dos_name);
  return files.empty() ? dos_name : files[0];
}

}  // namespace

void set_mode(const options& o) {
  the_mode = o;
}

const options& mode() {
  return the_mode;
}

passed_over& passed() {
  return the_passed;
}

void write_out(const std::string& line) {
  if (line.empty()) return;
  const uint32_t e = system::write_output(line);
  if (e != 0 && output_error == 0) output_error = e;
}

std::string folder() {
  const std::string path = system::current_folder();
  return path.empty() ? "the current folder" : path;
}

std::string path_of(const std::string& name) {
  const std::string path = system::current_folder();
  if (path.empty()) return name;
  // A drive's or the system's root ends in the separator already.
  return path.back() == system::path_separator() ? path + name
                                                 : path + system::path_separator() + name;
}

void refuse(uint16_t number, platform::location where, const char* action, const std::string& name,
            const std::string& reason) {
  fail_run(number, where, platform::failure_words{action, name.c_str(), reason.c_str()});
}

void fail(uint32_t e, platform::location where, const char* action, const std::string& name) {
  refuse(system::error_number(e), where, action, name, system::error_words(e));
}

void refuse_folder(uint16_t number, platform::location where, const char* action,
                   const std::string& reason) {
  fail_run(number, where,
           whole_words(std::string("cannot ") + action + " " + folder() + ": " + reason));
}

void fail_folder(uint32_t e, platform::location where, const char* action) {
  refuse_folder(system::error_number(e), where, action, system::error_words(e));
}

void refuse_running(uint16_t number, platform::location where, const std::string& program,
                    const std::string& reason) {
  fail_run(number, where, folder_words("cannot run " + program + ": " + reason));
}

void fail_running(uint32_t e, platform::location where, const std::string& program) {
  refuse_running(system::error_number(e), where, program, system::error_words(e));
}

void lock_held(int seconds) {
  refuse_folder(error_numbers::timed_out, wait_for_folder, "lock",
                "another run has held it for " + seconds_words(seconds));
}

void go_on_without_lock(const std::string& reason) {
  system::write_error(
      failure_line({"lock", folder().c_str(), (reason + "; going on without a lock").c_str()}));
}

void report_drawn(const char* text, uint16_t length) {
  report_unseen = unseen(std::string(text, length));
}

// The line goes to standard error as every failure's does, with the report
// it will end with where the screen alone shows that report; the dry run's
// says what the real run would meet.
platform::refused_deletion left_copy(uint16_t number, platform::location where,
                                     const std::string& name, const std::string& reason) {
  const std::string path = path_of(name);
  char drawn[report_capacity];
  const std::string report = unseen(std::string(drawn, compose_report(number, where, drawn)));
  if (mode().dry_run) {
    write_out("would fail to delete " + name + ": " + reason + "\n");
    system::write_error(failure_line(
        {nullptr, nullptr, ("would fail to delete " + path + ": " + reason).c_str()}, report));
  } else {
    system::write_error(failure_line({"delete", path.c_str(), reason.c_str()}, report));
  }
  return platform::refused_deletion{number, {}};
}

platform::file_handle memory_listing::open(std::string bytes, uint32_t* size) {
  bytes_ = std::move(bytes);
  start_ = 0;
  *size = static_cast<uint32_t>(bytes_.size());
  return handle;
}

uint16_t memory_listing::read(char* buffer, uint16_t count) {
  const size_t n = std::min<size_t>(count, bytes_.size() - start_);
  std::memcpy(buffer, bytes_.data() + start_, n);
  start_ += n;
  return static_cast<uint16_t>(n);
}

}  // namespace host

namespace platform {

// The banner and "Done." are all that pass here. What they draw is held
// back and written in one piece: before the first list is listed, before a
// report and at the end.
void teletype_out(uint8_t character) {
  if (!host::mode().quiet) host::system::draw(character);
}

// Words that name what was done and to which file name a file of the
// folder, by its full path: the program's own and the host's alike. A
// list's copies passed over are said in the words of the report that ends
// its pass (its diffs' included); the next list starts afresh.
void explain_failure(const failure_words& words) {
  if (words.action == nullptr || words.name == nullptr) {
    host::system::write_error(host::failure_line(words, host::report_unseen));
  } else {
    const std::string path = host::path_of(words.name);
    host::system::write_error(
        host::failure_line({words.action, path.c_str(), words.reason}, host::report_unseen));
  }
  host::passed().clear();
}

// A run whose standard output could not be written has failed, as GNU's
// tools see it: a full disk is error 61, any other trouble 57; a run that
// failed for another reason keeps its own number.
void exit_program(uint8_t code) {
  host::system::flush_screen();
  if (host::output_error != 0) {
    const std::string words =
        "cannot write standard output: " + host::system::error_words(host::output_error);
    explain_failure({nullptr, nullptr, words.c_str()});
    if (code == 0) {
      code = host::system::disk_full(host::output_error) ? error_numbers::disk_full
                                                         : error_numbers::device_general_failure;
    }
  }
  host::system::end_process(code);
}

char* copy_buffer(uint16_t* size) {
  static char buffer[32 * 1024];
  *size = sizeof buffer;
  return buffer;
}

bool check_copies() {
  return !host::mode().no_check;
}

// Each file of the day kept is named; a damaged case twin of it is left,
// and not named as kept.
void keep_copy(const char* name, uint16_t length, copy_note why) {
  if (length == 0) return;
  for (const std::string& file : host::system::day_files(std::string(name, length))) {
    if (!host::passed().has(file)) host::write_out(host::keeping_line(host::mode(), file, why));
  }
}

// Said on standard output whatever the mode: the sysop named the wrong list.
void diffs_named_as_list(const char* first) {
  host::system::write_output("tarnsweep: " + host::folder_name(first) +
                             " and its like are diffs, pruned only with their list: name "
                             "them with -d after the list's -l\n");
}

// Said after the report, as every failure is; the copies by the names they
// have in the folder.
failure_words copies_too_far_apart(const unclear_groups& g) {
  static std::string names[4], reason;
  const char* given[4] = {g.older_first, g.older_last, g.newer_first, g.newer_last};
  for (int i = 0; i < 4; ++i) names[i] = host::folder_name(given[i]);
  reason = host::too_far_apart_reason(unclear_groups{names[0].c_str(), names[1].c_str(),
                                                     names[2].c_str(), names[3].c_str(),
                                                     g.fewest_days, g.most_days});
  return host::folder_words(reason);
}

// A damaged copy is named by the file the rule read.
void pass_over_copy(const passed_copy& copy) {
  const std::string name = copy.read ? host::system::name_read() : host::folder_name(copy.name);
  host::passed().add(host::mode(), name, copy, host::write_out);
}

// The copy kept is named by its first file that was not passed over.
failure_words copies_passed_over(const char* kept) {
  std::string kept_name;
  if (kept != nullptr) {
    for (const std::string& file : host::system::day_files(kept)) {
      if (!host::passed().has(file)) {
        kept_name = file;
        break;
      }
    }
  }
  return host::folder_words(host::passed().reason(kept_name));
}

failure_words orders_disagree(const char* by_headers, const char* by_names) {
  return host::folder_words(
      host::orders_disagree_reason(host::folder_name(by_headers), host::folder_name(by_names)));
}

}  // namespace platform

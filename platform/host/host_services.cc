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

void refuse(uint16_t number, platform::location where, const char* action, const std::string& name,
            const std::string& reason) {
  fail_run(number, where, platform::failure_words{action, name.c_str(), reason.c_str()});
}

void fail(uint32_t e, platform::location where, const char* action, const std::string& name) {
  refuse(system::error_number(e), where, action, name, system::error_words(e));
}

platform::refused_deletion left_copy(uint16_t number, const std::string& name,
                                     const std::string& reason) {
  if (mode().dry_run) {
    write_out("would fail to delete " + name + ": " + reason + "\n");
    system::write_error(
        failure_line({nullptr, nullptr, (name + ": deleting it would fail: " + reason).c_str()}));
  } else {
    system::write_error(failure_line({"delete", name.c_str(), reason.c_str()}));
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

// A list's copies passed over are said in the words of the report that
// ends its pass (its diffs' included); the next list starts afresh.
void explain_failure(const failure_words& words) {
  host::system::write_error(host::failure_line(words));
  host::passed().clear();
}

// A run whose standard output could not be written has failed, as GNU's
// tools see it: a full disk is error 61, any other trouble 57; a run that
// failed for another reason keeps its own number.
void exit_program(uint8_t code) {
  host::system::flush_screen();
  if (host::output_error != 0) {
    const std::string words = host::system::error_words(host::output_error);
    explain_failure({"write", "standard output", words.c_str()});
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
  return failure_words{nullptr, nullptr, reason.c_str()};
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
  return host::passed().words(kept_name);
}

failure_words orders_disagree(const char* by_headers, const char* by_names) {
  static std::string reason;
  reason = host::orders_disagree_reason(host::folder_name(by_headers), host::folder_name(by_names));
  return failure_words{nullptr, nullptr, reason.c_str()};
}

}  // namespace platform

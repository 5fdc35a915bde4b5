// The name of a family of copies: the lists a network publishes as
// NAME.001 to NAME.366, such as NODELIST (FidoNet's, and the name where none
// is given) or FSXNET. It is 1 to 8 characters that DOS allows in the first
// part of a file name: letters, digits and _ - $ ~ ! # % & @. No dot, no
// wildcard and no path, so that no name can reach another file or folder.
#pragma once

#include <stdint.h>

#include "base/text.h"

constexpr uint16_t longest_list_name = 8;

struct list_name {
  // In small letters, as the program names the copies; terminated.
  char bytes[longest_list_name + 1];
  uint16_t length;
};

// The list every run prunes where no name is given.
extern const list_name default_list_name;

// The name that t gives, blanks and tabs around it passed over; false where
// it gives none (nothing, more than 8 characters, a byte DOS does not allow,
// two words).
bool read_list_name(text t, list_name* out);

// Whether two names are one (both are kept in small letters).
bool same_name(const list_name& a, const list_name& b);

// A list to prune and the name of its diffs (NODEDIFF.001 to NODEDIFF.366
// for FidoNet's), which are pruned with it.
struct pruned_list {
  list_name list;
  list_name diffs;  // diffs.length == 0: none
};

// The lists a DOS command tail names: nothing (NODELIST, no diffs), one
// word (the list) or two (the list and its diffs), blanks and tabs around
// and between them. False where the tail is a call for the usage line: a
// word that begins with - or / (an option, as on other systems), a word
// that is no list's name, three words or more, or the diffs named as the
// list.
bool read_command_tail(text tail, pruned_list* out);

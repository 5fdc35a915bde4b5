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

#include "run/run_sequence.h"

int main() {
  start_program();
}

// The console line writer: every byte of a line, then a line feed and a
// carriage return, each as one character of the teletype service.
#pragma once

#include "base/text.h"
#include "platform/platform.h"

// Starts the teletype afresh, as it is when a run starts.
void start_console();

// Writes line and a line end through teletype_out; length + 2 characters in all.
void write_line(text line);

// Writes the bytes alone, without a line end: the start of a line that
// write_line ends.
void write_text(const char* bytes);

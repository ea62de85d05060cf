// The tarnwick command line: build and inspect.
#pragma once
#include <ostream>

// Runs one command; returns the process exit code (0 success, 1 failure,
// 2 bad command line).
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

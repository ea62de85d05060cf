// The host's log file: a std::string that collects what is written.
#include <string>
#include "log.h"

void WriteLogFile(void* logFile, const char* line) {
    if (logFile) static_cast<std::string*>(logFile)->append(line);
}

// The program's spine: builds the process-wide objects, decides between text and JSON, connects,
// has the one command carried out, and is the only place that reports a failure and makes it the
// exit status.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <unistd.h>

#include "driver/Driver.h"
#include "driver/OptionException.h"
#include "kz/Exception.h"
#include "kz/io/IoException.h"
#include "kz/io/OutputStreamWriter.h"
#include "kz/io/StandardStreams.h"
#include "kz/io/StdioOutputStream.h"
#include "output/JsonHeader.h"
#include "util/NumberFormatException.h"

namespace {

constexpr long kBufferSize = 2048;
constexpr int kReportedFailure = 1;
constexpr std::string_view kOutOfMemory =
    "knob: Out of memory. Changes made before the error remain in effect.\n";

kz::Reference<kz::io::PrintWriter> makeWriter(kz::Reference<kz::io::OutputStream> stream) {
  const kz::Reference<kz::io::Writer> writer(
      new kz::io::OutputStreamWriter(stream.get(), nullptr, kBufferSize));
  return kz::Reference<kz::io::PrintWriter>(new kz::io::PrintWriter(writer.get(), true));
}

bool hasJsonArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (kz::String(argv[i]).equalsIgnoreCase("-JSON")) return true;
  }
  return false;
}

// In JSON mode the command's lines are members of an object that main opens and closes, unless they
// go into a file.
bool framesJson() { return s_cmdParser->getOutputType() && !s_cmdParser->isCmdWriteSettings(); }

void showBanner() {
  if (!s_cmdParser->getOutputType()) {
    s_pw->println(s_msgHelper->getResStr("NAME", JsonHeader::VERSION));
    s_pw->println(s_msgHelper->getResStr("COPYRIGHT"));
    s_pw->println("");
  } else if (framesJson()) {
    displayJsonHeaderMsg(s_msgHelper);
  }
}

void wipe(char* text, std::size_t begin, std::size_t end) noexcept {
  std::memset(text + begin, '*', end - begin);
}

// SCHEME://USER:PASSWORD@HOST/...?password=PASSWORD&... The names of the parameters may be written
// in ways of their own, so all of them are wiped.
void wipePasswordsOfAddress(char* argument) noexcept {
  constexpr std::string_view kScheme = "://";
  const std::string_view address = argument;
  std::size_t host = address.find(kScheme);
  if (host == address.npos) return;
  host += kScheme.size();
  const std::size_t colon = address.find(':', host);
  const std::size_t end = address.substr(0, address.find('/', host)).rfind('@');
  if (end != address.npos && colon < end) wipe(argument, colon + 1, end);
  const std::size_t parameters = std::min(address.find('?', host), address.size() - 1) + 1;
  wipe(argument, parameters, address.size());
}

// A listing of the system's processes shows the arguments.
void wipePasswords(int argc, char** argv) noexcept {
  for (int i = 1; i < argc; ++i) wipePasswordsOfAddress(argv[i]);
  // From the end, so that an option in the place of a password is still known as an option.
  for (int i = argc - 1; i > 1; --i) {
    if (KnobCmdParser::announcesPassword(argv[i - 1])) {
      wipe(argv[i], 0, std::strlen(argv[i]));
    }
  }
}

void parse(int argc, char** argv) {
  try {
    s_cmdParser->parseCmdLine(argc, argv);
  } catch (...) {
    wipePasswords(argc, argv);
    throw;
  }
  wipePasswords(argc, argv);
}

void parseAndRun(int argc, char** argv) {
  parse(argc, argv);
  showBanner();
  // Nothing was asked for.
  if (argc <= (s_cmdParser->getOutputType() ? 2 : 1)) {
    displayUsage();
    return;
  }
  s_logger = kz::Reference<Logger>(new Logger);
  s_logger->addStdOutHandler();
  const kz::String debugValue = s_cmdParser->getDebugValue();
  if (!debugValue.isEmpty()) s_logger->setLevel(debugValue);
  s_configHelper = kz::Reference<SvcConfigHelper>(new SvcConfigHelper);
  s_configHelper->connect(s_cmdParser->getServerName(), s_cmdParser->getUserName(),
                          s_cmdParser->getPassword());
  processCommand();
}

// Runs the command and reports the failures that have words. Other failures, a failure to report
// among them, leave.
int runReported(int argc, char** argv, bool json) {
  int exitValue = 0;
  s_cmdParser = kz::Reference<KnobCmdParser>(new KnobCmdParser);
  s_cmdParser->setOutputType(json);
  try {
    parseAndRun(argc, argv);
  } catch (const OptionException& failure) {
    exitValue = kReportedFailure;
    if (json) displayJsonHeaderMsg(s_msgHelper);
    reportMisuse(failure.getDescription());
  } catch (const NumberFormatException&) {
    exitValue = kReportedFailure;
    reportInvalidCommand();
  } catch (const SvcException& failure) {
    exitValue = kReportedFailure;
    reportFailure(failure.getDescription());
  } catch (const kz::io::IoException& failure) {
    exitValue = kReportedFailure;
    reportFailure(failure.getDescription());
  } catch (const kz::Exception& failure) {
    if (failure.getResult() != 0) throw;
  }
  if (framesJson()) s_pw->println("}");
  return exitValue;
}

// To standard error, without the memory that everything else takes.
void reportOutOfMemory() noexcept {
  (void)!write(STDERR_FILENO, kOutOfMemory.data(), kOutOfMemory.size());
}

// The last resort: where even this cannot be written, the exit status has to tell.
int reportFatal(int status, bool json) noexcept {
  try {
    s_errpw->println(s_msgHelper->getResStr("FATAL_ERROR", status));
  } catch (const std::bad_alloc&) {
    reportOutOfMemory();
  } catch (...) {
  }
  try {
    if (json) s_pw->println("}");
  } catch (...) {
  }
  return status;
}

// An exception could not be thrown, since there is no memory even for it.
[[noreturn]] void endWithoutException() {
  reportOutOfMemory();
  _exit(kz::kStatusOutOfMemory & 0xFF);
}

// There is nothing yet to look a text up in or to write it with.
int reportFailedStart(const char* reason) noexcept {
  std::fprintf(stderr, "knob: cannot start: %s\n", reason);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(endWithoutException);
  kz::io::guardStandardStreams();
  bool json = false;
  try {
    s_pw = makeWriter(kz::Reference<kz::io::OutputStream>(new kz::io::StdioOutputStream));
    s_errpw = makeWriter(kz::io::StdioOutputStream::getStdErrorStream());
    s_msgHelper = kz::Reference<MessageHelper>(new MessageHelper("KNOB", "KNOB_"));
    json = hasJsonArgument(argc, argv);
  } catch (const std::exception& failure) {
    return reportFailedStart(failure.what());
  }
  try {
    return runReported(argc, argv, json);
  } catch (const kz::Exception& failure) {
    return reportFatal(failure.getResult(), json);
  } catch (const std::bad_alloc&) {
    return reportFatal(kz::kStatusOutOfMemory, json);
  } catch (...) {
    return reportFatal(kz::kStatusFailure, json);
  }
}

// lha64: a command-line LHA archiver (list, test, extract, add, delete).
#include "lha64/commands.h"
#include "lha64/json_records.h"
#include "lha64/names_file.h"
#include "lha64/output.h"
#include "lha64/temp_cleanup.h"

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

// --json is honoured even when the rest of the command line is wrong, so a
// program that asked for records gets its usage error as one.
bool asksForJson(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "--json") == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  std::setlocale(LC_ALL, "");
  lha64::installSignalCleanup();
  lha64::Options opt;
  std::string error;
  const bool parsed = lha64::parseOptions(argc, argv, opt, error);
  lha64::setJsonMode(parsed ? opt.json : asksForJson(argc, argv));
  lha64::json::emitHello();
  if (!parsed) {
    lha64::fail("usage", error);
    return 2;
  }
  if (!opt.namesFrom.empty() && !lha64::readNamesFile(opt.namesFrom, opt.names, error)) {
    lha64::fail("names_file", error);
    return 1;
  }
  if (!lha64::checkNames(opt, error)) {
    lha64::fail("usage", error);
    return 2;
  }
  switch (opt.command) {
    case lha64::Command::help: std::fputs(lha64::usageText(), lha64::jsonMode() ? stderr : stdout); return 0;
    case lha64::Command::version:
      if (!lha64::jsonMode()) std::puts("lha64 " ORVO_VERSION);
      return 0;
    case lha64::Command::list:
    case lha64::Command::listShort: return lha64::runList(opt);
    case lha64::Command::test: return lha64::runTest(opt);
    case lha64::Command::extract: return lha64::runExtract(opt);
    case lha64::Command::print: return lha64::runPrint(opt);
    case lha64::Command::add: return lha64::runAdd(opt);
    case lha64::Command::remove: return lha64::runDelete(opt);
    case lha64::Command::copyTo: return lha64::runCopyTo(opt);
    case lha64::Command::none: break;
  }
  lha64::fail("usage", "no command given");
  return 2;
}

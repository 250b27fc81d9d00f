// lha64: a command-line LHA archiver (list, test, extract, add, delete).
#include "lha64/commands.h"
#include "lha64/names_file.h"
#include "lha64/output.h"
#include "lha64/temp_cleanup.h"

#include <clocale>
#include <cstdio>

int main(int argc, char **argv) {
  std::setlocale(LC_ALL, "");
  lha64::installSignalCleanup();
  lha64::Options opt;
  std::string error;
  if (!lha64::parseOptions(argc, argv, opt, error)) {
    lha64::printError(error);
    return 2;
  }
  if (!opt.namesFrom.empty() && !lha64::readNamesFile(opt.namesFrom, opt.names, error)) {
    lha64::printError(error);
    return 1;
  }
  if (!lha64::checkNames(opt, error)) {
    lha64::printError(error);
    return 2;
  }
  switch (opt.command) {
    case lha64::Command::help: std::fputs(lha64::usageText(), stdout); return 0;
    case lha64::Command::version: std::puts("lha64 " ORVO_VERSION); return 0;
    case lha64::Command::list:
    case lha64::Command::listShort: return lha64::runList(opt);
    case lha64::Command::test: return lha64::runTest(opt);
    case lha64::Command::extract: return lha64::runExtract(opt);
    case lha64::Command::add: return lha64::runAdd(opt);
    case lha64::Command::remove: return lha64::runDelete(opt);
    case lha64::Command::none: break;
  }
  lha64::printError("no command given");
  return 2;
}

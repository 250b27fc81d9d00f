#include "tempdir.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace orvotest {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "orvo-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests take write permission away from folders; give it back so that
  // everything below can be removed.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

}  // namespace orvotest

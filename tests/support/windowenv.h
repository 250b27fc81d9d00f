// A window test's world: scripted dialogs, special folders in a temporary
// folder, a shell runner of the test's choice, and the window on top of them.
// Header only: the support library itself does not link the window.
#pragma once

#include <memory>

#include "fakedialogs.h"
#include "orvomain.h"
#include "platform.h"
#include "tempfolderlocations.h"

template <class ShellRunner>
struct WindowEnv {
  FakeDialogs dialogs;
  TempSpecialFolders folders;
  ShellRunner shell;
  Platform platform{dialogs, folders, shell};
  std::unique_ptr<OrvoMain> window;

  OrvoMain &start() {
    window = std::make_unique<OrvoMain>(platform);
    window->show();
    return *window;
  }
};

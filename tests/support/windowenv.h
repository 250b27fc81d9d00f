// A window test's world: scripted dialogs, special folders in a temporary
// folder, a tool runner of the test's choice, and the window on top of them.
// Header only: the support library itself does not link the window.
#pragma once

#include <memory>

#include "app/orvomain.h"
#include "fakedialogs.h"
#include "platform/platform.h"
#include "tempfolderlocations.h"

template <class Runner>
struct WindowEnv {
  FakeDialogs dialogs;
  TempSpecialFolders folders;
  Runner tools;
  Platform platform{dialogs, folders, tools};
  std::unique_ptr<OrvoMain> window;

  OrvoMain &start() {
    window = std::make_unique<OrvoMain>(platform);
    window->show();
    return *window;
  }
};

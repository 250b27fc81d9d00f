// What the Edit menu's Undo, Cut, Copy and Paste can do for the focused
// widget: a text field offers them as its state allows, the archive list and
// the buttons offer none. The window enables the items from this.
#pragma once

class QWidget;

struct EditAbilities {
  bool undo = false;
  bool cut = false;
  bool copy = false;
  bool paste = false;
  bool selectAll = false;
};

EditAbilities editAbilitiesOf(const QWidget *widget);

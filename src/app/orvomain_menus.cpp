// The settings items of the menu bar, the Edit items' enabling and the About
// command.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>

#include "app/editabilities.h"
#include "app/orvoabout.h"
#include "app/orvomain.h"

namespace {

// The caption's words, without the access key's marker.
QString words(const QString &caption) { return QString(caption).remove(QLatin1Char('&')); }

}  // namespace

// Each check mark is set from the remembered settings rather than from what was clicked, so the
// menu always shows what is stored; every settings action below calls this after changing a value.
void OrvoMain::setmenubar() {
  Compressionlh7->setChecked(remembered().comp == CompressionMethod::lh7);
  Compressionlh6->setChecked(remembered().comp == CompressionMethod::lh6);
  Compressionlh5->setChecked(remembered().comp == CompressionMethod::lh5);
  HeaderLevel2->setChecked(remembered().headerlevel == HeaderLevel::level2);
  HeaderLevel1->setChecked(remembered().headerlevel == HeaderLevel::level1);
  HeaderLevel0->setChecked(remembered().headerlevel == HeaderLevel::level0);
  SettingsSavefullpath->setChecked(remembered().fullpath);
  NamesUtf8->setChecked(remembered().nameencoding == NameEncoding::utf8);
  NamesShiftJis->setChecked(remembered().nameencoding == NameEncoding::shiftJis);
  // The caption names what the item would do next: "Hide" while details are shown.
  // SettingsShowDetails_Action reads this caption back to decide the new value.
  SettingsShowDetails->setText(remembered().details ? tr("Hide &Details") : tr("Show &Details"));
}

// Each of these actions stores one choice and then redraws every mark through setmenubar, so the
// item clicked before loses its check.
bool OrvoMain::Compressionlh7_Action() {
  remembered().comp = CompressionMethod::lh7;
  setmenubar();
  return true;
}
bool OrvoMain::Compressionlh6_Action() {
  remembered().comp = CompressionMethod::lh6;
  setmenubar();
  return true;
}
bool OrvoMain::Compressionlh5_Action() {
  remembered().comp = CompressionMethod::lh5;
  setmenubar();
  return true;
}
bool OrvoMain::HeaderLevel2_Action() {
  remembered().headerlevel = HeaderLevel::level2;
  setmenubar();
  return true;
}
bool OrvoMain::HeaderLevel1_Action() {
  remembered().headerlevel = HeaderLevel::level1;
  setmenubar();
  return true;
}
bool OrvoMain::HeaderLevel0_Action() {
  remembered().headerlevel = HeaderLevel::level0;
  setmenubar();
  return true;
}

bool OrvoMain::SettingsSavefullpath_Action() {
  // Toggles the stored value rather than reading the item's own check state; setmenubar then sets
  // the mark to match.
  remembered().fullpath = !remembered().fullpath;
  setmenubar();
  return true;
}

bool OrvoMain::SettingsShowDetails_Action() {
  // The new value comes from the caption with the '&' removed. For example, "Hide &Details"
  // becomes "Hide Details", which does not equal "Show Details", so details turn off.
  remembered().details = words(SettingsShowDetails->text()) == words(tr("Show &Details"));
  setmenubar();
  // Runs after the value changes, so the model and the column widths follow it: ten columns with
  // details, seven without.
  setheaders();
  return true;
}

bool OrvoMain::About_Action() {
  platform.dialogs.showAbout();
  return true;
}

void OrvoMain::updateEditMenu() {
  // The focused widget of the active window; the window's own focus widget
  // while another application is active.
  QWidget *focused = QApplication::focusWidget();
  if (!focused || focused->window() != this) focused = focusWidget();
  // Each Edit item is enabled by what the focused widget can do at this moment.
  const EditAbilities can = editAbilitiesOf(focused);
  EditUndo->setEnabled(can.undo);
  EditCut->setEnabled(can.cut);
  EditCopy->setEnabled(can.copy);
  EditPaste->setEnabled(can.paste);
  EditSelectAll->setEnabled(can.selectAll);
}

// ---- Settings > Names in new archives ----------------------------------
// How Add, drops and New encode entry names: one of two, so the items are an
// exclusive group (radio marks).
void OrvoMain::buildNamesMenu() {
  SettingsNames = SettingsMenu->addMenu(tr("&Names in new archives"));
  SettingsNames->setObjectName(QStringLiteral("SettingsNames"));
  // The group belongs to the submenu, so it lives as long as the submenu does. Because it is
  // exclusive, checking one encoding unchecks the other.
  auto *group = new QActionGroup(SettingsNames);
  group->setExclusive(true);
  NamesUtf8 = SettingsNames->addAction(QStringLiteral("&UTF-8"));
  NamesUtf8->setObjectName(QStringLiteral("NamesUtf8"));
  NamesShiftJis = SettingsNames->addAction(tr("&Shift_JIS (Japanese Windows)"));
  NamesShiftJis->setObjectName(QStringLiteral("NamesShiftJis"));
  for (QAction *a : {NamesUtf8, NamesShiftJis}) {
    a->setCheckable(true);
    group->addAction(a);
  }
  // The handlers' return values are dropped; only their effect on the settings counts.
  connect(NamesUtf8, &QAction::triggered, this, [this] { NamesUtf8_Action(); });
  connect(NamesShiftJis, &QAction::triggered, this, [this] { NamesShiftJis_Action(); });
}

bool OrvoMain::NamesUtf8_Action() {
  remembered().nameencoding = NameEncoding::utf8;
  setmenubar();
  return true;
}
bool OrvoMain::NamesShiftJis_Action() {
  remembered().nameencoding = NameEncoding::shiftJis;
  setmenubar();
  return true;
}

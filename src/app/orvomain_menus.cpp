// The settings items of the menu bar and the About command.
#include <QAction>

#include "orvoabout.h"
#include "orvomain.h"

void OrvoMain::setmenubar()
{
  Compressionlh7->setChecked(comp == QLatin1String("7"));
  Compressionlh6->setChecked(comp == QLatin1String("6"));
  Compressionlh5->setChecked(comp == QLatin1String("5"));
  HeaderLevel2->setChecked(headerlevel == QLatin1String("2"));
  HeaderLevel1->setChecked(headerlevel == QLatin1String("1"));
  HeaderLevel0->setChecked(headerlevel == QLatin1String("0"));
  SettingsSavefullpath->setChecked(fullpath);
  SettingsShowDetails->setText(details ? QStringLiteral("Hide Details")
                                       : QStringLiteral("Show Details"));
}

bool OrvoMain::Compressionlh7_Action() { comp = QStringLiteral("7"); setmenubar(); return true; }
bool OrvoMain::Compressionlh6_Action() { comp = QStringLiteral("6"); setmenubar(); return true; }
bool OrvoMain::Compressionlh5_Action() { comp = QStringLiteral("5"); setmenubar(); return true; }
bool OrvoMain::HeaderLevel2_Action() { headerlevel = QStringLiteral("2"); setmenubar(); return true; }
bool OrvoMain::HeaderLevel1_Action() { headerlevel = QStringLiteral("1"); setmenubar(); return true; }
bool OrvoMain::HeaderLevel0_Action() { headerlevel = QStringLiteral("0"); setmenubar(); return true; }

bool OrvoMain::SettingsSavefullpath_Action()
{
  fullpath = !fullpath;
  setmenubar();
  return true;
}

bool OrvoMain::SettingsShowDetails_Action()
{
  details = SettingsShowDetails->text() == QLatin1String("Show Details");
  setmenubar();
  setheaders();
  return true;
}

bool OrvoMain::About_Action()
{
  platform.dialogs.showAbout();
  return true;
}

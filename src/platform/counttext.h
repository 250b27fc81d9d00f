// Counts as the user reads them in questions and the status line: thousands
// grouped ("1,002"), in the user's locale.
#pragma once

#include <QString>
#include <QtGlobal>

QString countText(qint64 n);

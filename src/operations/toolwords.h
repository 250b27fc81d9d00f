// The window's own words for what lha64 reports: a record's stable code
// becomes a translated sentence naming the entry; a code the window does not
// know shows the tool's English message as it came.
#pragma once

#include <QString>

#include "listing/records.h"

namespace toolwords {

// A per-entry result that went wrong (skipped or failed).
QString describe(const records::EntryResult &result);
// A warning or error not tied to one entry's result.
QString describe(const records::Notice &notice);
QString describe(const records::Damage &damage);

// The status line while a job runs: the entry just done ("Extracted NAME"),
// or the one in work with its share ("NAME 40%").
QString statusOf(const records::EntryResult &result);
QString statusOf(const records::Progress &progress);

}  // namespace toolwords

// The Settings-menu choices that shape every entry Add writes: the
// compression method, the header level and how the names are encoded. The
// window holds them typed; the settings file spells them as it always has
// (src/app/settings_plist.cpp) and the add command turns them into lha64's
// options (commands.cpp).
#pragma once

enum class CompressionMethod { lh5, lh6, lh7 };
enum class HeaderLevel { level0, level1, level2 };
// UTF-8 loses nothing and is what Linux readers expect; Shift_JIS (code page
// 932) is what the archivers of Japanese Windows read names as.
enum class NameEncoding { utf8, shiftJis };

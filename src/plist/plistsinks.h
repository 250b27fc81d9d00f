// Where the store's two user-facing outputs go: the clipboard text that Dump
// appends to, and the message box a document with `debug` set shows for each
// failure. The core has no user interface; it starts with an in-memory
// clipboard and reports on stderr, and the Qt layer installs the system
// clipboard and a message box (orvo_plist_qt: plistqt.h).
#pragma once

#include <string>

namespace orvo::plistcore {

class ClipboardSink {
public:
  virtual ~ClipboardSink() = default;
  virtual std::string text() = 0;
  virtual void setText(const std::string &text) = 0;
};

class MessageSink {
public:
  virtual ~MessageSink() = default;
  virtual void show(const std::string &message) = 0;
};

ClipboardSink &clipboard();
// Installs a sink (not owned); null restores the built-in one.
void setClipboard(ClipboardSink *sink);

MessageSink &messages();
void setMessages(MessageSink *sink);

// Reads the clipboard's text, appends, and writes it back.
void appendToClipboard(const std::string &text);

}  // namespace orvo::plistcore

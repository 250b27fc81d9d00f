/*
 * Holds one current clipboard sink and one current message sink behind free functions. Each starts
 * as a built-in object: an in-memory string, or a stderr line prefixed "plist: ". setClipboard and
 * setMessages swap the sink, and passing null restores the built-in one.
 */
#include "plist/plistsinks.h"

#include <cstdio>

namespace orvo::plistcore {
namespace {

class MemoryClipboard : public ClipboardSink {
public:
  std::string text() override { return text_; }
  void setText(const std::string &text) override { text_ = text; }

private:
  std::string text_;
};

class StderrMessages : public MessageSink {
public:
  void show(const std::string &message) override { std::fprintf(stderr, "plist: %s\n", message.c_str()); }
};

MemoryClipboard memoryClipboard;
StderrMessages stderrMessages;
ClipboardSink *currentClipboard = &memoryClipboard;
MessageSink *currentMessages = &stderrMessages;

}  // namespace

ClipboardSink &clipboard() { return *currentClipboard; }
void setClipboard(ClipboardSink *sink) { currentClipboard = sink ? sink : &memoryClipboard; }
MessageSink &messages() { return *currentMessages; }
void setMessages(MessageSink *sink) { currentMessages = sink ? sink : &stderrMessages; }

void appendToClipboard(const std::string &text) {
  ClipboardSink &c = clipboard();
  // The whole text is read and then rewritten, so successive appends build up only while the
  // sink's text() returns what setText last stored.
  c.setText(c.text() + text);
}

}  // namespace orvo::plistcore

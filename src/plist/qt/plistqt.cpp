/*
 * Supplies Qt versions of the two core sinks: the application clipboard's text and a warning box
 * titled "Property list". Each use function installs a function-local static, so the sink lives
 * until program exit and repeated calls install the same object.
 */
#include "plist/qt/plistqt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

#include "plist/plistsinks.h"

namespace orvo::plistqt {
namespace {

class SystemClipboard : public plistcore::ClipboardSink {
public:
  std::string text() override { return QGuiApplication::clipboard()->text().toStdString(); }
  void setText(const std::string &text) override {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  }
};

class MessageBoxes : public plistcore::MessageSink {
public:
  void show(const std::string &message) override {
    QMessageBox::warning(nullptr, QStringLiteral("Property list"), QString::fromStdString(message));
  }
};

}  // namespace

void useSystemClipboard() {
  static SystemClipboard board;
  plistcore::setClipboard(&board);
}

void useMessageBoxes() {
  static MessageBoxes boxes;
  plistcore::setMessages(&boxes);
}

}  // namespace orvo::plistqt

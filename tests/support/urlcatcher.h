// Stands in for the desktop's file opener: a test installs it with
// QDesktopServices::setUrlHandler("file", &catcher, "open") and reads which
// files the window asked the desktop to open, without anything being opened.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public slots:
  void open(const QUrl &url) { opened << url; }
};

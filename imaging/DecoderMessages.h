#pragma once
// Qt's image readers report some damage they decode around (a JPEG cut
// short, whose missing part comes out grey) only as a warning through Qt's
// message handler, and a refused allocation only as a warning too. While a
// TDecoderMessages lives on a thread, the image readers' messages on that
// thread are kept in it instead of printed; every other message goes on to
// the handler installed before.
#include <QString>
#include <QStringList>

class TDecoderMessages {
 public:
  TDecoderMessages();
  ~TDecoderMessages();
  TDecoderMessages(const TDecoderMessages&) = delete;
  TDecoderMessages& operator=(const TDecoderMessages&) = delete;

  void Add(const QString& message) { FMessages.append(message); }
  const QStringList& Messages() const { return FMessages; }

 private:
  QStringList FMessages;
  TDecoderMessages* FOuter;
};

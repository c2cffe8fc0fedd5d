#include "imaging/DecoderMessages.h"

#include <QByteArray>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

thread_local TDecoderMessages* Current = nullptr;
std::atomic<QtMessageHandler> Previous{nullptr};
std::mutex Installing;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (Current && context.category && QByteArray(context.category).startsWith("qt.gui.imageio")) {
    Current->Add(message);
    return;
  }
  if (const QtMessageHandler previous = Previous.load()) {
    previous(type, context, message);
    return;
  }
  // Qt's own default: the formatted message on standard error.
  const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
  std::fputs(text.constData(), stderr);
}

// Installed again whenever another handler took its place since.
void Install() {
  const std::lock_guard lock(Installing);
  const QtMessageHandler before = qInstallMessageHandler(Handle);
  if (before != Handle) Previous = before;
}

}  // namespace

TDecoderMessages::TDecoderMessages() : FOuter(Current) {
  Install();
  Current = this;
}

TDecoderMessages::~TDecoderMessages() { Current = FOuter; }

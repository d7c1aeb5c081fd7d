#include "framework/shell/uMultiIns.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "framework/controls/uDForm.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uLogger.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uParams.h"
#include "platform/uOsFile.h"
#include "platform/uOsSocket.h"

namespace {

std::unique_ptr<QLocalServer> Server;

// A command line is short; anything longer is not one.
constexpr qint64 MaxCommandLine = 64 * 1024;
constexpr int HandOverMilliseconds = 2000;

// A stable hash (FNV-1a): the socket's file name must not outgrow the 108
// bytes of a socket address, whatever the program's path.
std::uint64_t NameHash(const std::string& Text) {
  std::uint64_t Hash = 14695981039346656037ull;
  for (const char c : Text) Hash = (Hash ^ std::uint8_t(c)) * 1099511628211ull;
  return Hash;
}

// In the user's private temporary folder, so other users neither reach nor block it.
QString SocketPath() {
  const std::uint64_t Hash = NameHash(InstanceName());
  std::string Hex;
  for (int Shift = 60; Shift >= 0; Shift -= 4) Hex += "0123456789abcdef"[(Hash >> Shift) & 15];
  return QString::fromStdString(AppTempDir + "Instance-" + Hex);
}

// True when a copy listens and took the command line.
bool HandOver(const QString& Path) {
  QLocalSocket Socket;
  Socket.connectToServer(Path);
  if (!Socket.waitForConnected(HandOverMilliseconds)) return false;
  Socket.write(QByteArray::fromStdString(ProcessCommandLine()));
  Socket.waitForBytesWritten(HandOverMilliseconds);
  Socket.disconnectFromServer();
  if (Socket.state() != QLocalSocket::UnconnectedState) Socket.waitForDisconnected(HandOverMilliseconds);
  return true;
}

// A later start's command line: the window comes to the front unless it is
// minimised, and the parameters apply.
void Apply(const std::string& CommandLine) {
  QWidget* Form = ApplicationMainForm();
  if (Form && !Form->isMinimized()) ShowOrActivate(Form);
  if (!CommandLine.empty()) ReadCommandLine(CommandLine);
}

// Only a process of the same user may hand over a command line.
void Receive(QLocalSocket* Socket) {
  QObject::connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
  const os::TOsResult<unsigned> Peer = os::PeerUserId(int(Socket->socketDescriptor()));
  if (!Peer || Peer.Value() != os::UserId()) {
    LogAdd("Single instance: a command line of another user refused", mlWarning);
    Socket->abort();
    return;
  }
  auto Received = std::make_shared<QByteArray>();
  QObject::connect(Socket, &QLocalSocket::readyRead, Socket, [Socket, Received] {
    *Received += Socket->readAll();
    if (Received->size() > MaxCommandLine) {
      Received->clear();
      Socket->abort();
    }
  });
  QObject::connect(Socket, &QLocalSocket::disconnected, Socket, [Socket, Received] {
    *Received += Socket->readAll();
    Apply(Received->toStdString());
  });
}

bool Listen(const QString& Path) {
  Server = std::make_unique<QLocalServer>();
  Server->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(Server.get(), &QLocalServer::newConnection, Server.get(), [] {
    while (QLocalSocket* Socket = Server->nextPendingConnection()) Receive(Socket);
  });
  return Server->listen(Path);
}

}  // namespace

std::string InstanceName() {
  std::string Name;
  for (const char c : ExeFileName)
    if (c != '/') Name += c;
  return Name;
}

bool InitInstance() {
  InitializeFiles();
  const QString Path = SocketPath();
  // One start at a time looks and listens: two at once would both find nobody there.
  const os::TOsResult<int> Lock = os::LockPath(AppTempDir);
  const bool OtherRuns = HandOver(Path);
  if (!OtherRuns) {
    // Left by a copy that was killed: nobody listens there any more.
    QLocalServer::removeServer(Path);
    if (!Listen(Path)) {
      LogAdd("Single instance: " + Server->errorString().toStdString() + " (" + Path.toStdString() + ")", mlWarning);
      Server.reset();
    }
  }
  if (Lock) static_cast<void>(os::CloseFile(Lock.Value()));
  return !OtherRuns;
}

void FinalizeInstance() { Server.reset(); }

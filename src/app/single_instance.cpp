#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace orv {

SingleInstance::SingleInstance(const QString& home, QObject* parent)
    : QObject(parent), home_(QDir(home).absolutePath()),
      lock_(QDir(home).absoluteFilePath(QStringLiteral(".orvane.lock"))) {
    // Never stale by age: a copy may run for months. A lock whose process is gone is stale anyway.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    if (lock_.isLocked()) lock_.unlock();
}

QString SingleInstance::server_name(const QString& home) {
    const QByteArray h =
        QCryptographicHash::hash(QDir(home).absolutePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(20);
    return QStringLiteral("orvane-") + QString::fromLatin1(h);
}

bool SingleInstance::CheckPrevious(Raise raise) {
    if (!lock_.tryLock(0)) {
        if (lock_.error() == QLockFile::LockFailedError) {
            QString host, app;
            if (!lock_.getLockInfo(&holder_pid_, &host, &app)) holder_pid_ = 0;
            if (raise == Raise::Ask) ask_first_copy_to_raise();
            return true;
        }
        error_ = QStringLiteral("cannot create the lock file in %1").arg(home_);
        return true;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = server_name(home_);
    // We hold the lock, so a socket of that name is left over from a copy that was killed.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        // The guard itself holds; only raising from a second copy is lost.
        error_ = server_->errorString();
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains("raise")) emit raise_requested();
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return false;
}

void SingleInstance::ask_first_copy_to_raise() {
    QLocalSocket s;
    s.connectToServer(server_name(home_));
    if (!s.waitForConnected(2000)) return;
    s.write("raise\n");
    s.waitForBytesWritten(2000);
    s.waitForDisconnected(500);
}

} // namespace orv

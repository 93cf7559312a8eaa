// One running copy per data home: a lock file says a copy runs, a local socket lets a second copy
// ask it to come to the front.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace orv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `home` is the data home folder; it must exist.
    explicit SingleInstance(const QString& home, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Raise { Ask, No };
    // True when this copy must end: another copy runs on the same home (with Raise::Ask it has
    // been asked to raise its window), or the guard could not be set up (`error()` says why).
    bool CheckPrevious(Raise raise = Raise::Ask);
    // The process that holds the home, once CheckPrevious() found one; 0 when not known.
    qint64 holder_pid() const { return holder_pid_; }
    QString error() const { return error_; }

    // The socket name a home's guard listens on.
    static QString server_name(const QString& home);

signals:
    void raise_requested();

private:
    void ask_first_copy_to_raise();

    QString home_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    QString error_;
    qint64 holder_pid_ = 0;
};

} // namespace orv

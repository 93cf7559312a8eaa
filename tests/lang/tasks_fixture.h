// The tasks over a fresh data home, with task files stored and read back as an installation
// with the empty passphrase stores them.
#pragma once

#include "../core/fixture.h"
#include "core/protected_file.h"
#include "core/text.h"
#include "lang/tasks.h"

#include <QSaveFile>

namespace orv::test {

class TasksFixture : public CoreFixture {
protected:
    TasksFixture() : files(core, needs), tasks(core, files) {}

    void put(const QString& relative, const QString& text) {
        QDir().mkpath(QFileInfo(home.file(relative)).path());
        write_text(home.file(relative), text);
    }
    // A task file as an installation with the empty passphrase stores it.
    static void put_task_at(const QString& path, const QString& plain) {
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file_crypt_bytes(plain.toUtf8(), {}));
        ASSERT_TRUE(f.commit());
    }
    void put_task(int n, const QString& plain) {
        put_task_at(home.file(QStringLiteral("tasks/user%1.ovc").arg(n)), plain);
    }
    static QString plain_at(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
        return QString::fromUtf8(file_crypt_bytes(f.readAll(), {}));
    }
    QString plain_task(int n) const {
        return plain_at(home.file(QStringLiteral("tasks/user%1.ovc").arg(n)));
    }
    // The task list position of user task n.
    static int row_of(int n) { return 6 + n; }

    FakeFileNeeds needs;
    ProtectedFiles files;
    Tasks tasks;
};

} // namespace orv::test

// The program run as its own process, as a user runs it from a shell.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace orv::test {

struct Ran {
    int code = -1; // -1: it did not end by itself
    QByteArray out;
    QByteArray err;
};

// Runs `program` (the build's unless given) to its end, with `input` on standard input and the
// environment changed by `env`: "NAME=value" sets, "NAME" alone removes.
inline Ran run_program(const QStringList& args, const QByteArray& input = {},
                       const QStringList& env = {}, const QString& program = ORVANE_BIN,
                       int timeout_ms = 60000) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& v : env) {
        const qsizetype eq = v.indexOf(u'=');
        if (eq < 0)
            e.remove(v);
        else
            e.insert(v.left(eq), v.mid(eq + 1));
    }
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(program, args);
    p.waitForStarted();
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    Ran r;
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished();
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.code = p.exitCode();
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace orv::test

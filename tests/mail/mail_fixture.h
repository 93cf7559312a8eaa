// An engine on a copy of the sample data home, pointed at mail servers, for the tests of the
// mailbox visit, the message pass, the send rules and delivery.
#pragma once

#include "../test_engine.h"
#include "core/clock.h"
#include "servers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace orv::test {

// A CmdMsg as the owner's phone would send it.
inline QByteArray cmdmsg_mail(const QString& subject, const QString& body,
                              const QString& from = QStringLiteral("Jane Doe <jane@doe.example>"),
                              const QString& extra_headers = {}) {
    // The Message-ID is the hex of the subject's UTF-8 bytes, so any subject gives a well-formed
    // id, and two mails with the same subject share one. `extra_headers` must hold complete lines,
    // each ending in CR LF, because Content-Type follows it directly.
    QString m = QStringLiteral("From: ") + from +
                QStringLiteral("\r\nTo: sally@doe.example\r\nSubject: ") + subject +
                QStringLiteral("\r\nMessage-ID: <") + subject.toUtf8().toHex() +
                QStringLiteral("@doe.example>\r\n") +
                QStringLiteral("Date: Sun, 20 Dec 2026 08:00:00 +0000\r\nMIME-Version: 1.0\r\n") +
                extra_headers + QStringLiteral("Content-Type: text/plain; charset=utf-8\r\n\r\n");
    QString b = body;
    // CR LF goes down to LF first and only then does every LF become CR LF; the second step alone
    // would turn a body's own "\r\n" into "\r\r\n". So "a\r\nb\nc" ends as "a\r\nb\r\nc".
    b.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    b.replace(u'\n', QStringLiteral("\r\n"));
    return (m + b).toUtf8();
}

// The sample CmdMsg for one customer: a quote with the brochure attached.
inline QString quote_cmdmsg(const QString& customer_address, const QString& customer_name) {
    return QStringLiteral("Sally\n1234\nemail ") + customer_address + QStringLiteral("\nname ") +
           customer_name +
           QStringLiteral("\nabout the W-100\nuse W-100\ndo quote\nattach brochure.pdf\nmsg Best "
                          "regards, [me]\nend\n");
}

// Owns everything a mail test needs. `engine` is declared after `tmp` and `ui`, so it is destroyed
// first, while the directory it works in and the UI it refers to still exist.
class MailHome {
public:
    MailHome() {
        // A fatal gtest assertion cannot be used in a constructor, so a failed copy is recorded as
        // a failure and the setup goes on.
        EXPECT_TRUE(copy_tree(QStringLiteral(ORVANE_EXAMPLES "/home"), tmp.path()));
        engine = std::make_unique<orv::test::TestEngine>(DataHome(tmp.path()), ui);
        engine->apply_system_changes = false;
        engine->FormCreate();
        // With the timer stopped, mail work starts only when a test calls for it.
        engine->task_timer.stop();
        engine->error_handler.installed = true;
        // Set after FormCreate and written out by the save() at the end, so that memory and file
        // agree when the test begins.
        Settings& s = engine->settings;
        s.ctrl_agentmonitor = true;
        s.Ctrl_monitor = true;
        s.Ctrl_processonline = true;
        s.Ctrl_processhold = false;
        s.Ctrl_noprocessing = false;
        s.support_popupmsgs = true;
        s.me_email = QStringLiteral("jane@doe.example");
        s.me_mobile = QStringLiteral("jane.mobile@doe.example");
        s.agent_monitoremail = QStringLiteral("sally@doe.example");
        engine->mail.socket_streams().timeouts = {5000, 5000};
        save();
    }

    // Decoding a CmdMsg reads the Assistant's settings again from its file: what a test sets
    // must be saved to count.
    void save() { engine->data_file.SCFG(); }

    Settings& settings() { return engine->settings; }
    MailEngine& mail() { return engine->mail; }
    // Ends in a slash, so a relative path can be appended as it is.
    QString home() const { return tmp.path() + u'/'; }
    const QStringList& trace() const { return engine->core.logs.testmemo.lines(); }
    const QStringList& warnings() const { return engine->core.logs.error_memo.lines(); }
    const QStringList& server_log() const { return engine->core.logs.dial_text.lines(); }

    // Changes the settings in memory only; call save() afterwards if the test decodes a CmdMsg.
    void pop_server(const QString& host, int port, const QString& user, const QString& password,
                    const QString& security = QStringLiteral("None")) {
        Settings& s = settings();
        s.POP_host = host;
        s.POP_port = QString::number(port);
        s.POP_userID = user;
        s.pop_password = password;
        s.POP_security = security;
    }
    void smtp_server(const QString& host, int port, const QString& user, const QString& password,
                     const QString& security = QStringLiteral("None")) {
        Settings& s = settings();
        s.SMTP_host = host;
        s.SMTP_port = QString::number(port);
        s.SMTP_userID = user;
        s.SMTP_password = password;
        // Follows from the user name: an empty one gives 0, any other gives 1, so a test passes {}
        // for a server without login.
        s.SMTP_AuthType = user.isEmpty() ? 0 : 1;
        s.SMTP_security = security;
    }

    QTemporaryDir tmp;
    RecordingUi ui;
    std::unique_ptr<orv::test::TestEngine> engine;
};

} // namespace orv::test

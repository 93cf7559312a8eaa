/*
 * Runs a server check on settings the caller passes in and writes each finding, coloured by its
 * outcome, into one of two labels. A press of the button only emits requested(); the receiver is
 * expected to call run() with the values to test. Both run() forms lead to check(), which empties
 * the labels, holds the button disabled and passes each finding to show() as it arrives.
 */
#include "ui/connection_test.h"

#include "ui/widgets.h"

#include <QLabel>
#include <QPushButton>

namespace orv::ui {

namespace {

using Server = ServerFinding::Server;
using Outcome = ServerFinding::Outcome;

QString mark(Outcome o) {
    switch (o) {
    case Outcome::Ok:
        return QStringLiteral("\u2714"); // check mark
    case Outcome::Note:
        return QStringLiteral("\u2139"); // information
    case Outcome::Failed:
        return QStringLiteral("\u2716"); // heavy cross
    case Outcome::Skipped:
        return QStringLiteral("\u2013");
    }
    // Reached only by a value outside the enumerators; with no default case, the compiler can warn
    // when a new outcome is left out of the switch.
    return {};
}

QString colour(Outcome o) {
    switch (o) {
    case Outcome::Ok:
        return QStringLiteral("#1f7a4d");
    case Outcome::Note:
        return QStringLiteral("#8a5a00");
    case Outcome::Failed:
        return QStringLiteral("#b4232a");
    case Outcome::Skipped:
        return QStringLiteral("#7b8794");
    }
    return {};
}

// Starts hidden, so an empty label takes no room in the panel's layout; show() reveals it with the
// first finding.
QLabel* findings_label(const QString& name) {
    QLabel* l = label(QString(), nullptr, "findings");
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setTextFormat(Qt::RichText);
    l->hide();
    return l;
}

} // namespace

ConnectionTest::ConnectionTest(StreamFactory& streams, const QString& name, QObject* parent)
    : QObject(parent), streams_(streams), button_(ui::button(QStringLiteral("Test connection"))),
      pop_(findings_label(name + QStringLiteral("_pop"))),
      smtp_(findings_label(name + QStringLiteral("_smtp"))) {
    button_->setObjectName(name);
    button_->setToolTip(QStringLiteral(
        "Logs in to the servers as a mail pass would, with what is typed here; sends nothing"));
    connect(button_, &QPushButton::clicked, this, &ConnectionTest::requested);
}

QLabel* ConnectionTest::findings(Server server) const {
    return server == Server::Pop3 ? pop_ : smtp_;
}

void ConnectionTest::clear() {
    for (QLabel* l : {pop_, smtp_}) {
        l->clear();
        l->hide();
    }
}

void ConnectionTest::show(const ServerFinding& f) {
    QLabel* l = findings(f.server);
    // Drops everything up to the first space: "A b c" becomes "b c".
    const QString line = finding_line(f).section(u' ', 1); // the server is the card's
    // Adds to what is already there, one line per finding. The label is rich text, so the finding
    // is escaped; otherwise a < or & in it would be read as markup.
    l->setText(l->text() + (l->text().isEmpty() ? QString() : QStringLiteral("<br>")) +
               QStringLiteral("<span style=\"color:%1\">%2 %3</span>")
                   .arg(colour(f.outcome), mark(f.outcome), line.toHtmlEscaped()));
    l->show();
}

void ConnectionTest::run(const Settings& settings) {
    check(settings, std::nullopt);
}

void ConnectionTest::run(const Settings& settings, Server only) {
    check(settings, only);
}

void ConnectionTest::check(const Settings& settings, std::optional<Server> only) {
    // The event loop turns during a check, so a second call can arrive before the first returns;
    // it is dropped here, before it could clear the findings of the first.
    if (running_) return;
    clear();
    running_ = true;
    button_->setEnabled(false);
    button_->setText(QStringLiteral("Testing..."));
    // Lives only for this call, and its connection to show() ends with it, so run() has to finish
    // before the function returns.
    ServerCheck servers(streams_);
    connect(&servers, &ServerCheck::found, this, &ConnectionTest::show);
    if (only)
        servers.run(settings, *only);
    else
        servers.run(settings);
    running_ = false;
    button_->setEnabled(true);
    button_->setText(QStringLiteral("Test connection"));
}

} // namespace orv::ui

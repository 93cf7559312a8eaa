#include "ui/test_panel.h"

#include "assist/doors/test_door.h"
#include "core/text.h"
#include "ui/help_panels.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace orv::ui {
namespace {

// A reply line may hold line breaks of its own ("\n\r" before the card); each kind is shown as
// one, as the sent body will break them.
QString shown_lines(const QString& text) {
    return split_lines(text).join(u'\n');
}

const char* const kLightStyle = R"(
QLabel#test_light { border: 1px solid #cfd6df; border-radius: 7px; background: transparent; }
QLabel#test_light[lit="true"] { border-color: #b4232a; background: #e5484d; }
)";

// The cursor must come back even when decoding throws.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

TestPanel::TestPanel(TestDoor& door, HelpDoor& help, QWidget* parent)
    : PanelFrame(QStringLiteral("test"), QStringLiteral("Try a CmdMsg without mail"), parent),
      door_(door), help_(help) {
    // A CmdMsg of the mail pass lights the lamp as a test does.
    connect(&door_, &TestDoor::pass_decoded, this, &TestPanel::show_pass_errors);
    auto [msg_card, msg_body] = card(QString());

    auto* tabs_row = new QHBoxLayout;
    tabset_ = new QTabBar;
    tabset_->setObjectName(QStringLiteral("test_tabset"));
    tabset_->setDrawBase(false);
    tabset_->setExpanding(false);
    tabset_->setUsesScrollButtons(false);
    for (const char* caption : {"Message", "Agent's Reply", "Errors"})
        tabset_->addTab(QLatin1String(caption));
    connect(tabset_, &QTabBar::currentChanged, this, &TestPanel::test_tabsetClick);
    tabs_row->addWidget(tabset_);
    tabs_row->addStretch(1);
    light_ = label(QString(), "test_light");
    light_->setFixedSize(14, 14);
    light_->setStyleSheet(QLatin1String(kLightStyle));
    tabs_row->addWidget(label(QStringLiteral("Problems"), nullptr, "empty_hint"));
    tabs_row->addWidget(light_);
    msg_body->addLayout(tabs_row);

    memo_ = new QPlainTextEdit;
    memo_->setObjectName(QStringLiteral("test_memo"));
    memo_->setPlaceholderText(QStringLiteral("Assistant name\nsecurity code\ncommands ..."));
    msg_body->addWidget(memo_, 1);

    auto* row = new QHBoxLayout;
    auto* keys = named_button(QStringLiteral("Keys"), "test_keys");
    keys->setToolTip(QStringLiteral("Insert a key or a variable"));
    connect(keys, &QPushButton::clicked, this, [this] { open_help(true); });
    auto* cmds = named_button(QStringLiteral("Cmds"), "test_cmds");
    cmds->setToolTip(QStringLiteral("Insert an embedded command"));
    connect(cmds, &QPushButton::clicked, this, [this] { open_help(false); });
    row->addWidget(keys);
    row->addWidget(cmds);
    status_label_ = label(QString(), "test_status", "empty_hint");
    row->addWidget(status_label_, 1);
    auto* clear = named_button(QStringLiteral("Clear message"), "test_clear");
    connect(clear, &QPushButton::clicked, this, &TestPanel::test_clearClick);
    auto* test = named_button(QStringLiteral("Test"), "test_test", "primary");
    connect(test, &QPushButton::clicked, this, &TestPanel::test_testClick);
    row->addWidget(clear);
    row->addWidget(test);
    msg_body->addLayout(row);
    body()->addWidget(msg_card, 1);

    set_light(false);
}

void TestPanel::test_testClick() {
    const QString text = shown_ == Message ? memo_->toPlainText() : test_msg_;
    std::optional<TryResult> tried;
    {
        const BusyCursor busy;
        tried = door_.try_message(text);
    }
    // Refused while a pass runs; the owner was told.
    if (!tried) return;
    test_msg_ = text;
    const TryResult& result = *tried;
    test_reply_ = result.reply;
    status_ = result.status;
    test_errors_ = result.errors;
    set_light(!test_errors_.isEmpty());
    status_label_->setText(status_.isEmpty() ? QString() : QStringLiteral("Status: ") + status_);
    test_tabsetClick(Reply);
    // Commands may have saved settings (a forward address, a counter) that show elsewhere.
    Q_EMIT saved();
}

void TestPanel::show_pass_errors(const QString& errors) {
    test_errors_ = errors;
    set_light(!errors.isEmpty());
    test_tabsetClick(Reply);
}

void TestPanel::test_tabsetClick(int tab) {
    if (tab < Message || tab > Errors) return;
    // What was typed must survive a look at the reply.
    if (shown_ == Message && tab != Message) test_msg_ = memo_->toPlainText();
    shown_ = tab;
    {
        const QSignalBlocker block(tabset_);
        tabset_->setCurrentIndex(tab);
    }
    switch (tab) {
    case Message:
        memo_->setPlainText(test_msg_);
        break;
    case Reply:
        memo_->setPlainText(shown_lines(test_reply_.join(QStringLiteral("\r\n"))));
        break;
    default:
        memo_->setPlainText(shown_lines(test_errors_));
        break;
    }
    memo_->setReadOnly(tab != Message);
    // An empty reply or error list says so; the hint of what to type belongs to the message.
    memo_->setPlaceholderText(tab == Message ? QStringLiteral("Assistant name\nsecurity code\n"
                                                              "commands ...")
                              : tab == Reply ? QStringLiteral("No reply yet: type a CmdMsg and "
                                                              "press Test.")
                                             : QStringLiteral("No problems found."));
}

void TestPanel::test_clearClick() {
    test_msg_.clear();
    test_reply_.clear();
    test_errors_.clear();
    status_.clear();
    status_label_->clear();
    memo_->clear();
    set_light(false);
    HelpPanel::close_all(this);
    test_tabsetClick(Message);
}

void TestPanel::set_light(bool lit) {
    lit_ = lit;
    light_->setProperty("lit", lit);
    light_->setToolTip(lit ? QStringLiteral("Problems found: see the Errors tab")
                           : QStringLiteral("No problems"));
    repolish(light_);
}

void TestPanel::open_help(bool keys) {
    // Keys and commands are written into the message, never into the reply.
    if (shown_ != Message) test_tabsetClick(Message);
    HelpPanel::open(help_, keys ? HelpPanel::Kind::Keys : HelpPanel::Kind::Commands, memo_);
}

} // namespace orv::ui

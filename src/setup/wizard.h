// The install wizard ("Orvane Assist Configuration Wizard"): the welcome page with the terms of
// use, then the owner's personal data, the Assistant, the POP3 and SMTP accounts, the device the
// owner mails from, the e-mail engine self-test and the next steps. Each page is filled from the
// settings when shown and saved, then read back, when the owner leaves it; the checking timer
// waits while the wizard is open. No widgets: the window's wizard page paints page() and calls in.
#pragma once

#include "core/panel.h"
#include "setup/self_test.h"
#include "setup/setup_state.h"

#include <QObject>
#include <QString>

#include <array>

namespace orv {

class AgentDoor;
class MeDoor;
class ServerDoor;
class UiPort;
class WizardDoor;

class Wizard : public QObject {
    Q_OBJECT
public:
    static constexpr int kFields = 4;
    static constexpr int kFinish = 7;

    // The devices of the device page; None while nothing is chosen.
    enum class Device { None, Pc, Laptop, Blackberry, Palm, CellPhone, Other };
    // The frame of the server panel the wizard marks for the owner.
    enum class Frame { None, Pop3, Smtp, Connection };
    // The next-steps page's buttons.
    enum class Shortcut { MeCards, AgentCards, Tasks, Dialup, Controls, Company, Items, Commands };

    struct Page {
        QString title = QStringLiteral("Welcome New User!");
        QString memo;
        std::array<QString, kFields> labels;
        std::array<QString, kFields> fields;
        std::array<bool, kFields> secret{}; // typed as a password
        QString option;                     // the option box's caption; no box when empty
        bool option_on = false;
        // The server's security choice on the two account pages; none shown when empty.
        QString security;
        bool welcome = true; // the terms of use and their two choices
        bool devices = false;
        Device device = Device::None;
        bool read_plain_text = false; // "Read the plain text of HTML mail", on the device page
        bool next_steps = false;
        Panel target = Panel::None;
    };

    Wizard(WizardDoor& door, MeDoor& me, AgentDoor& agent, ServerDoor& server, SelfTest& self_test,
           SetupState& state, UiPort& ui);

    // --- what the page shows ---
    int step() const { return step_; }
    // The step whose page is on screen; -1 while the wizard is closed.
    int shown_step() const { return shown_; }
    const Page& page() const { return page_; }
    // Counts the pages shown, so a view knows when to load its fields again.
    int page_serial() const { return serial_; }
    bool open() const { return state_.wizard_open(); }
    // Back, next and exit, once the terms are accepted.
    bool buttons_shown() const { return buttons_; }
    bool next_shown() const { return buttons_ && !state_.next_held(); }
    // The back pad over the panel the owner was sent to.
    bool pad_shown() const { return pad_; }
    Frame marked_frame() const { return marked_; }
    // The label set of a device; 0 for one that leaves the chosen set alone.
    static int label_set_of(Device device);
    static QString device_name(Device device);
    static QString shortcut_caption(Shortcut s);
    static const QString& terms_of_use();

    // --- what the owner does on the page ---
    void set_field(int index, const QString& text);
    void set_option(bool on);
    void set_security(const QString& name);
    void set_device(Device device);
    void set_read_plain_text(bool on);

    void accept_terms();
    void decline_terms();
    void next();
    void back();
    // The exit button: everything saved, the wizard closed.
    void exit();
    // The panel button: the page's panel, with the back pad.
    void to_panel();
    void shortcut(Shortcut s);
    void back_pad();

    // Start-up on a first run, and "Reopen Install Wizard".
    void open_on_first_run();
    void reopen();

signals:
    void changed();
    // The main window shows this tab; Panel::None hides the panel that is open.
    void panel_requested(orv::Panel panel);
    // The owner declined the terms of use: the program ends.
    void quit_requested();

private:
    void show_page(int step);
    void take_page(int step);
    // The page's fields into the settings and saved, without the step's further work.
    void store_fields(int step);
    void save_everything(const QString& activity);
    // The wizard closed, everything saved, the checking timer going again.
    void finish();
    void close_wizard();
    // The owner sent to a panel, with the back pad over it.
    void send_to(Panel target);
    void fill_account_page(int step);

    WizardDoor& door_;
    MeDoor& me_;
    AgentDoor& agent_;
    ServerDoor& server_;
    SelfTest& self_test_;
    SetupState& state_;
    UiPort& ui_;

    int step_ = 0;
    // The step whose page is on screen: only its fields may be taken.
    int shown_ = -1;
    int serial_ = 0;
    Page page_;
    bool buttons_ = false;
    bool pad_ = false;
    Frame marked_ = Frame::None;
};

} // namespace orv

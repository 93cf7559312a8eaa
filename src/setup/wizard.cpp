/*
 * Moves the owner from page to page and writes what was typed through the doors into the settings.
 * step_ is where the owner stands and shown_ the page on screen. show_page fills page_ anew from
 * the settings, the setters change page_ alone, and next and back have take_page store it before
 * they move on. Step 7 and the exit button both end in finish, which closes the wizard, saves, and
 * starts the checking timer that the welcome page stopped. SetupState holds what is shared with
 * the self-test, such as the held next button.
 */
#include "setup/wizard.h"

#include "assist/doors/agent_door.h"
#include "assist/doors/me_door.h"
#include "assist/doors/server_door.h"
#include "assist/doors/wizard_door.h"
#include "core/ui_port.h"
#include "mail/security.h"

#include <algorithm>

namespace orv {

namespace {

// Text of blanks alone counts as empty and gives the fallback. Any other text comes back as it is
// stored, blanks around it included, which is why security_shown trims it again.
QString port_or(const QString& port, const char* fallback) {
    return port.trimmed().isEmpty() ? QLatin1String(fallback) : port;
}

// The stored choice, else what the port suggests.
QString security_shown(const QString& stored, const QString& port) {
    if (const auto s = security_from_name(stored)) return security_name(*s);
    // Text that is no number makes toInt give 0, so the default can be asked for port 0. The
    // account pages pass the port after port_or, so an empty POP3 port is judged as 110.
    return security_name(default_security_for_port(port.trimmed().toInt()));
}

// "Please Wait:" while the object lives.
struct WaitShown {
    // The destructor takes the notice down on every way out of the scope. The object must have a
    // name: an unnamed temporary would end at once and hide the notice before the work began.
    WaitShown(WizardDoor& door, const QString& activity) : door(door) { door.show_wait(activity); }
    ~WaitShown() { door.hide_wait(); }
    WizardDoor& door;
};

const QString kWelcomeStatus = QStringLiteral(
    "Welcome - Thank you for purchasing Orvane Assist. Please take a minute to read the terms of "
    "use and configure your package using the Install Wizard.");

} // namespace

// All seven objects are kept by reference, so they must outlive the wizard.
Wizard::Wizard(WizardDoor& door, MeDoor& me, AgentDoor& agent, ServerDoor& server,
               SelfTest& self_test, SetupState& state, UiPort& ui)
    : door_(door), me_(me), agent_(agent), server_(server), self_test_(self_test), state_(state),
      ui_(ui) {
    // A view that listens to the wizard alone thus also learns of a held next button or a
    // completed self-test. It also means changed can go out halfway through a method here, as when
    // show_page opens the wizard before page_ is filled.
    connect(&state_, &SetupState::changed, this, &Wizard::changed);
}

const QString& Wizard::terms_of_use() {
    static const QString text = QStringLiteral(
        "Terms of use\n\n"
        "Orvane Assist reads the mailbox you give your Assistant and answers the CmdMsgs in it "
        "with the data you set up: your tasks, items, templates and files. You are responsible "
        "for what your Assistant sends in your name and for keeping its security code secret.\n\n"
        "Orvane Assist keeps your settings, passwords and mail on this computer, in its data "
        "home, readable by your user account only. It connects to no server but the mail "
        "servers you set up, and sends no mail but the replies, notices and test messages "
        "described in its documentation.\n\n"
        "The program is provided as it is, without any warranty; check the replies it sends "
        "before you rely on them for your business.");
    return text;
}

// None counts as a PC, so leaving the device page without a choice takes set 1. Other gives 0,
// which store_fields reads as no set to use.
int Wizard::label_set_of(Device device) {
    switch (device) {
    case Device::None:
    case Device::Pc:
        return 1; // Default
    case Device::Laptop:
        return 2; // ShortOnes
    case Device::Blackberry:
        return 4; // BerryKeys
    case Device::Palm:
        return 6; // PalmKeys
    case Device::CellPhone:
        return 7; // PhoneKeys
    case Device::Other:
        break;
    }
    return 0;
}

QString Wizard::device_name(Device device) {
    switch (device) {
    case Device::None:
        return {};
    case Device::Pc:
        return QStringLiteral("PC");
    case Device::Laptop:
        return QStringLiteral("Laptop");
    case Device::Blackberry:
        return QStringLiteral("Blackberry");
    case Device::Palm:
        return QStringLiteral("Palm");
    case Device::CellPhone:
        return QStringLiteral("Cell Phone");
    case Device::Other:
        return QStringLiteral("Other");
    }
    return {};
}

QString Wizard::shortcut_caption(Shortcut s) {
    switch (s) {
    case Shortcut::MeCards:
        return QStringLiteral("Your introduction and business card text");
    case Shortcut::AgentCards:
        return QStringLiteral("Your Agent`s introduction and business card text");
    case Shortcut::Tasks:
        return QStringLiteral("Your task names and text");
    case Shortcut::Dialup:
        return QStringLiteral("Your Dial-up connection *");
    case Shortcut::Controls:
        return QStringLiteral("Set your mail checking and processing rules");
    case Shortcut::Company:
        return QStringLiteral("Your company details");
    case Shortcut::Items:
        return QStringLiteral("Your items database");
    case Shortcut::Commands:
        return QStringLiteral("Your command labels");
    }
    return {};
}

// --- the page's edits ---------------------------------------------------------------------

void Wizard::set_field(int index, const QString& text) {
    // An index outside 0 to 3 is dropped. Like the other setters this emits nothing and leaves the
    // settings alone until store_fields runs.
    if (index >= 0 && index < kFields) page_.fields[index] = text;
}

void Wizard::set_option(bool on) {
    page_.option_on = on;
}

void Wizard::set_security(const QString& name) {
    // An empty choice means the page on screen shows none, so nothing is set there. A name
    // security_from_name does not know leaves the choice as it was.
    if (!page_.security.isEmpty() && security_from_name(name)) page_.security = name;
}

void Wizard::set_device(Device device) {
    page_.device = device;
}

void Wizard::set_read_plain_text(bool on) {
    page_.read_plain_text = on;
}

// --- show and take ------------------------------------------------------------------------

void Wizard::fill_account_page(int step) {
    // Step 3 fills the POP3 page and any other value the SMTP page; show_page calls this for 3 and
    // 4 only.
    const Settings& s = door_.settings();
    Page& p = page_;
    if (step == 3) {
        p.title = QStringLiteral("Setting Up Your POP3 Server Data");
        p.memo = QStringLiteral(
            "In this step we will setup your Assistant`s POP3 (incoming mail) account details, "
            "contact your IT department or Internet Service Provider if you are unsure of what "
            "to enter in these fields. Data enter here is used by Orvane to your POP3 server.");
        p.labels = {QStringLiteral("Your POP3 Host Name"), QStringLiteral("Your POP3 Port ID"),
                    QStringLiteral("Assistant`s POP3 User ID"),
                    QStringLiteral("Assistant`s POP3 Password")};
        p.fields = {s.POP_host, port_or(s.POP_port, "110"), s.POP_userID, s.pop_password};
        p.option = QStringLiteral("Check this box if using a DSL/ Cable connection");
        p.option_on = s.Server_DSL;
        // Needs p.fields filled first, as it reads the port with its fallback from there. Leaving
        // the page stores the choice shown, so a mere suggestion from the port becomes the stored
        // choice.
        p.security = security_shown(s.POP_security, p.fields[1]);
        marked_ = Frame::Pop3;
    } else {
        p.title = QStringLiteral("Setting Up Your SMTP Server Data");
        p.memo = QStringLiteral(
            "In this step we will setup your Assistant`s SMTP (outgoing mail) account details, "
            "contact your IT department or Internet Service Provider if you are unsure of what "
            "to enter in these fields. Data entered here is used to connect to your SMTP "
            "server.");
        p.labels = {QStringLiteral("Your SMTP Host Name"), QStringLiteral("Your SMTP Port ID"),
                    QStringLiteral("Your SMTP User ID*"), QStringLiteral("Your SMTP Password*")};
        p.fields = {s.SMTP_host, port_or(s.SMTP_port, "25"), s.SMTP_userID, s.SMTP_password};
        p.option = QStringLiteral("Check this box if your server requires a SMTP login");
        // A login already chosen stays chosen: a box that always started off would drop it.
        p.option_on = s.SMTP_AuthType == 1;
        p.security = security_shown(s.SMTP_security, p.fields[1]);
        marked_ = Frame::Smtp;
    }
    // On both account pages the fourth field is the password.
    p.secret[3] = true;
    p.target = Panel::Server;
}

// Steps 0 and below give the welcome page, 1 to 6 the pages with fields or buttons, and 7 and
// above no page at all: next on page 6 asks for 7, which finishes.
void Wizard::show_page(int step) {
    if (step >= kFinish) {
        finish();
        return;
    }
    state_.set_wizard_open(true);
    // Cleared before the page is built, because fill_account_page sets the frame for its own page.
    marked_ = Frame::None;
    const Settings& s = door_.settings();
    // Starting from an empty Page keeps a secret flag, a target or an option box of the last page
    // from showing on this one. The device goes back to None as well.
    page_ = Page{};
    Page& p = page_;
    if (step <= 0) {
        pad_ = false;
        // Stopped on the welcome page, which both ways of opening the wizard go through; finish
        // starts it again.
        door_.stop_checking_timer();
        door_.show_status(kWelcomeStatus);
        p.memo = terms_of_use();
    } else {
        p.welcome = false;
        switch (step) {
        case 1:
            // accept_terms comes here without touching step_, which is still 0 on a first run.
            // Left at 0, it would differ from shown_, and next would store nothing and show page 1
            // again.
            step_ = 1;
            p.title = QStringLiteral("Setting Up Your Personal Data");
            p.memo = QStringLiteral("In this step we will assign your personal data. This is "
                                    "used by Orvane to set your general contact details.");
            p.labels = {QStringLiteral("Your Full Name"),
                        QStringLiteral("Your Office Email Account"),
                        QStringLiteral("Your Mobile Email Account"), QString()};
            p.fields = {s.me_name, s.me_email, s.me_mobile, QString()};
            p.target = Panel::Me;
            break;
        case 2:
            p.title = QStringLiteral("Setting Up Your Assistant`s Data");
            p.memo = QStringLiteral(
                "In this step we will setup your Assistant`s data. This is used by Orvane to "
                "determine which email account should checked and what messages in that "
                "account are valid.");
            p.labels = {QStringLiteral("Your Assistant`s FIRST Name"),
                        QStringLiteral("Your Assistant`s Email Address"),
                        QStringLiteral("Your Assistant`s Security Code"), QString()};
            p.fields = {s.agent_name, s.agent_monitoremail, s.agent_code, QString()};
            p.target = Panel::Agent;
            break;
        case 3:
        case 4:
            fill_account_page(step);
            break;
        case 5:
            p.title = QStringLiteral("Setting Up Orvane for PDA Access");
            p.memo = QStringLiteral(
                "In this step we will setup Orvane to work with your PDA - the device you will "
                "be using when sending mesasges to your Assistant. Data entered here is used to "
                "automatically select the best Parlix command set for your needs.");
            p.devices = true;
            p.read_plain_text = s.Ctrl_readplaintext;
            p.target = Panel::Commands;
            break;
        // Only step 6 gets here, since the lower and higher steps are dealt with above.
        default:
            p.title = QStringLiteral("Next Steps...");
            p.memo = QStringLiteral(
                "Click on the buttons below to setup additional features and data within "
                "Orvane. Some some of these features come pre-conigured (such as tasks) while "
                "others, like the Items Database, must be manually setup by you before using "
                "Orvane.");
            p.next_steps = true;
            break;
        }
    }
    shown_ = step;
    // Raised once page_ is complete, so a view that sees a new number can load all the fields.
    ++serial_;
    emit changed();
}

// Steps 1 to 4 start from a copy of the door's settings and overwrite only what the page shows, so
// the rest is saved as it was.
void Wizard::store_fields(int step) {
    const auto& f = page_.fields;
    switch (step) {
    case 1: {
        Settings s = me_.settings();
        s.me_name = f[0];
        s.me_email = f[1];
        s.me_mobile = f[2];
        // A refused name saves nothing; the owner is told, and the wizard goes on.
        me_.save(s);
        // Runs whether or not the save was refused.
        door_.read_back();
        break;
    }
    case 2: {
        Settings s = agent_.settings();
        s.agent_name = f[0];
        s.agent_monitoremail = f[1];
        s.agent_code = f[2];
        agent_.save(s);
        door_.read_back();
        break;
    }
    case 3:
    case 4: {
        Settings s = server_.settings();
        if (step == 3) {
            s.POP_host = f[0];
            s.POP_port = f[1];
            s.POP_userID = f[2];
            s.pop_password = f[3];
            s.Server_DSL = page_.option_on;
            s.POP_security = page_.security;
        } else {
            s.SMTP_host = f[0];
            s.SMTP_port = f[1];
            s.SMTP_userID = f[2];
            s.SMTP_password = f[3];
            s.SMTP_AuthType = page_.option_on ? 1 : 0;
            s.SMTP_security = page_.security;
        }
        server_.save(s);
        door_.take_main_account_copy();
        door_.read_back();
        break;
    }
    case 5:
        // "Other" keeps the chosen set and the labels the owner may have made.
        if (const int set = label_set_of(page_.device); set > 0) door_.use_label_set(set);
        // The setter is called only when the box differs from the setting in force.
        if (page_.read_plain_text != door_.settings().Ctrl_readplaintext)
            door_.set_read_plain_text(page_.read_plain_text);
        break;
    default:
        break;
    }
}

void Wizard::take_page(int step) {
    // Only the page on screen holds fields to take.
    if (step != shown_) return;
    switch (step) {
    case 0:
        page_.welcome = false;
        break;
    case 5:
        store_fields(5);
        // Next stays held until self_test_done, back or closing the wizard lets it go. Meanwhile
        // next() goes on to show page 6, so the self-test runs with step_ at 6.
        state_.hold_next(true);
        self_test_.open();
        break;
    case 6: {
        const WaitShown wait(door_, QStringLiteral("Updating data..."));
        door_.save_and_read_back();
        break;
    }
    default:
        store_fields(step);
        break;
    }
}

void Wizard::save_everything(const QString& activity) {
    // Lives to the end of the method, so the notice stays up through all the saves below.
    const WaitShown wait(door_, activity);
    // An empty name was refused on its page already; asking again tells the owner nothing new.
    if (!me_.settings().me_name.isEmpty()) me_.save(me_.settings());
    agent_.save(agent_.settings());
    server_.save(server_.settings());
    door_.save_task_files();
    door_.save_labels();
    door_.save_and_read_back();
}

// The timer starts last, after the saves. close_wizard has by then set shown_ to -1, so exit must
// store the open page before it calls this.
void Wizard::finish() {
    close_wizard();
    save_everything(QStringLiteral("Saving data..."));
    door_.start_checking_timer();
}

// Lets go of the next button and clears pad and frame, so that nothing of this run is left when
// the wizard is opened again. The self-test is closed only if it is shown.
void Wizard::close_wizard() {
    if (state_.self_test_shown()) self_test_.close();
    state_.hold_next(false);
    pad_ = false;
    marked_ = Frame::None;
    shown_ = -1;
    state_.set_wizard_open(false);
    emit panel_requested(Panel::None);
    emit changed();
}

// --- the buttons --------------------------------------------------------------------------

void Wizard::accept_terms() {
    // Set before show_page, whose changed signal makes the views look at the buttons again.
    buttons_ = true;
    take_page(0);
    show_page(1);
}

void Wizard::decline_terms() {
    ui_.show_message(UiPort::Box::Info,
                     QStringLiteral("You have opted to cancel the Orvane install, Orvane will now "
                                    "shut down"));
    emit quit_requested();
}

void Wizard::next() {
    // next_shown covers both the terms not yet accepted and a button held for the self-test.
    if (self_test_.running() || !next_shown() || !door_.may_change()) return;
    // The page is stored under its own number before step_ moves, as take_page ignores a step that
    // is not on screen.
    take_page(step_);
    ++step_;
    show_page(step_);
}

void Wizard::back() {
    if (self_test_.running() || !buttons_ || !door_.may_change()) return;
    // Coming from the device page, step_ is 6 here and becomes 4. take_page(4) then stores
    // nothing, because shown_ is still 6, and the step below leads to 3, the POP3 page.
    if (state_.self_test_shown()) {
        step_ -= 2;
        self_test_.close();
        state_.hold_next(false);
    }
    take_page(step_);
    // Never goes below 1: back on page 1 stores it and shows it again, and does not return to the
    // terms of use.
    step_ = std::max(1, step_ - 1);
    show_page(step_);
}

void Wizard::exit() {
    if (self_test_.running() || !door_.may_change()) return;
    // What the page on screen holds is kept too; the device page does not start the test.
    if (shown_ >= 1 && shown_ <= 5) store_fields(shown_);
    finish();
}

void Wizard::to_panel() {
    if (page_.target == Panel::None || !open()) return;
    send_to(page_.target);
}

void Wizard::shortcut(Shortcut s) {
    if (!open()) return;
    Panel target = Panel::None;
    switch (s) {
    case Shortcut::MeCards:
        target = Panel::Me;
        break;
    case Shortcut::AgentCards:
        target = Panel::Agent;
        break;
    case Shortcut::Tasks:
        target = Panel::Tasks;
        break;
    case Shortcut::Dialup:
        target = Panel::Server;
        // Marked before send_to, so the frame is already set when the panel is asked for.
        marked_ = Frame::Connection;
        break;
    case Shortcut::Controls:
        target = Panel::Controls;
        break;
    case Shortcut::Company:
        target = Panel::Company;
        break;
    case Shortcut::Items:
        target = Panel::Item;
        break;
    case Shortcut::Commands:
        target = Panel::Commands;
        break;
    }
    send_to(target);
}

// The wizard stays open under the panel: shown_ and page_ are kept, and the checking timer is not
// started.
void Wizard::send_to(Panel target) {
    emit panel_requested(target);
    pad_ = true;
    emit changed();
}

void Wizard::back_pad() {
    if (!pad_) return;
    pad_ = false;
    // Only the mark set by the dial-up shortcut goes. Pop3 and Smtp belong to the account page
    // still on screen and stay until another page is shown.
    if (marked_ == Frame::Connection) marked_ = Frame::None;
    emit panel_requested(Panel::None);
    emit changed();
}

// With buttons_ off, next and back do nothing until accept_terms turns them on.
void Wizard::open_on_first_run() {
    step_ = 0;
    buttons_ = false;
    show_page(0);
}

// Hides the open panel first, then begins at the terms of use again, which must be accepted anew.
void Wizard::reopen() {
    emit panel_requested(Panel::None);
    step_ = 1;
    buttons_ = false;
    show_page(0);
}

} // namespace orv

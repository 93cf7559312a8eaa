// The loaded Assistant's settings. Members carry the names of the main-window fields that show
// them; the data file binds each to its section and key.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>

namespace orv {

struct Settings {
    QString mlag = QStringLiteral("0");
    QString window_top = QStringLiteral("0");
    QString window_left = QStringLiteral("0");

    // The Assistant and its owner
    QString agent_name = QStringLiteral("Assistant");
    QString agent_fwd, me_fwd, me_email, me_mobile, me_sms, me_name, me_nick, me_homepage,
        me_infopage, agent_monitoremail, agent_code;
    bool set_autoupdate = false;

    // Item data import layout
    QString import_length, import_header, import_footer, import_itemidx, import_priceidx,
        import_urlidx, import_desidx;

    QString blankURL;

    // Controls
    bool Ctrl_monitor = false, ctrl_agentmonitor = false;
    int Ctrl_combo = -1;   // checking interval index; -1 none chosen
    int Ctrl_Priority = 2; // "Normal"
    bool Ctrl_workday = false;
    bool Ctrl_sun = false, Ctrl_mon = false, Ctrl_tues = false, Ctrl_wed = false,
         Ctrl_thurs = false, Ctrl_fri = false, Ctrl_sat = false;
    bool Ctrl_processonline = false, Ctrl_noprocessing = false, Ctrl_processhold = false;
    bool Ctrl_rules = false, ctrl_transcripts = false, Ctrl_logmsgs = false, Ctrl_copysent = false,
         ctrl_sendstatusonly = false, Ctrl_sms = false, Ctrl_fwdignored = false,
         ctrl_leaveonserver = false, ctrl_errors = false, Ctrl_holderrormsgs = false,
         Ctrl_fcmode = false;
    // "Read the plain text of HTML mail": a CmdMsg sent as plain text with an HTML copy is read
    // from its plain part.
    bool Ctrl_readplaintext = false;
    bool Ctrl_realtime = false; // not stored
    // Kept as text, as the data file holds them; count_up() moves one.
    QString readcount, sendcount, holdcount, Ignorecount, transcount, SMScount, faxcount;

    // What the processing switches show, and which of them can be used
    QString Ctrl_readstatus, Ctrl_sendstatus, Ctrl_holdstatus, Ctrl_ignorestatus;
    bool copysent_available = true, sendstatusonly_available = true, processhold_available = true;

    // Interface options and gateways
    QString support_waitforconnection = QStringLiteral("1"),
            support_waitfordisconn = QStringLiteral("1");
    bool support_slidingpnls = false, support_popupmsgs = false, support_docked = false,
         support_startup = false, support_rassync = false;
    QString Starttab;
    QString support_spamkey;
    bool enable_spamkey = false;
    QString support_fingerprint;
    bool enable_fingerprint = false;
    QString counter_1 = QStringLiteral("A");
    QString counter_2 = QStringLiteral("1");
    bool support_blanking = false, support_autocaps = false, support_archive = false;
    bool support_sms = false;
    QString sms_gateway, sms_format, sms_pin, sms_value1, sms_value2, sms_value3, support_smsfile;
    QStringList sms_list;
    bool support_fax = false;
    QString Fax_gateway, fax_format, fax_pin;
    bool fax_emailaspin = false;
    QString fax_value1, fax_value2, fax_value3;
    QString file_val = QStringLiteral("1"); // the source of message IDs
    QString support_guideurl;               // where the Parlix Guide is, for the self-test greeting
    // The remote test Assistant the self-test's fourth message goes to; none when the address is
    // empty.
    QString support_etestmail, support_etestname, support_etestcode;

    // Items
    bool item_usealturl = false;
    QString item_alturl, item_del = QStringLiteral("TBA");

    // Shared directories
    QStringList attach_path;
    QString task_path, item_path;

    int cset = 1;

    // Watch mailbox
    QString watch_add1, watch_server, watch_pass;
    QString watch_port = QStringLiteral("110");
    QString watch_security = QStringLiteral("STARTTLS"); // as the two other servers'
    bool watch_del1 = false, watch_attach = false, watch_adds = false, watch_keys = false,
         watch_enabled = false;
    QStringList watch_address, watch_keywords;

    // Mail accounts
    QString POP_host, POP_port, POP_userID, pop_password;
    // Messages larger than this many megabytes are not fetched: the owner is told instead.
    QString POP_maxsize = QStringLiteral("50");
    QString SMTP_host, SMTP_port, SMTP_userID, SMTP_password;
    QString SMTP_per_connection = QStringLiteral("50"); // replies one SMTP session carries at most
    int SMTP_AuthType = 0;                              // 0 "None", 1 "Simple Login"
    // "None", "STARTTLS" or "SSL/TLS" for each server
    QString POP_security = QStringLiteral("STARTTLS"), SMTP_security = QStringLiteral("STARTTLS");
    int Server_connect = -1; // chosen dial-up entry, -1 none
    bool Server_DSL = false;
    bool dialup_mode = false; // derived on every read

    // Roster flags, only for a sub-assistant
    bool AgentEnabled = false, AgentRemote = false, AgentClone = false;

    // Company card
    QString Co_name, co_address1, co_address2, co_city, co_state, co_country, co_zip, co_phone,
        co_fax, co_email, co_web, co_logo, co_blank;

    // The loaded Assistant's data file (empty: the main one) and task folder name
    QString adf_file;
    QString resource_ID;

    bool operator==(const Settings&) const = default;
};

// Moves the settings between memory and the Assistant's data file, and makes the program's own
// changes to them. The data-file layer implements it: everyone else reads the settings as const,
// and only this and the window's SettingsEdit write them.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Saves the settings into the loaded Assistant's data file.
    virtual void SCFG() = 0;
    // Reads the loaded Assistant's data file into the settings.
    virtual void RCFG() = 0;
    // The message ID just put into `file_val` survives a kill: saved at once, or covered by a
    // block of IDs the data file already holds.
    virtual void keep_message_id() = 0;
    // The end of a pass: the data files get the last ID used in place of a block's top.
    virtual void write_back_message_ids() = 0;
    // A change the program makes on its own (a number taken, checking turned off after a
    // failure, an owner's command by mail), made at once whether or not a pass runs. `change`
    // is called with the settings. Nothing is saved: the caller saves when the change asks it.
    template <class Change> void change(Change&& change) {
        std::forward<Change>(change)(writable());
    }

protected:
    virtual Settings& writable() = 0;
};

// A counter of Settings moved by `by`; text that is not a number counts as 0.
inline void count_up(QString& counter, int by = 1) {
    counter = QString::number(counter.toLongLong() + by);
}

} // namespace orv

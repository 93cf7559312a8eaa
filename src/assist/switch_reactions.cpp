#include "assist/switch_reactions.h"

namespace orv {

void SwitchReactions::choose(bool Settings::*mode) {
    // The three processing modes are one choice.
    s_.Ctrl_processonline = s_.Ctrl_noprocessing = s_.Ctrl_processhold = false;
    s_.*mode = true;
}

void SwitchReactions::set_processonline(bool on) {
    if (on == s_.Ctrl_processonline) return;
    if (!on) {
        s_.Ctrl_processonline = false;
        return;
    }
    choose(&Settings::Ctrl_processonline);
    s_.Ctrl_readstatus = QStringLiteral("Online");
    if (!s_.Ctrl_fcmode) {
        s_.Ctrl_sendstatus = QStringLiteral("Auto");
        s_.Ctrl_holdstatus = QStringLiteral("Manual");
        s_.copysent_available = true;
    }
}

void SwitchReactions::set_noprocessing(bool on) {
    if (on == s_.Ctrl_noprocessing) return;
    if (!on) {
        s_.Ctrl_noprocessing = false;
        return;
    }
    choose(&Settings::Ctrl_noprocessing);
    s_.Ctrl_readstatus = QStringLiteral("NoRead");
    if (!s_.Ctrl_fcmode) {
        s_.Ctrl_sendstatus = QStringLiteral("NoRead");
        s_.Ctrl_holdstatus = QStringLiteral("Manual");
        s_.copysent_available = true;
    }
}

void SwitchReactions::set_processhold(bool on) {
    if (on == s_.Ctrl_processhold) return;
    if (!on) {
        s_.Ctrl_processhold = false;
        return;
    }
    choose(&Settings::Ctrl_processhold);
    s_.Ctrl_readstatus = QStringLiteral("Online");
    s_.Ctrl_sendstatus = QStringLiteral("Manual");
    if (!s_.Ctrl_fcmode) s_.Ctrl_holdstatus = QStringLiteral("Auto");
    s_.copysent_available = false;
    s_.Ctrl_copysent = false;
}

void SwitchReactions::set_fcmode(bool on) {
    if (on == s_.Ctrl_fcmode) return;
    s_.Ctrl_fcmode = on;
    if (on) {
        s_.Ctrl_readstatus = QStringLiteral("Online");
        s_.Ctrl_sendstatus = QStringLiteral("Approve");
        s_.Ctrl_holdstatus = QStringLiteral("Auto");
        set_processonline(true);
        s_.processhold_available = false;
        s_.copysent_available = false;
        s_.Ctrl_copysent = false;
        s_.sendstatusonly_available = false;
        s_.ctrl_sendstatusonly = false;
        return;
    }
    set_noprocessing(true);
    set_processonline(true);
    s_.processhold_available = true;
    s_.copysent_available = true;
    set_copysent(true);
    s_.sendstatusonly_available = true;
    s_.ctrl_sendstatusonly = false;
    if (s_.Ctrl_realtime) s_.Ctrl_readstatus = QStringLiteral("RTmode");
}

void SwitchReactions::set_copysent(bool on) {
    if (on == s_.Ctrl_copysent) return;
    s_.Ctrl_copysent = on;
    if (on) s_.ctrl_sendstatusonly = false;
}

void SwitchReactions::set_sendstatusonly(bool on) {
    if (on == s_.ctrl_sendstatusonly) return;
    s_.ctrl_sendstatusonly = on;
    if (on) s_.Ctrl_copysent = false;
}

void SwitchReactions::set_fwdignored(bool on) {
    s_.Ctrl_fwdignored = on;
    s_.Ctrl_ignorestatus = on ? QStringLiteral("Auto") : QStringLiteral("Off");
}

void SwitchReactions::set_monitor(bool on) {
    if (on == s_.Ctrl_monitor) return;
    s_.Ctrl_monitor = on;
    Q_EMIT checking_changed(on);
}

void SwitchReactions::set_startup(bool on) {
    s_.support_startup = on;
    logon_.set_start_at_logon(on);
}

} // namespace orv

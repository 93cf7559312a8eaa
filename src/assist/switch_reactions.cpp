/*
 * Changes one switch in the settings it is handed and carries the effect through to the statuses
 * and switches that hang on it. Setters that compare with the present value first do nothing on a
 * repeated call, so statuses altered since then survive. The three processing modes pass through
 * one exclusive choice, and Ctrl_fcmode drives them in turn through their own setters.
 */
#include "assist/switch_reactions.h"

namespace orv {

void SwitchReactions::choose(Settings& s, bool Settings::*mode) {
    // The three processing modes are one choice.
    s.Ctrl_processonline = s.Ctrl_noprocessing = s.Ctrl_processhold = false;
    s.*mode = true;
}

// Turning the mode off leaves the statuses alone and picks no other mode, so all three can be off.
void SwitchReactions::set_processonline(Settings& s, bool on) {
    if (on == s.Ctrl_processonline) return;
    if (!on) {
        s.Ctrl_processonline = false;
        return;
    }
    choose(s, &Settings::Ctrl_processonline);
    s.Ctrl_readstatus = QStringLiteral("Online");
    if (!s.Ctrl_fcmode) {
        s.Ctrl_sendstatus = QStringLiteral("Auto");
        s.Ctrl_holdstatus = QStringLiteral("Manual");
        s.copysent_available = true;
    }
}

void SwitchReactions::set_noprocessing(Settings& s, bool on) {
    if (on == s.Ctrl_noprocessing) return;
    if (!on) {
        s.Ctrl_noprocessing = false;
        return;
    }
    choose(s, &Settings::Ctrl_noprocessing);
    s.Ctrl_readstatus = QStringLiteral("NoRead");
    if (!s.Ctrl_fcmode) {
        s.Ctrl_sendstatus = QStringLiteral("NoRead");
        s.Ctrl_holdstatus = QStringLiteral("Manual");
        s.copysent_available = true;
    }
}

void SwitchReactions::set_processhold(Settings& s, bool on) {
    if (on == s.Ctrl_processhold) return;
    if (!on) {
        s.Ctrl_processhold = false;
        return;
    }
    choose(s, &Settings::Ctrl_processhold);
    s.Ctrl_readstatus = QStringLiteral("Online");
    s.Ctrl_sendstatus = QStringLiteral("Manual");
    if (!s.Ctrl_fcmode) s.Ctrl_holdstatus = QStringLiteral("Auto");
    s.copysent_available = false;
    s.Ctrl_copysent = false;
}

void SwitchReactions::set_fcmode(Settings& s, bool on) {
    if (on == s.Ctrl_fcmode) return;
    // Stored before set_processonline runs, whose check of this flag then spares the Approve and
    // Auto statuses just written.
    s.Ctrl_fcmode = on;
    if (on) {
        s.Ctrl_readstatus = QStringLiteral("Online");
        s.Ctrl_sendstatus = QStringLiteral("Approve");
        s.Ctrl_holdstatus = QStringLiteral("Auto");
        set_processonline(s, true);
        s.processhold_available = false;
        s.copysent_available = false;
        s.Ctrl_copysent = false;
        s.sendstatusonly_available = false;
        s.ctrl_sendstatusonly = false;
        return;
    }
    // If online were already on, set_processonline would return at once and leave Approve
    // standing. Passing through no-processing clears it, so the second call really writes Online,
    // Auto and Manual.
    set_noprocessing(s, true);
    set_processonline(s, true);
    s.processhold_available = true;
    s.copysent_available = true;
    set_copysent(s, true);
    s.sendstatusonly_available = true;
    s.ctrl_sendstatusonly = false;
    // Has to follow set_processonline, which writes Online over the read status.
    if (s.Ctrl_realtime) s.Ctrl_readstatus = QStringLiteral("RTmode");
}

// Clears the other switch by direct assignment, so the two setters never call each other. Both
// switches may be off.
void SwitchReactions::set_copysent(Settings& s, bool on) {
    if (on == s.Ctrl_copysent) return;
    s.Ctrl_copysent = on;
    if (on) s.ctrl_sendstatusonly = false;
}

void SwitchReactions::set_sendstatusonly(Settings& s, bool on) {
    if (on == s.ctrl_sendstatusonly) return;
    s.ctrl_sendstatusonly = on;
    if (on) s.Ctrl_copysent = false;
}

void SwitchReactions::set_fwdignored(Settings& s, bool on) {
    s.Ctrl_fwdignored = on;
    s.Ctrl_ignorestatus = on ? QStringLiteral("Auto") : QStringLiteral("Off");
}

void SwitchReactions::set_monitor(Settings& s, bool on) {
    if (on == s.Ctrl_monitor) return;
    s.Ctrl_monitor = on;
    // Sent after the field is stored, so a directly connected slot already reads the new value.
    Q_EMIT checking_changed(on);
}

void SwitchReactions::set_startup(Settings& s, bool on) {
    s.support_startup = on;
    logon_.set_start_at_logon(on);
}

} // namespace orv

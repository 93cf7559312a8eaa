// Runs one resolved command on the work state and the reply, and expands stored or typed text:
// keys, commands embedded between angle brackets, SMS shorthand.
#pragma once

#include "core/core.h"
#include "lang/stores.h"

namespace orv {

class Keys;
class Variables;
class Tasks;
class Items;
class Attachments;

class Executor {
public:
    using Mode = OutputMode;

    Executor(Core& core, Keys& keys, Variables& vars, Tasks& tasks, Items& items,
             Attachments& files, SystemCommandStore& system);

    // Runs `command` (a system name) with its raw argument on the CmdMsg's work state. In CmdText
    // mode the command's text is returned; in Output mode it goes into the reply. Problems go to
    // the message's problem text.
    QString execute(WorkState& ws, const QString& command, const QString& arg, Mode mode);

    // Text expansion: keys, then again at every blank as the text is walked, so keys produced by
    // embedded commands are expanded too.
    QString CVM(WorkState& ws, const QString& text);
    // Every "<command argument>" replaced by the command's text.
    QString embedded_commands(WorkState& ws, const QString& text);
    QString sms_shorthand(const QString& text) const;
    QString url_text(WorkState& ws, const QString& address);
    // Expands keys over a whole text, as the key scanner does.
    QString key_pass(WorkState& ws, const QString& text);

    bool html_template_mode = false; // line breaks become <br> while a template is filled
    bool building_var_listing = false;

private:
    struct Expansion;
    void key_pass_tail(WorkState& ws, Expansion& x);
    void embedded_pass_tail(WorkState& ws, Expansion& x);
    static void put_out(WorkState& ws, const QString& text, Mode mode, QString& result);
    QString msg(WorkState& ws, const QString& arg, Mode mode);
    QString do_task(WorkState& ws, const QString& arg, Mode mode);
    void attach(WorkState& ws, const QString& arg, bool create);

    Core& core_;
    Keys& keys_;
    Variables& vars_;
    Tasks& tasks_;
    Items& items_;
    Attachments& files_;
    SystemCommandStore& system_;
    int depth_ = 0;
};

// The number a line scores as prose: above 2 reads like a sentence.
int prose_score(const QString& line);

} // namespace orv

// The command language assembled as the engine assembles it, over a temporary data home, with
// one Assistant "Sally" (code 1234) owned by Jane Doe.
#pragma once

#include "../core/fixture.h"
#include "core/outbox.h"
#include "core/protected_file.h"
#include "core/text.h"
#include "lang/admin_ports.h"
#include "lang/attachments.h"
#include "lang/decoder.h"
#include "lang/executor.h"
#include "lang/items.h"
#include "lang/keys.h"
#include "lang/labels.h"
#include "lang/listings.h"
#include "lang/system_commands.h"
#include "lang/tasks.h"
#include "lang/variables.h"

#include <functional>

namespace orv::test {

// The keys' sources as a test sets them: unset, a text stays as it is and the counter is
// "unassigned".
struct FakeKeySources : TextExpander, CounterStore {
    QString CVM(WorkState& ws, const QString& text) override { return cvm ? cvm(ws, text) : text; }
    QString GCV(WorkState& ws) override { return gcv ? gcv(ws) : QStringLiteral("unassigned"); }

    std::function<QString(WorkState&, const QString&)> cvm;
    std::function<QString(WorkState&)> gcv;
};

// The roster of one Assistant: the settings' own, named in any case, with its code.
struct OneAssistantRoster : RosterPort {
    explicit OneAssistantRoster(Core& c) : core(c) {}
    bool IVA(const QString& name, const QString& code, QString&) override {
        return name.compare(core.settings.agent_name, Qt::CaseInsensitive) == 0 &&
               code == core.settings.agent_code;
    }
    void GAL() override { ++rebuilds; }

    Core& core;
    int rebuilds = 0;
};

// The layers above the command language, as far as the system commands see them.
struct FakeAdmin : AdminPort {
    explicit FakeAdmin(Core& c) : core(c) {}
    QString settings_file_text() override { return QStringLiteral("[SYS]\r\nagentcode=********"); }
    void select_processing(Processing mode) override {
        core.store.change([mode](Settings& s) {
            s.Ctrl_noprocessing = mode == Processing::None;
            s.Ctrl_processonline = mode == Processing::WhileOnline;
        });
    }
    void save_watch_addresses() override {
        if (!fail_watch_save.isEmpty())
            throw FileError(fail_watch_save, QStringLiteral("read-only"));
        saved_watch.append(core.settings.watch_address);
    }
    void watch_all() override { watch_all_set = true; }
    void enable_checking() override { checking = true; }

    Core& core;
    QList<QStringList> saved_watch; // the list at each save
    bool watch_all_set = false;
    bool checking = false;
    QString fail_watch_save; // a path: the save fails naming it
};

struct FakeSelfTest : SelfTestPort {
    void loop_back_received() override { ++loop_backs; }
    bool wizard_on_screen() const override { return wizard; }
    int loop_backs = 0;
    bool wizard = false;
};

class LangFixture : public CoreFixture {
protected:
    LangFixture()
        : labels(core), tasks(core, protected_files), items(core, disk_writer()), files(core),
          vars(core), keys(core, tasks, items, vars, key_sources, key_sources), outbox(core),
          protected_files(core, file_needs),
          listings(core, outbox, labels, vars, tasks, files, protected_files), admin(core),
          system(core, outbox, listings, admin, self_test),
          exec(core, keys, vars, tasks, items, files, system),
          decoder(core, labels, exec, vars, keys, outbox, texts_of(tasks), roster) {
        file_needs.find = [this](const QString& name) { return files.find_attachment(name); };
        files.use_templates(protected_files, keys, exec);
        Settings& s = settings;
        s.agent_name = "Sally";
        s.agent_code = "1234";
        s.me_name = "Jane Doe";
        s.me_email = "jane@example.com";
        s.support_autocaps = true;
        key_sources.cvm = [this](WorkState& w, const QString& t) { return exec.CVM(w, t); };
        key_sources.gcv = [](WorkState&) { return QStringLiteral("A-2"); };
        labels.SDA();
        labels.SCL(1);
        labels.load_set(false);
        tasks.texts.write_default_texts();
        tasks.texts.load_system_texts();
        tasks.store.read_user_tasks();
        vars.load_variables();
        write_lines(home.file("data/items.ovc"), {"W-100", "$120", "http://example.com/w100",
                                                  "\"Blue widget\",\"Made of steel\""});
        items.load_catalogue();
        for (const char* f : {"brochure.pdf", "price list.txt"})
            write_text(home.file(QString("attach/") + f), "x");
        files.rebuild_attachment_index();
    }

    static TextStore& texts_of(Tasks& t) { return t; }

    // Decodes in test mode, as the test panel does.
    Decoder::TestResult run(const QString& text) { return decoder.test(text); }
    // The same into the fixture's work state, for a test that looks into it afterwards.
    Decoder::TestResult decode(const QString& text) {
        ws = WorkState{};
        ws.test_mode = true;
        const OutStatus status = decoder.DMC(ws, split_lines(text));
        return {ws.test_reply, out_status_word(status), ws.errors};
    }
    // Only the reply lines that commands wrote, without the test-mode header block.
    static QStringList body(const QStringList& reply) {
        const qsizetype at = reply.indexOf("______________________________________");
        return at < 0 ? reply : reply.mid(0, at);
    }

    FakeFileNeeds file_needs;
    FakeKeySources key_sources;
    OneAssistantRoster roster{core};
    Labels labels;
    Tasks tasks;
    Items items;
    Attachments files;
    Variables vars;
    Keys keys;
    Outbox outbox;
    ProtectedFiles protected_files;
    Listings listings;
    FakeAdmin admin;
    FakeSelfTest self_test;
    SystemCommands system;
    Executor exec;
    Decoder decoder;
};

} // namespace orv::test

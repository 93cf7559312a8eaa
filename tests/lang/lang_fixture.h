// The command language assembled as the engine assembles it, over a temporary data home, with
// one Assistant "Sally" (code 1234) owned by Jane Doe.
#pragma once

#include "../core/fixture.h"
#include "core/outbox.h"
#include "core/text.h"
#include "lang/attachments.h"
#include "lang/decoder.h"
#include "lang/executor.h"
#include "lang/items.h"
#include "lang/keys.h"
#include "lang/labels.h"
#include "lang/tasks.h"
#include "lang/variables.h"

namespace orv::test {

class LangFixture : public CoreFixture {
protected:
    LangFixture()
        : labels(core), tasks(core), items(core), files(core), vars(core), keys(core, tasks, items, vars),
          exec(core, keys, vars, tasks, items, files), outbox(core),
          decoder(core, labels, exec, vars, keys, outbox, texts_of(tasks)) {
        Settings& s = core.settings;
        s.agent_name = "Sally";
        s.agent_code = "1234";
        s.me_name = "Jane Doe";
        s.me_email = "jane@example.com";
        s.support_autocaps = true;
        keys.CVM = [this](const QString& t) { return exec.CVM(t); };
        keys.GCV = [] { return QStringLiteral("A-2"); };
        decoder.IVA = [this](const QString& name, const QString& code) {
            return name.compare(core.settings.agent_name, Qt::CaseInsensitive) == 0 &&
                   code == core.settings.agent_code;
        };
        labels.SDA();
        labels.SCL(1);
        labels.load_set(false);
        tasks.write_default_texts();
        tasks.load_system_texts();
        tasks.read_user_tasks();
        vars.load_variables();
        write_lines(home.file("data/items.ovc"),
                    {"W-100", "$120", "http://example.com/w100", "\"Blue widget\",\"Made of steel\""});
        items.load_catalogue();
        for (const char* f : {"brochure.pdf", "price list.txt"}) write_text(home.file(QString("attach/") + f), "x");
        files.rebuild_attachment_index();
    }

    static TextStore& texts_of(Tasks& t) { return t; }

    // Decodes in test mode, as the test panel does.
    Decoder::TestResult run(const QString& text) { return decoder.test(text); }
    // Only the reply lines that commands wrote, without the test-mode header block.
    static QStringList body(const QStringList& reply) {
        const qsizetype at = reply.indexOf("______________________________________");
        return at < 0 ? reply : reply.mid(0, at);
    }

    Labels labels;
    Tasks tasks;
    Items items;
    Attachments files;
    Variables vars;
    Keys keys;
    Executor exec;
    Outbox outbox;
    Decoder decoder;
};

} // namespace orv::test

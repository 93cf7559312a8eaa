/*
 * Creates the files a data home needs, in five groups that are each guarded by one marker file. A
 * marker that cannot be opened makes AS write its whole group, so a home that lost one marker gets
 * that group again. The settings file is checked first, and its absence alone marks a first run.
 */
#include "assist/first_run.h"

#include "assist/data_file_names.h"

#include <QDir>
#include <QFile>

namespace orv {

FirstRun::FirstRun(Settings& settings, Core& core, Labels& labels, DataFile& data_file,
                   Tasks& tasks, Variables& variables)
    : settings_(settings), core_(core), labels_(labels), data_file_(data_file), tasks_(tasks),
      variables_(variables) {}

void FirstRun::AS() {
    Settings& s = settings_;
    if (s.adf_file.isEmpty()) s.adf_file = kMainAdf;
    // Opening for reading is the test, so a file that exists but cannot be read counts as missing
    // too.
    auto missing = [&](const QString& f) {
        return !QFile(core_.home.file(f)).open(QIODevice::ReadOnly);
    };
    const QString empty_line = QStringLiteral("\r\n");

    if (missing(s.adf_file)) {
        first_run = true;
        labels_.first_run = true;
        write_lines(core_.home.file(QStringLiteral("wadds.ovc")), {});
        write_lines(core_.home.file(QStringLiteral("wkeys.ovc")), {});
        core_.trace(QStringLiteral("AS cond 1 --> SCFG"));
        data_file_.SCFG();
        core_.trace(QStringLiteral("AS cond 1 <-- SCFG"));
    }
    if (missing(QStringLiteral("0B5.ovc"))) {
        // A list that is already filled is written as it stands; SDA runs just for an empty one.
        if (labels_.default_actionlist.isEmpty()) labels_.SDA();
        write_lines(core_.home.file(QStringLiteral("0B5.ovc")), labels_.default_actionlist);
        write_lines(core_.home.file(QStringLiteral("UB5.ovc")), labels_.default_actionlist);
    }
    if (missing(QStringLiteral("UC5.ovc"))) {
        QDir().mkpath(core_.home.file(QStringLiteral("tasks")));
        QDir().mkpath(core_.home.file(QStringLiteral("attach")));
        variables_.create_default_variables();
        tasks_.texts.write_default_texts(QStringLiteral("tasks/"));
        const QStringList tasks{"header=header", "footer=footer",     "attach=attach",
                                "quote=quote",   "no_price=no_price", "terms=terms",
                                "url=url"};
        write_lines(core_.home.file(QStringLiteral("tasks/0C5.ovc")), tasks);
        write_lines(core_.home.file(QStringLiteral("tasks/UC5.ovc")), tasks);
        tasks_.assistant_loaded();
        // The marker of this group is written last, so a start cut short before this line repeats
        // the group next time.
        write_lines(core_.home.file(QStringLiteral("UC5.ovc")), tasks_.list.Task_Combo());
    }
    if (missing(QStringLiteral("0D5.ovc"))) {
        // Made here as well, since this group can run when the task group above was skipped.
        QDir().mkpath(core_.home.file(QStringLiteral("attach")));
        QDir().mkpath(core_.home.file(QStringLiteral("create")));
        for (const char* f : {"attach/attach.txt", "0D5.ovc", "UD5.ovc"})
            write_text(core_.home.file(QLatin1String(f)), empty_line);
    }
    if (missing(QStringLiteral("data/items.ovc"))) {
        QDir().mkpath(core_.home.file(QStringLiteral("data")));
        write_text(core_.home.file(QStringLiteral("data/items.ovb")), QString());
        write_text(core_.home.file(QStringLiteral("data/items.ovc")), QString());
    }
}

} // namespace orv

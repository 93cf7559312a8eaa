/*
 * Loads and stores the watch's address and keyword lists as text files, and switches the watch off
 * when its set-up is incomplete. Reading takes the file names from the loaded data file, while
 * saving takes them from the base name it is given, so the two must agree for a list to be found
 * again.
 */
#include "assist/watch_lists.h"

#include "assist/data_file_names.h"

#include <QFileInfo>

namespace orv {

void check_watch_settings(Settings& s, Core& core) {
    if (!s.watch_enabled) return;
    if (s.watch_server.isEmpty() || s.watch_add1.isEmpty() || s.watch_pass.isEmpty() ||
        s.watch_port.isEmpty()) {
        // Only the switch is cleared; the fields already filled in stay for the owner to complete.
        s.watch_enabled = false;
        if (s.support_popupmsgs)
            core.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Orvane Watch cannot be enabled - critical setup data is missing!"));
    }
}

void WatchLists::read() {
    Settings& s = settings_;
    QString adds = QStringLiteral("wadds.ovc"), keys = QStringLiteral("wkeys.ovc");
    if (!is_main_adf(s)) {
        // Drops the four characters of the extension: "sales.adf" gives "sales.wad" and
        // "sales.wks".
        const QString base = s.adf_file.left(s.adf_file.size() - 4);
        adds = base + QStringLiteral(".wad");
        keys = base + QStringLiteral(".wks");
    }
    for (auto [file, list] :
         {std::pair{adds, &s.watch_address}, std::pair{keys, &s.watch_keywords}}) {
        file = resolve_in_home(core_.home, file);
        QStringList lines;
        if (read_lines(core_.home.file(file), lines)) {
            *list = lines;
        } else {
            // Emptied so that entries of a list loaded earlier do not carry over.
            list->clear();
            if (file_stamp(core_.home.file(file)).exists) {
                const QString line =
                    QStringLiteral("Warning: Could not read the watch list [%1] [RCFG_e2]")
                        .arg(file);
                core_.warn(line);
                core_.trace(line);
            }
        }
    }
}

void WatchLists::save(const QString& base) {
    const Settings& s = settings_;
    const bool main = base.isEmpty();
    // The addresses go first; if writing them throws, the keyword file is left as it was.
    write_lines(core_.home.file(main ? QStringLiteral("wadds.ovc") : base + QStringLiteral(".wad")),
                s.watch_address);
    write_lines(core_.home.file(main ? QStringLiteral("wkeys.ovc") : base + QStringLiteral(".wks")),
                s.watch_keywords);
}

} // namespace orv

#include "core/work_state.h"

namespace orv {

void WorkState::ResetWorkState() {
    msgto.clear();
    title.clear();
    company.clear();
    address1.clear();
    address2.clear();
    city.clear();
    state.clear();
    zip.clear();
    country.clear();
    cc.clear();
    subj.clear();
    for (QString& s : attach_files) s.clear();
    attach_names.clear();
    name.clear();
    sendwhen = QStringLiteral("now");
    hold_flag = false;
    reply_mode = false;
    asme_mode = false;
    print_flag = false;
}

QString WorkState::attach_text() const {
    QString out;
    for (size_t i = 0; i < attach_files.size(); ++i) {
        if (i) out += u',';
        out += attach_files[i];
    }
    return out;
}

} // namespace orv
